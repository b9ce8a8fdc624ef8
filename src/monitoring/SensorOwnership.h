#pragma once
#include <QString>
#include <memory>

class QLockFile;

// One owner of the sensor port and the history files at a time, the window or the service:
// whoever holds the lock in the data folder. The lock of a process that died counts as free.
namespace monitoring {

inline const QString kOwnershipLockName = QStringLiteral("Sensor-Server.lock");

class SensorOwnership {
public:
    explicit SensorOwnership(const QString& dataFolder);
    ~SensorOwnership();

    // True when this process owns the sensors, now or already.
    bool tryTake();
    bool held() const { return m_held; }
    void release();
    // True when another process holds the lock.
    bool takenElsewhere() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

} // namespace monitoring
