#include "users/AnsiLines.h"

#include "platform/Cp1252.h"
#include "platform/LineReader.h"

#include <QFile>

namespace ansilines {

Lines read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

Lines parse(const QByteArray& bytes) {
    Lines result;
    result.opened = true;
    textlines::LineReader reader(bytes, textlines::LineReader::LongLines::End);
    QString line;
    while (reader.next(line))
        result.lines.append(line);
    result.complete = !reader.endedAtLongLine();
    return result;
}

QByteArray bytes(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += cp1252::encode(line);
        out += "\r\n";
    }
    return out;
}

} // namespace ansilines
