/*
 * Tests reading and saving the program's preferences. saveSettings writes six keys into Prefs.ini
 * through SSaveIni and leaves every other key as it was; readPreferences fills a Preferences from
 * a store and keeps defaults for missing keys; readLegacyConfig takes four labelled values from
 * config.ini. loadPreferences joins them: with Prefs.ini present it reads it and returns true;
 * otherwise it stores config.ini's values, or repeats a guide callback until the guide confirms or
 * config.ini appears, and returns false. A workspace name that is no folder name is dropped and
 * reported as a message line.
 */
#include "users/Preferences.h"

#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace users;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Starts from a marker, so a key that getValue leaves unset reads back as "<fehlt>" and not as an
// empty string.
QString valueOf(const SSaveIni& store, const SettingKey& key) {
    QString value = s("<fehlt>");
    store.getValue(key.section, key.key, value);
    return value;
}
} // namespace

class PreferencesTest : public ::testing::Test {
protected:
    QString prefsPath() const { return dir.file(s("Prefs.ini")); }
    TempDir dir;
};

// Values of other sections, the service password and the allowed networks come through untouched;
// only the six values given to saveSettings replace what was there.
TEST_F(PreferencesTest, SavingSettingsReplacesSixValuesAndKeepsEveryOtherKey) {
    SSaveIni before(prefsPath());
    before.setValue(s("Server Gerät"), s("Kühlhaus.txtLetzter"), s("4.5"), false);
    before.setValue(prefs::kServicePassword.section, prefs::kServicePassword.key, s("$argon2id$x"), false);
    before.setValue(prefs::kCurrentWorkspace.section, prefs::kCurrentWorkspace.key, s("Alt"), false);
    before.setValue(prefs::kServerPort.section, prefs::kServerPort.key, s("8080"), false);
    before.setValue(prefs::kAllowedNetworks.section, prefs::kAllowedNetworks.key, s("10.0.0.0/8"), true);

    // In order: workspace, font size, full screen, autostart, server start and port. The flags are
    // written as "1" and "0", and the empty port replaces "8080" with an empty value.
    ASSERT_TRUE(saveSettings(prefsPath(), {s("Bäckerei"), s("3"), true, false, true, QString()}));
    SSaveIni after(prefsPath());
    ASSERT_TRUE(after.load());
    EXPECT_EQ(valueOf(after, prefs::kCurrentWorkspace), s("Bäckerei"));
    EXPECT_EQ(valueOf(after, prefs::kFontSize), s("3"));
    EXPECT_EQ(valueOf(after, prefs::kFullScreen), s("1"));
    EXPECT_EQ(valueOf(after, prefs::kAutoStart), s("0"));
    EXPECT_EQ(valueOf(after, prefs::kServerStart), s("1"));
    EXPECT_EQ(valueOf(after, prefs::kServerPort), QString());
    EXPECT_EQ(valueOf(after, prefs::kServicePassword), s("$argon2id$x"));
    EXPECT_EQ(valueOf(after, prefs::kAllowedNetworks), s("10.0.0.0/8"));
    EXPECT_EQ(valueOf(after, {s("Server Gerät"), s("Kühlhaus.txtLetzter")}), s("4.5"));

    // An empty port reads as 0 at the next start, not as the default 80.
    Preferences read;
    readPreferences(after, read);
    EXPECT_EQ(read.fontSize, 3);
    EXPECT_EQ(read.serverPort, 0);
    EXPECT_TRUE(read.fullScreen && read.serverStart && !read.autoStart);
}

TEST_F(PreferencesTest, MissingKeysKeepDefaults) {
    SSaveIni store(prefsPath());
    // " 2px" reads as 2: leading blanks and trailing letters are left out of the number.
    store.setValue(prefs::kFontSize.section, prefs::kFontSize.key, s(" 2px"), false);
    Preferences read;
    readPreferences(store, read);
    EXPECT_EQ(read.fontSize, 2);
    // A missing port falls back to 80, unlike a port stored as empty, which reads as 0.
    EXPECT_EQ(read.serverPort, 80);
    EXPECT_EQ(read.workspace, QString());
    EXPECT_FALSE(read.fullScreen || read.autoStart || read.serverStart);
}

