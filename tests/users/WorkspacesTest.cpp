/*
 * Tests gruppe.ini, which holds each workspace as two lines, a name line and a backup-folder line,
 * each behind a label whose length is cut off without being checked. readWorkspaceList leaves out
 * names that are no folder names but keeps them, together with the bytes from an over-long line
 * on, and writeWorkspaceFile puts both back behind the read entries. addWorkspace checks the name,
 * creates the folder trees under KW-Rezepte in the working and the backup folder, and appends the
 * entry; backupFolderOf looks a name up exactly.
 */
#include "users/Workspaces.h"

#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace users;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
bool isFolder(const QString& path) { return QFileInfo(path).isDir(); }
} // namespace

class WorkspacesTest : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPrompter prompter;
};

TEST_F(WorkspacesTest, ReadsPairsOfLinesSkippingLabelsUnchecked) {
    EXPECT_TRUE(readWorkspaceFile(dir.path()).empty());
    // Labels are cut by length: "XXXXXXKonditorei" loses 7 characters, the length of "Gruppe#",
    // and leaves "onditorei"; "YYYYYYYYYYY" loses all 11, the length of "Backuppfad#", and leaves
    // an empty folder.
    dir.write(s("gruppe.ini"), "Gruppe#B\xe4"
                               "ckerei\r\nBackuppfad#/media/stick\r\n"
                               "XXXXXXKonditorei\nYYYYYYYYYYY\r\nkurz\r\nzu kurz\r\nGruppe#Rest");
    const auto list = readWorkspaceFile(dir.path());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].workspaceName, s("Bäckerei"));
    EXPECT_EQ(list[0].backupFolder, s("/media/stick"));
    EXPECT_EQ(list[1].workspaceName, s("onditorei"));
    EXPECT_EQ(list[1].backupFolder, QString());
    // "kurz" is shorter than the label: an empty name, which is no folder name and is left out.
    EXPECT_EQ(list[2].workspaceName, s("Rest")); // odd last line: no backup folder
    EXPECT_EQ(list[2].backupFolder, QString());
}

// Names with ".." or '/' are left out of the entries, reported by refusedWorkspaceLines instead of
// a dialog, and not found by backupFolderOf. The rewrite puts them back behind the valid entries,
// in file order and with their own backup lines.
TEST_F(WorkspacesTest, NamesThatAreNoFolderNamesAreLeftOutReportedAndKept) {
    dir.write(s("gruppe.ini"), "Gruppe#../../draussen\r\nBackuppfad#/tmp\r\nGruppe#Laden\r\nBackuppfad#\r\n"
                               "Gruppe#a/b\r\nBackuppfad#\r\n");
    const WorkspaceList list = readWorkspaceList(dir.path());
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].workspaceName, s("Laden"));
    EXPECT_EQ(
        refusedWorkspaceLines(list),
        QStringList({s("Arbeitsbereich \"../../draussen\" aus gruppe.ini übersprungen: kein gültiger "
                       "Ordnername"),
                     s("Arbeitsbereich \"a/b\" aus gruppe.ini übersprungen: kein gültiger Ordnername")}));
    EXPECT_EQ(backupFolderOf(dir.path(), s("../../draussen")), QString());
    ASSERT_TRUE(writeWorkspaceFile(dir.path(), list));
    EXPECT_EQ(dir.read(s("gruppe.ini")), "Gruppe#Laden\r\nBackuppfad#\r\nGruppe#../../draussen\r\n"
                                         "Backuppfad#/tmp\r\nGruppe#a/b\r\nBackuppfad#\r\n");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(WorkspacesTest, AnOverLongLineEndsTheReadingButTheRewriteKeepsWhatFollows) {
    const QByteArray longLine = "Backuppfad#/" + QByteArray(1100, 'p');
    struct Case {
        QByteArray before; // read whole
        QByteArray kept;   // from the over-long line's workspace on
    };
    // Cut in a workspace's name line, or in its backup line: then its name line stays with the rest.
    for (const Case& c :
         {Case{"Gruppe#A\r\nBackuppfad#\r\n",
               "Gruppe#" + QByteArray(1100, 'n') + "\r\nBackuppfad#\r\nGruppe#C\r\nBackuppfad#"},
          Case{"Gruppe#A\r\nBackuppfad#\r\n", "Gruppe#B\r\n" + longLine + "\nGruppe#C\n"}}) {
        // `unread` starts at the name line of the workspace that was cut, so in the second case
        // "Gruppe#B" is kept with its over-long backup line. A new entry goes between the read
        // entries and the kept bytes, which keep their LF endings and the missing last line end.
        dir.write(s("gruppe.ini"), c.before + c.kept);
        WorkspaceList list = readWorkspaceList(dir.path());
        ASSERT_EQ(list.entries.size(), 1u);
        EXPECT_EQ(list.unread, c.kept);
        list.entries.push_back({s("Neu"), {}, s("/media/neu")});
        ASSERT_TRUE(writeWorkspaceFile(dir.path(), list));
        EXPECT_EQ(dir.read(s("gruppe.ini")), c.before + "Gruppe#Neu\r\nBackuppfad#/media/neu\r\n" + c.kept);
    }
}

