#pragma once
#include <QString>

// Names of the sensor data: the history folder and the per-device keys in "Server Gerät".
// A device's keys are its history file name (device + ".dat") followed by a suffix.
namespace sensors {
inline const QString kDataFolder = QStringLiteral("Serverdaten");
inline const QString kHistorySuffix = QStringLiteral(".dat");
inline const QString kMinSuffix = QStringLiteral("-MIN");
inline const QString kMaxSuffix = QStringLiteral("-MAX");
inline const QString kLastSuffix = QStringLiteral("-LAST");
inline const QString kSwitchedOffSuffix = QStringLiteral("-Deaktiv");
inline const QString kLoginField = QStringLiteral("login");
inline const QString kThermometerType = QStringLiteral("Thermometer");
inline const QString kCloseField = QStringLiteral("ende");

// Firmware list "UpdateController.ini": one section per device type.
inline const QString kFirmwareVersionKey = QStringLiteral("Version");
inline const QString kFirmwareUrlKey = QStringLiteral("URL");
} // namespace sensors
