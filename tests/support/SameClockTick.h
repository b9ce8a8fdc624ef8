#pragma once
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

// Runs `write` on the file at `path`, then gives the file back its last-write time from before, as
// a coarse file system clock would that saw both writes in one tick. Gives the size from before,
// or -1 when the file could not be looked at or its time not set.
inline qint64 writeInTheSameClockTick(const QString& path, const std::function<void()>& write) {
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        return -1;
    write();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, native.constData(), times, 0) == 0 ? qint64(before.st_size) : -1;
}