TEST_F(PreferencesTest, LegacyConfigTakesValuesAfterTheirLabels) {
    struct Case {
        QByteArray bytes;
        Preferences expected;
    };
    // Expected values fill Preferences in member order (workspace, font size, full screen,
    // autostart); members left out keep their defaults, which the read must then leave alone.
    const std::vector<Case> cases = {
        {"AktuelleGruppe=B\xe4"
         "ckerei\r\nSchriftgroesse=4\r\nGrossStart=1\r\nAutostart=1\r\n",
         {s("Bäckerei"), 4, true, true}},
        {"AktuelleGruppe=Konditorei\nSchriftgroesse=-2\nGrossStart=0\nAutostart=0", {s("Konditorei"), -2}},
        {"kurz\r\n", {}},
        {"AktuelleGruppe=Laden\r\n", {s("Laden")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        dir.write(s("config.ini"), c.bytes);
        Preferences read;
        // An empty file or one with a single unrelated line still counts as read and leaves the
        // defaults.
        ASSERT_TRUE(readLegacyConfig(dir.path(), read));
        EXPECT_EQ(read.workspace, c.expected.workspace) << c.bytes.constData();
        EXPECT_EQ(read.fontSize, c.expected.fontSize) << c.bytes.constData();
        EXPECT_EQ(read.fullScreen, c.expected.fullScreen) << c.bytes.constData();
        EXPECT_EQ(read.autoStart, c.expected.autoStart) << c.bytes.constData();
    }
    TempDir empty;
    Preferences untouched;
    // Only a missing config.ini makes the read fail.
    EXPECT_FALSE(readLegacyConfig(empty.path(), untouched));
}

// With Prefs.ini present the guide is never called and config.ini is ignored: the workspace and
// the port "81" come from Prefs.ini.
TEST_F(PreferencesTest, ExistingPrefsNeedNoGuide) {
    saveSettings(prefsPath(), {s("Bäckerei"), s("1"), false, false, false, s("81")});
    dir.write(s("config.ini"), "AktuelleGruppe=Alt\r\n");
    SSaveIni store(prefsPath());
    Preferences read;
    int guides = 0;
    EXPECT_TRUE(loadPreferences(store, dir.path(), read, [&] { return ++guides, true; }));
    EXPECT_EQ(guides, 0);
    EXPECT_EQ(read.workspace, s("Bäckerei"));
    EXPECT_EQ(read.serverPort, 81);
}

TEST_F(PreferencesTest, FirstStartWithConfigIniStoresItsFourValues) {
    const QByteArray config =
        "AktuelleGruppe=Konditorei\r\nSchriftgroesse=2\r\nGrossStart=1\r\nAutostart=0\r\n";
    dir.write(s("config.ini"), config);
    SSaveIni store(prefsPath());
    Preferences read;
    int guides = 0;
    EXPECT_FALSE(loadPreferences(store, dir.path(), read, [&] { return ++guides, true; }));
    EXPECT_EQ(guides, 0);
    EXPECT_EQ(read.workspace, s("Konditorei"));
    EXPECT_EQ(read.fontSize, 2);
    EXPECT_TRUE(read.fullScreen);
    SSaveIni saved(prefsPath());
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(valueOf(saved, prefs::kCurrentWorkspace), s("Konditorei"));
    EXPECT_EQ(valueOf(saved, prefs::kFontSize), s("2"));
    EXPECT_EQ(valueOf(saved, prefs::kFullScreen), s("1"));
    EXPECT_EQ(valueOf(saved, prefs::kAutoStart), s("0"));
    EXPECT_EQ(dir.read(s("config.ini")), config);
}

// Neither file exists: the guide is called again each time it returns false, and once it confirms,
// loadPreferences reads back what it saved, port 8080 and autostart included.
TEST_F(PreferencesTest, FirstStartWithoutConfigIniRepeatsGuideAndKeepsWhatItsSettingsSaved) {
    SSaveIni store(prefsPath());
    Preferences read;
    int guides = 0;
    const auto guide = [&] {
        // Closed twice without confirming; the third time the settings are confirmed.
        if (++guides < 3)
            return false;
        saveSettings(prefsPath(), {s("Bäckerei"), s("5"), false, true, false, s("8080")});
        return true;
    };
    EXPECT_FALSE(loadPreferences(store, dir.path(), read, guide));
    EXPECT_EQ(guides, 3);
    EXPECT_EQ(read.workspace, s("Bäckerei"));
    EXPECT_EQ(read.fontSize, 5);
    EXPECT_EQ(read.serverPort, 8080);
    EXPECT_TRUE(read.autoStart);
    SSaveIni saved(prefsPath());
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(valueOf(saved, prefs::kCurrentWorkspace), s("Bäckerei"));
}

// The guide returns false but writes config.ini meanwhile, so it is not called a second time and
// the workspace comes from that file.
TEST_F(PreferencesTest, GuideStopsOnceConfigIniAppears) {
    SSaveIni store(prefsPath());
    Preferences read;
    int guides = 0;
    const auto guide = [&] {
        ++guides;
        dir.write(s("config.ini"), "AktuelleGruppe=Neu\r\n");
        return false;
    };
    loadPreferences(store, dir.path(), read, guide);
    EXPECT_EQ(guides, 1);
    EXPECT_EQ(read.workspace, s("Neu"));
}

// "../../draussen" from Prefs.ini clears even a workspace that was set before, and one message
// line names the value and its source file.
TEST_F(PreferencesTest, AWorkspaceNameThatIsNoFolderNameIsDroppedWithALine) {
    SSaveIni store(prefsPath());
    store.setValue(prefs::kCurrentWorkspace.section, prefs::kCurrentWorkspace.key, s("../../draussen"),
                   false);
    Preferences fromPrefs;
    fromPrefs.workspace = s("vorher");
    readPreferences(store, fromPrefs);
    EXPECT_EQ(fromPrefs.workspace, QString());
    EXPECT_EQ(fromPrefs.messageLines, QStringList{s("Arbeitsbereich \"../../draussen\" aus Prefs.ini "
                                                    "übersprungen: kein gültiger Ordnername")});

    // From config.ini ".." is dropped as well, while the font size on the next line is still read.
    dir.write(s("config.ini"), "AktuelleGruppe=..\r\nSchriftgroesse=4\r\n");
    Preferences fromConfig;
    ASSERT_TRUE(readLegacyConfig(dir.path(), fromConfig));
    EXPECT_EQ(fromConfig.workspace, QString());
    EXPECT_EQ(fromConfig.fontSize, 4);
    EXPECT_EQ(fromConfig.messageLines,
              QStringList{s("Arbeitsbereich \"..\" aus config.ini übersprungen: kein gültiger Ordnername")});

    // First start from config.ini: the dropped name is not stored either.
    SSaveIni first(dir.file(s("neu/Prefs.ini")));
    Preferences read;
    // The guide that confirms at once is not reached, since config.ini exists. The new Prefs.ini
    // is written in the subfolder "neu" with an empty workspace, and the single message line is
    // the one about the dropped name.
    loadPreferences(first, dir.path(), read, [] { return true; });
    SSaveIni saved(dir.file(s("neu/Prefs.ini")));
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(valueOf(saved, prefs::kCurrentWorkspace), QString());
    EXPECT_EQ(read.messageLines.size(), 1);
}
