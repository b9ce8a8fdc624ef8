#include "sensors/HistoryFile.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <new>

namespace sensors {

namespace {
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// What the file starts and ends with, without reading it whole.
struct Edges {
    qint64 size = 0;
    bool byteOrderMark = false;
    bool endsWithLineFeed = true;
};

bool readEdges(QFile& file, Edges& edges) {
    if (!file.open(QIODevice::ReadOnly))
        return false;
    edges.size = file.size();
    edges.byteOrderMark = file.read(3) == kByteOrderMark;
    if (edges.size > 0 && file.seek(edges.size - 1))
        edges.endsWithLineFeed = file.read(1) == "\n";
    file.close();
    return true;
}

// The mark goes once, by an atomic rewrite; every later append leaves earlier lines untouched.
bool dropByteOrderMark(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray rest = file.readAll().mid(kByteOrderMark.size());
    file.close();
    return atomicfile::write(file.fileName(), rest);
}
} // namespace

int appendLineToFile(const QString& path, const QString& line) {
    if (line.isEmpty() || path.isEmpty())
        return kNothingToAppend;
    try {
        QFile file(path);
        if (!file.exists()) {
            if (!file.open(QIODevice::WriteOnly))
                return kCannotWrite;
            file.close();
        }
        Edges edges;
        if (!readEdges(file, edges))
            return kCannotRead;
        if (edges.byteOrderMark) {
            if (!dropByteOrderMark(file))
                return kCannotWrite;
            edges.size -= kByteOrderMark.size();
        }
        QByteArray bytes;
        if (!edges.endsWithLineFeed && edges.size > 0)
            bytes += '\n';
        bytes += line.toUtf8();
        bytes += '\n';
        // On disk before the sensor gets its answer: an answered reading is a kept record. A line
        // that does not fit goes whole or not at all.
        return atomicfile::append(path, bytes) ? kAppended : kAppendFailed;
    } catch (const std::bad_alloc&) {
        return kAppendFailed;
    }
}

} // namespace sensors