TEST_F(WorkspacesTest, WriteRoundTripIsByteExact) {
    const QByteArray bytes = "Gruppe#B\xe4"
                             "ckerei\r\nBackuppfad#/media/stick\r\nGruppe#Konditorei\r\nBackuppfad#\r\n";
    dir.write(s("gruppe.ini"), bytes);
    const auto list = readWorkspaceFile(dir.path());
    // The write replaces whatever the file held, and writing into a folder that does not exist
    // fails.
    dir.write(s("gruppe.ini"), "alt");
    ASSERT_TRUE(writeWorkspaceFile(dir.path(), list));
    EXPECT_EQ(dir.read(s("gruppe.ini")), bytes);
    EXPECT_FALSE(writeWorkspaceFile(dir.file(s("fehlt/")), list));
}

TEST_F(WorkspacesTest, BackupFolderOfFirstExactMatchEndsInOneSlash) {
    // No gruppe.ini: no backup folder.
    EXPECT_EQ(backupFolderOf(dir.path(), s("Bäckerei")), QString());
    writeWorkspaceFile(dir.path(), {{s("Bäckerei"), {}, s("/media/stick/sicherung")},
                                    {s("Konditorei"), {}, s("/media/stick/")},
                                    {s("Leer"), {}, QString()},
                                    {s("Bäckerei"), {}, s("/anders")}});
    // The first of two equal names wins. A trailing '/' is added only when missing, an empty
    // backup folder stays empty, and names compare case-sensitively.
    EXPECT_EQ(backupFolderOf(dir.path(), s("Bäckerei")), s("/media/stick/sicherung/"));
    EXPECT_EQ(backupFolderOf(dir.path(), s("Konditorei")), s("/media/stick/"));
    EXPECT_EQ(backupFolderOf(dir.path(), s("Leer")), QString());
    EXPECT_EQ(backupFolderOf(dir.path(), s("bäckerei")), QString());
}

TEST_F(WorkspacesTest, AddingCreatesBothTreesAndInheritsTheBackupFolder) {
    TempDir backup;
    QDir().mkdir(backup.file(s("KW-Rezepte")));
    std::vector<gruppe> list = {{s("Bäckerei"), {}, QString()}};
    // Each tree gets the workspace folder with Grund and DEL inside, in the working folder and
    // under the given backup folder, and the new entry takes that backup folder.
    ASSERT_TRUE(addWorkspace(list, s("Konditorei"), backup.path(), dir.path()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].workspaceName, s("Konditorei"));
    EXPECT_EQ(list[1].backupFolder, backup.path());
    for (const char* sub : {"", "/Grund", "/DEL"}) {
        EXPECT_TRUE(isFolder(dir.file(s("KW-Rezepte/Konditorei") + s(sub)))) << sub;
        EXPECT_TRUE(isFolder(backup.file(s("KW-Rezepte/Konditorei") + s(sub)))) << sub;
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
    // Letter case makes another workspace; the exact name is taken.
    EXPECT_TRUE(addWorkspace(list, s("konditorei"), QString(), dir.path()));
    // An exact duplicate is refused with a message and leaves the list at three entries.
    EXPECT_FALSE(addWorkspace(list, s("Konditorei"), QString(), dir.path()));
    EXPECT_EQ(prompter.lastText(), s("Diese Gruppe gibt es schon"));
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(WorkspacesTest, ExistingFolderIsReportedButTheWorkspaceIsStillAdded) {
    // The workspace folder exists already with a file in it: a message is shown, yet the entry is
    // added, the missing Grund folder is made and the file is left as it was.
    dir.write(s("KW-Rezepte/Bäckerei/Brot.mlr"), "MLR\r\n");
    std::vector<gruppe> list;
    ASSERT_TRUE(addWorkspace(list, s("Bäckerei"), QString(), dir.path()));
    EXPECT_EQ(prompter.texts(),
              QStringList{s("konnte ich nicht anlegen unter\r") + dir.path() + s("KW-Rezepte/Bäckerei")});
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(dir.exists(s("KW-Rezepte/Bäckerei/Brot.mlr")));
    EXPECT_TRUE(isFolder(dir.file(s("KW-Rezepte/Bäckerei/Grund"))));
}

TEST_F(WorkspacesTest, UnsafeNamesAreRefusedAndCreateNothing) {
    std::vector<gruppe> list;
    // Empty, ".", "..", either slash and a line break are each refused with one message,
    // createWorkspaceFolders refuses them too, and no KW-Rezepte folder appears.
    for (const QString& name : {QString(), s("."), s(".."), s("/"), s("a/b"), s("a\\b"), s("Zeile\nzwei")}) {
        prompter.clear();
        EXPECT_FALSE(addWorkspace(list, name, QString(), dir.path())) << name.toStdString();
        ASSERT_EQ(prompter.texts().size(), 1);
        EXPECT_TRUE(prompter.lastText().contains(s("kann kein Arbeitsbereich sein")));
        EXPECT_FALSE(createWorkspaceFolders(dir.path(), name, QString()));
    }
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(dir.exists(s("KW-Rezepte")));
}
