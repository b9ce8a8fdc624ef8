#include "platform/InstanceLock.h"

#include <QDir>
#include <QLockFile>

namespace {
QString gFolder;
std::unique_ptr<QLockFile> gLock; // held for the life of the process once taken
} // namespace

bool InstanceLock::acquireOrFindTaken() {
    if (gLock)
        return true;
    const QString folder = gFolder.isEmpty() ? QDir::tempPath() : gFolder;
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kName));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return true;
    gLock = std::move(lock);
    return false;
}

void InstanceLock::setFolder(const QString& folder) { gFolder = folder; }

void InstanceLock::releaseForTests() { gLock.reset(); }
