/*
 * Reads 8-bit line files into a list of lines and writes them back. A line too long for the reader
 * ends the reading; the bytes from there on are kept unread, so a rewrite can append them
 * unchanged after the lines.
 */
#include "users/AnsiLines.h"

#include "platform/Cp1252.h"
#include "platform/LineReader.h"

#include <QFile>

namespace ansilines {

Lines read(const QString& path, int linesPerRecord) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll(), linesPerRecord);
}

Lines parse(const QByteArray& bytes, int linesPerRecord) {
    Lines result;
    result.opened = true;
    textlines::LineReader reader(bytes, textlines::LineReader::LongLines::End);
    // `starts[k]` is the byte offset where line k begins: 0 for the first, then the reader's
    // position after each line read.
    QList<qsizetype> starts{0};
    QString line;
    while (reader.next(line)) {
        result.lines.append(line);
        starts.append(reader.position());
    }
    if (reader.endedAtLongLine()) {
        // Drops the lines of a record the long line cut short. Example: 3 lines per record and 7
        // lines read give 6 kept, and `unread` begins at the start of the 7th line.
        // `linesPerRecord` must not be 0.
        const qsizetype whole = result.lines.size() - result.lines.size() % linesPerRecord;
        result.lines.resize(whole);
        result.unread = bytes.mid(starts[whole]);
    }
    return result;
}

QByteArray bytes(const QStringList& lines, const QByteArray& unread) {
    QByteArray out;
    for (const QString& line : lines) {
        out += cp1252::encode(line);
        out += "\r\n";
    }
    return out + unread;
}

} // namespace ansilines
