/*
 * Tests which mount root holds a path, where the stick marker file goes, and the desktop entry
 * that turns autostart on under XDG_CONFIG_HOME. rootOf picks the longest root that holds the path
 * as whole path components and returns it with a trailing '/'. stickMarkerPath and markStick
 * refuse the system root. enable writes the entry, disable deletes it, and entryBytes quotes the
 * paths for the entry's Exec and Path lines.
 */
#include "platform/Autostart.h"
#include "platform/Volumes.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "users/StickMarker.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace users;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(Volumes, RootIsTheLongestMountRootHoldingThePath) {
    const QStringList roots = {s("/"), s("/media/anna/STICK"), s("/media/anna/STICK2/"), s("/mnt")};
    struct Case {
        const char* path;
        const char* root;
    };
    // "/media/anna/STICKER" only shares letters with a root, not a whole component, so it falls
    // back to "/". "/mnt/../home" is taken as "/home" and so is not under "/mnt".
    for (const Case& c :
         {Case{"/media/anna/STICK/Rezepte/Brot", "/media/anna/STICK/"},
          Case{"/media/anna/STICK", "/media/anna/STICK/"},
          Case{"/media/anna/STICK2/x", "/media/anna/STICK2/"}, Case{"/media/anna/STICKER", "/"},
          Case{"/mnt/../home", "/"}, Case{"/home/anna", "/"}})
        EXPECT_EQ(volumes::rootOf(s(c.path), roots), s(c.root)) << c.path;
    EXPECT_EQ(volumes::rootOf(s("/home"), {}), QString());
    EXPECT_TRUE(volumes::mountRoots().contains(s("/")));
}

TEST(StickMarker, MarksTheVolumeRootAndNeverTheSystemRoot) {
    TempDir stick;
    const QStringList roots = {s("/"), stick.path()};
    // The marker is USB.ini at the stick's root. A path whose root is "/" gives no marker path,
    // and markStick on "/" fails without creating a file.
    EXPECT_EQ(stickMarkerPath(stick.file(s("Sicherung/Bäckerei")), roots), stick.path() + s("USB.ini"));
    EXPECT_EQ(stickMarkerPath(s("/"), roots), QString());
    EXPECT_EQ(stickMarkerPath(s("/home/anna"), roots), QString());
    EXPECT_FALSE(markStick(s("/")));
    EXPECT_FALSE(QFile::exists(s("/USB.ini")));
}

class AutostartTest : public ::testing::Test {
protected:
    TempDir config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.path()};
};

TEST_F(AutostartTest, EnableWritesEntryAndDisableDeletesIt) {
    EXPECT_EQ(autostart::entryPath(), config.path() + s("autostart/Mehlora.desktop"));
    // Disabling with no entry present counts as success.
    EXPECT_TRUE(autostart::disable()); // nothing there: nothing to do
    ASSERT_TRUE(autostart::enable(s("/opt/Mehlora Bäckerei/"), s("/opt/Mehlora Bäckerei/mehlora")));
    EXPECT_EQ(config.read(s("autostart/Mehlora.desktop")),
              s("[Desktop Entry]\nType=Application\nName=Mehlora\n"
                "Exec=\"/opt/Mehlora Bäckerei/mehlora\"\nPath=/opt/Mehlora Bäckerei/\n"
                "X-GNOME-Autostart-enabled=true\n")
                  .toUtf8());
    EXPECT_TRUE(autostart::disable());
    EXPECT_FALSE(config.exists(s("autostart/Mehlora.desktop")));
}

// The path with a space is put in quotes in Exec. Inside them '"', '$' and '\' each get a
// backslash, and then every backslash is doubled again for the file's string escaping; Path only
// doubles its backslash. A '%' is written as "%%".
TEST(AutostartEntry, QuotesCharactersTheExecLineWouldTakeApart) {
    const QString text =
        QString::fromUtf8(autostart::entryBytes(s("/opt/a\"b$c\\d"), s("/opt/a\"b$c\\d/mehlora")));
    EXPECT_TRUE(text.contains(s("Exec=\"/opt/a\\\\\"b\\\\$c\\\\\\\\d/mehlora\"\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("Path=/opt/a\"b$c\\\\d/\n")));
    // A percent sign would start a field code.
    const QString percent = QString::fromUtf8(autostart::entryBytes(s("/opt/100%"), s("/opt/100%/mehlora")));
    EXPECT_TRUE(percent.contains(s("Exec=/opt/100%%/mehlora\n"))) << percent.toStdString();
}
