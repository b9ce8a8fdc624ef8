#include "users/AnsiLines.h"

#include "platform/Cp1252.h"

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
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        qsizetype contentEnd = end;
        if (newline >= 0 && contentEnd > pos && bytes[contentEnd - 1] == '\r')
            --contentEnd;
        if (contentEnd - pos > kMaxLineBytes) {
            result.complete = false;
            break;
        }
        result.lines.append(cp1252::decode(QByteArrayView(bytes).sliced(pos, contentEnd - pos)));
        pos = end + 1;
    }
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
