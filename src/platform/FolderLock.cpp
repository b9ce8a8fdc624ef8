/*
 * Holds an exclusive flock on the folder of the given file for the object's lifetime, so other
 * takers of the same lock wait until it is destroyed.
 */
#include "platform/FolderLock.h"

#include "platform/NativePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(const QString& filePath) {
    const qsizetype slash = filePath.lastIndexOf(u'/');
    // "name" gives ".", "/name" gives "/", and "a/b" gives "a".
    const QString folder = slash < 0    ? QStringLiteral(".")
                           : slash == 0 ? QStringLiteral("/")
                                        : filePath.left(slash);
    m_folder = ::open(nativepaths::toBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return;
    int result = 0;
    do
        result = ::flock(m_folder, LOCK_EX);
    while (result != 0 && errno == EINTR);
}

FolderLock::~FolderLock() {
    if (m_folder >= 0)
        ::close(m_folder); // closing the last descriptor releases the lock
}
