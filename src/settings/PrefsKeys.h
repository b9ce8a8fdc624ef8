#pragma once
#include <QString>

// Every section and key of the preference files, defined once.
struct SettingKey {
    QString section;
    QString key;
};

namespace prefs {
inline const QString kFileName = QStringLiteral("Prefs.ini");

inline const QString kSectionSettings = QStringLiteral("Einstellungen");
inline const SettingKey kCurrentWorkspace{kSectionSettings, QStringLiteral("AktuelleGruppe")};
inline const SettingKey kFontSize{kSectionSettings, QStringLiteral("Schriftgroesse")};
inline const SettingKey kFullScreen{kSectionSettings, QStringLiteral("Groß Starten")};
inline const SettingKey kAutoStart{kSectionSettings, QStringLiteral("AutoStart")};
// How many earlier states of one recipe are kept; beyond it the oldest go.
inline const SettingKey kVersionsPerRecipe{kSectionSettings, QStringLiteral("Versionen je Rezept")};
inline constexpr int kDefaultVersionsPerRecipe = 200;

inline const QString kSectionServer = QStringLiteral("Server Einstellungen");
inline const SettingKey kServerStart{kSectionServer, QStringLiteral("Server Start")};
inline const SettingKey kServerPort{kSectionServer, QStringLiteral("Server Port")};
inline const SettingKey kAllowedNetworks{kSectionServer, QStringLiteral("Erlaubte Netze")};
inline const SettingKey kSensorIdleMinutes{kSectionServer, QStringLiteral("Leerlauf Minuten")};

// Per-device keys are the history file name + a suffix, both named in "sensors/SensorKeys.h".
inline const QString kSectionDevices = QStringLiteral("Server Gerät");

// Written only once the baker asks for the extra columns ("/PROZENT", "/KESSEL").
inline const QString kSectionRecipeView = QStringLiteral("Rezeptansicht");
inline const SettingKey kBakersPercent{kSectionRecipeView, QStringLiteral("Bäckerprozente")};
inline const SettingKey kMixerCapacity{kSectionRecipeView, QStringLiteral("Kessel kg")};

inline const QString kSectionSecurity = QStringLiteral("Sicherheit");
inline const SettingKey kServicePassword{kSectionSecurity, QStringLiteral("Service Passwort")};

// Made once at random; appended to the uploader name of shared recipes.
inline const SettingKey kInstallationCode{QStringLiteral("Teilen"), QStringLiteral("Installationscode")};
} // namespace prefs
