/*
 * Decides which single process owns the sensors, using a QLockFile in the data folder and a holder
 * file beside it that says "Dienst" or "Fenster". tryTake locks and then writes the holder file,
 * and release removes that file and then unlocks. The queries about other processes read both
 * files without taking anything.
 */
#include "monitoring/SensorOwnership.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QFile>
#include <QLockFile>

namespace monitoring {

namespace {
const QString kServiceWord = QStringLiteral("Dienst");
const QString kWindowWord = QStringLiteral("Fenster");
} // namespace

SensorOwnership::SensorOwnership(const QString& dataFolder, Holder self)
    : m_lock(std::make_unique<QLockFile>(paths::join(dataFolder, kOwnershipLockName))),
      m_holderFile(paths::join(dataFolder, kHolderFileName)), m_self(self) {
    // Only a dead owner's lock is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

SensorOwnership::~SensorOwnership() { release(); }

bool SensorOwnership::tryTake() {
    if (!m_held) {
        m_held = m_lock->tryLock(0);
        if (m_held)
            atomicfile::write(m_holderFile,
                              (m_self == Holder::Service ? kServiceWord : kWindowWord).toUtf8());
    }
    return m_held;
}

void SensorOwnership::release() {
    if (m_held) {
        // The holder file is removed before the unlock: once the lock is free, another process may
        // take it and write its own holder file, and a later remove would delete that.
        QFile::remove(m_holderFile);
        m_lock->unlock();
    }
    m_held = false;
}

SensorOwnership::Holder SensorOwnership::holderElsewhere() const {
    if (!takenElsewhere())
        return Holder::Nobody;
    QFile file(m_holderFile);
    // A holder file that is missing, unreadable or holds anything other than "Dienst" counts as a
    // window.
    const bool service = file.open(QIODevice::ReadOnly) && file.read(64).trimmed() == kServiceWord.toUtf8();
    return service ? Holder::Service : Holder::Window;
}

QString SensorOwnership::holderText() const {
    switch (holderElsewhere()) {
    case Holder::Window:
        return QStringLiteral("im Fenster");
    case Holder::Service: {
        qint64 pid = 0;
        QString host;
        QString application;
        m_lock->getLockInfo(&pid, &host, &application);
        return QStringLiteral("im Sensor-Dienst (Prozess ") + QString::number(pid) + u')';
    }
    case Holder::Nobody:
        break;
    }
    return QString();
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
    // A second QLockFile on the same path tests the lock without touching m_lock. If the probe
    // gets the lock, its owner is gone, and the probe lets it go at once so that tryTake can take
    // it.
    QLockFile probe(m_lock->fileName());
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return true;
}

} // namespace monitoring
