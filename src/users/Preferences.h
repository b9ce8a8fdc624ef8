#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class SSaveIni;

namespace users {

inline const QString kLegacyConfigFileName = QStringLiteral("config.ini");

// The preferences the main window starts with, with their defaults.
struct Preferences {
    QString workspace;
    int fontSize = 0;
    bool fullScreen = false;
    bool autoStart = false;
    bool serverStart = false;
    int serverPort = 80;
    // Message-area lines for what was left out: a workspace name that cannot be a folder name.
    QStringList messageLines;
};

// Takes the six keys from the store; a missing key leaves its field as it is, a workspace name
// that cannot be a folder name leaves it empty and adds a message line.
void readPreferences(const SSaveIni& store, Preferences& prefs);

// Takes workspace, font size, full-screen and autostart from "config.ini" of the program folder;
// false when there is no such file. Missing lines leave their fields as they are; a workspace name
// is checked as in readPreferences.
bool readLegacyConfig(const QString& programFolder, Preferences& prefs);

// Start-up: loads the store and reads the preferences. When the store cannot be loaded (first start),
// runs `firstStartGuide` until it returns true or "config.ini" exists, then takes what the guide's
// settings saved, and the values of "config.ini" when there is one (stored and saved). Returns
// whether the store could be loaded at once.
bool loadPreferences(SSaveIni& store, const QString& programFolder, Preferences& prefs,
                     const std::function<bool()>& firstStartGuide);

// What confirming the settings dialog stores, as typed.
struct SettingsValues {
    QString workspace;
    QString fontSizeText;
    bool largeStart = false;
    bool autoStart = false;
    bool temperatureLog = false;
    QString portText;
    QString versionsText; // left as the file has it when empty
};
// Replaces exactly these values in the file at `path`, keeping every other key; false when it
// cannot be written.
bool saveSettings(const QString& path, const SettingsValues& values);

} // namespace users
