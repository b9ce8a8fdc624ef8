#include "notes/NoteFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <QFile>

namespace notes {

QByteArray noteBytes(const QString& editorText) {
    // The editor ends its lines with CR LF, and the file is written in text mode, which turns every
    // LF into CR LF.
    QString text = editorText;
    text.replace(u'\n', QStringLiteral("\r\r\n"));
    return cp1252::encode(text);
}

QString noteText(const QByteArray& bytes) {
    QString text = cp1252::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines.join(u'\n');
}

QString readNote(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return noteText(file.readAll());
}

bool writeNote(const QString& path, const QString& editorText) {
    return atomicfile::write(path, noteBytes(editorText));
}

bool hasNote(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read in pieces: a large note needs no more memory than its first visible character.
    char buffer[4096];
    for (qint64 got; (got = file.read(buffer, sizeof buffer)) > 0;)
        for (qint64 i = 0; i < got; ++i)
            if (buffer[i] != ' ' && buffer[i] != '\t' && buffer[i] != '\r' && buffer[i] != '\n')
                return true;
    return false;
}

} // namespace notes
