#include "monitoring/SensorOwnership.h"

#include "platform/Paths.h"

#include <QLockFile>

namespace monitoring {

SensorOwnership::SensorOwnership(const QString& dataFolder)
    : m_lock(std::make_unique<QLockFile>(paths::join(dataFolder, kOwnershipLockName))) {
    // Only a dead owner's lock is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

SensorOwnership::~SensorOwnership() { release(); }

bool SensorOwnership::tryTake() {
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

void SensorOwnership::release() {
    if (m_held)
        m_lock->unlock();
    m_held = false;
}

bool SensorOwnership::takenElsewhere() const {
    if (m_held)
        return false;
    qint64 pid = 0;
    QString host;
    QString application;
    // A lock whose process is gone is taken over at the next try.
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return false;
    QLockFile probe(m_lock->fileName());
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return true;
}

} // namespace monitoring
