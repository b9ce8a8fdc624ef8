/*
 * Reads the main window's start preferences from the settings store, falls back to the older
 * "config.ini" on a first start, and writes the settings dialog's values back. loadPreferences
 * drives start-up: the store first, otherwise the first-start guide, then the legacy file, whose
 * values are copied into the store and saved. Every workspace name passes through takeWorkspace,
 * which clears a name that cannot be a folder and records a message line.
 */
#include "users/Preferences.h"

#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "users/AnsiLines.h"
#include "users/Workspaces.h"

#include <QFile>

namespace users {

namespace {
// Lengths of the labels in front of the values of "config.ini".
constexpr qsizetype kWorkspaceLabel = 15;
constexpr qsizetype kFontSizeLabel = 15;
constexpr qsizetype kFullScreenLabel = 11;

void readFlag(const SSaveIni& store, const SettingKey& key, bool& flag) {
    // A missing key, or one not read as a whole number, leaves flag as it was. Any nonzero number
    // means true.
    int number = 0;
    if (store.getIntValue(key.section, key.key, number))
        flag = number != 0;
}

// A workspace name becomes a folder below "KW-Rezepte": one that cannot be a folder name is dropped.
void takeWorkspace(const QString& name, const QString& fileName, Preferences& prefs) {
    // An empty name passes, so an empty stored workspace clears the field without a message.
    if (!name.isEmpty() && !paths::isSafeName(name)) {
        prefs.workspace.clear();
        prefs.messageLines.append(refusedWorkspaceLine(name, fileName));
        return;
    }
    prefs.workspace = name;
}

void setFlag(SSaveIni& store, const SettingKey& key, bool flag) {
    // Flags are stored as 1 or 0, the form readFlag reads back.
    store.setIntValue(key.section, key.key, flag ? 1 : 0, false);
}
} // namespace

void readPreferences(const SSaveIni& store, Preferences& prefs) {
    QString workspace;
    if (store.getValue(prefs::kCurrentWorkspace.section, prefs::kCurrentWorkspace.key, workspace))
        takeWorkspace(workspace, prefs::kFileName, prefs);
    // A missing key leaves the default: font size 0, port 80.
    store.getIntValue(prefs::kFontSize.section, prefs::kFontSize.key, prefs.fontSize);
    readFlag(store, prefs::kFullScreen, prefs.fullScreen);
    readFlag(store, prefs::kAutoStart, prefs.autoStart);
    readFlag(store, prefs::kServerStart, prefs.serverStart);
    store.getIntValue(prefs::kServerPort.section, prefs::kServerPort.key, prefs.serverPort);
}

bool readLegacyConfig(const QString& programFolder, Preferences& prefs) {
    const ansilines::Lines file = ansilines::read(paths::join(programFolder, kLegacyConfigFileName));
    if (!file.opened)
        return false;
    const QStringList& lines = file.lines;
    if (lines.size() > 0)
        takeWorkspace(lines[0].mid(kWorkspaceLabel), kLegacyConfigFileName, prefs);
    if (lines.size() > 1)
        prefs.fontSize = numbers::readWhole(QStringView(lines[1]).mid(kFontSizeLabel));
    if (lines.size() > 2)
        prefs.fullScreen = numbers::readWhole(QStringView(lines[2]).mid(kFullScreenLabel)) != 0;
    if (lines.size() > 3 && !lines[3].isEmpty())
        prefs.autoStart = numbers::readWhole(QStringView(lines[3]).right(1)) != 0;
    return true;
}

bool loadPreferences(SSaveIni& store, const QString& programFolder, Preferences& prefs,
                     const std::function<bool()>& firstStartGuide) {
    if (store.load()) {
        readPreferences(store, prefs);
        return true;
    }
    const QString legacyPath = paths::join(programFolder, kLegacyConfigFileName);
    // Repeats until the guide reports done or the legacy file appears. A guide returning false
    // with still no file runs again.
    while (!QFile::exists(legacyPath)) {
        if (firstStartGuide())
            break;
    }
    // The guide's settings dialog has saved the file by now; defaults must not overwrite that.
    store.load();
    readPreferences(store, prefs);
    // config.ini values override what the store held, and they are saved into the store so later
    // starts load the store directly.
    if (readLegacyConfig(programFolder, prefs)) {
        store.setValue(prefs::kCurrentWorkspace.section, prefs::kCurrentWorkspace.key, prefs.workspace,
                       false);
        store.setIntValue(prefs::kFontSize.section, prefs::kFontSize.key, prefs.fontSize, false);
        setFlag(store, prefs::kFullScreen, prefs.fullScreen);
        setFlag(store, prefs::kAutoStart, prefs.autoStart);
        store.save();
    }
    // Returns false even when the guide or the legacy file filled the preferences.
    return false;
}

bool saveSettings(const QString& path, const SettingsValues& values) {
    SSaveIni store(path);
    // Loading first keeps the file's other keys. A failed load just starts from an empty store.
    store.load();
    store.setValue(prefs::kCurrentWorkspace.section, prefs::kCurrentWorkspace.key, values.workspace, false);
    store.setValue(prefs::kFontSize.section, prefs::kFontSize.key, values.fontSizeText, false);
    setFlag(store, prefs::kFullScreen, values.largeStart);
    setFlag(store, prefs::kAutoStart, values.autoStart);
    setFlag(store, prefs::kServerStart, values.temperatureLog);
    store.setValue(prefs::kServerPort.section, prefs::kServerPort.key, values.portText, false);
    // An empty versions text leaves the stored count untouched.
    if (!values.versionsText.isEmpty())
        store.setValue(prefs::kVersionsPerRecipe.section, prefs::kVersionsPerRecipe.key, values.versionsText,
                       false);
    return store.save();
}

} // namespace users
