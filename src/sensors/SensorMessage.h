#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class SSaveIni;

namespace sensors {

// The parts of the main window that readings touch. Empty members are skipped.
struct SensorSurface {
    std::function<void()> stopLampAnimation; // returns once the lamp stands still
    std::function<void(int iconSlot)> setLampIcon;
    std::function<void(const QString& text)> setStatusLine;
    std::function<void(const QString& line)> appendMessageLine;
    // After a reading is on disk: the alarms watch the value.
    std::function<void(const QString& device, double value)> readingStored;
    // A limit was broken where the rules ask for a reason. Gives the reason when one is at hand;
    // otherwise the question is kept and asked later, never while the sensor waits for its answer.
    std::function<std::optional<QString>(const QString& device, bool upper)> askReason;
};

// The question after a limit was broken, and the reason typed after Yes: one history field, so
// without line breaks or "#"; nothing when the entry was cancelled.
QString reasonQuestion(const QString& device, bool upper);
std::optional<QString> askForReason();
// A text made fit for one field of a history line.
QString historyField(QString text);

// Where the stores come from at the moment a reading arrives: the window replaces them at
// every initialisation.
using StoreSource = std::function<std::shared_ptr<SSaveIni>()>;

// True when a device name can become a file name in the data folder and part of a settings key.
bool isAcceptableDeviceName(const QString& name);

// Turns one sensor message ("login#type#name#value#version…#address") into a history line, the
// device's last-reading key and a reply: "OK", a firmware address, or nothing.
class SensorReadings {
public:
    SensorReadings(QString dataFolder, StoreSource prefs, StoreSource firmware, SensorSurface surface);

    QString processSensorMessage(const QString& text);

    const QString& dataFolder() const { return m_dataFolder; }
    QString historyPath(const QString& device) const;

private:
    QString firmwareReply(const QString& type, const QString& version) const;

    QString m_dataFolder;
    StoreSource m_prefs;
    StoreSource m_firmware;
    SensorSurface m_surface;
};

} // namespace sensors
