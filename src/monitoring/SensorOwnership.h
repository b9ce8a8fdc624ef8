#pragma once
#include <QString>
#include <memory>

class QLockFile;

// One owner of the sensor port and the history files at a time, the window or the service:
// whoever holds the lock in the data folder. The lock of a process that died counts as free.
namespace monitoring {

inline const QString kOwnershipLockName = QStringLiteral("Sensor-Server.lock");
// Beside the lock, what its holder is.
inline const QString kHolderFileName = QStringLiteral("Sensor-Server.Besitzer");

class SensorOwnership {
public:
    // Who holds the sensors, as a window or a service would name it to the user.
    enum class Holder { Nobody, Window, Service };

    // `self` is what this process is, for the others to read while it holds the sensors.
    SensorOwnership(const QString& dataFolder, Holder self);
    ~SensorOwnership();

    // True when this process owns the sensors, now or already.
    bool tryTake();
    bool held() const { return m_held; }
    void release();
    // True when another process holds the lock.
    bool takenElsewhere() const;
    Holder holderElsewhere() const;
    // "im Fenster" or "im Sensor-Dienst (Prozess 4711)": where the sensors are looked after now.
    QString holderText() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_holderFile; // beside the lock: "Dienst" or "Fenster"
    Holder m_self;
    bool m_held = false;
};

} // namespace monitoring
