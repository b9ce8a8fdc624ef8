#include "platform/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {
QString gFolder;
std::unique_ptr<QLockFile> gLock; // held for the life of the process once taken
} // namespace

bool InstanceLock::acquireOrFindTaken() {
    if (gLock)
        return true;
    const QString folder = gFolder.isEmpty() ? InstanceLock::defaultFolder() : gFolder;
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kName));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return true;
    gLock = std::move(lock);
    return false;
}

QString InstanceLock::defaultFolder() {
    // Per user: a stale lock of another user or host in a shared folder cannot be removed and would
    // make every start a second start.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

void InstanceLock::setFolder(const QString& folder) { gFolder = folder; }

void InstanceLock::releaseForTests() { gLock.reset(); }
