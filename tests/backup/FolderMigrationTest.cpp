/*
 * Checks how an old recipe folder tree is converted into the program's "KW-Rezepte" tree. The
 * fixture builds an old tree under "old/KW-Rezepte" with two workspaces, nested folders, a
 * picture, a text file and a file whose name is not UTF-8, plus a "prog/gruppe.ini" that lists
 * only one workspace. run() scripts the folder chooser's answer, records every message and
 * keepResponsive call, and then calls migrateOldRecipeFolders on the program folder. The free
 * tests cover the pure rules oldBaseFolder and convertedRecipe. The fixture tests compare
 * converted files byte for byte with expected .mlr files read from the source tree.
 */
#include "backup/FolderMigration.h"
#include "platform/NativePaths.h"
#include "support/RecordingStarter.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Reads an expected result from the source tree named by MEHLORA_SOURCE_DIR; a missing file gives
// an empty array, so the comparison fails instead of the test crashing.
QByteArray fixture(const char* name) {
    QFile file(qEnvironmentVariable("MEHLORA_SOURCE_DIR") + QStringLiteral("/tests/backup/data/migration/") +
               QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 07.03.2024 05:04:09 in Berlin is 04:04:09 UTC: the stamp keeps what the file system keeps.
const QDateTime kWritten(QDate(2024, 3, 7), QTime(4, 4, 9), Qt::UTC);

class Migration : public ::testing::Test {
protected:
    void SetUp() override {
        // Announces two weighing lines; the lines after them up to "$" and the lines after "$"
        // land in other sections, as the "-3" case in OddOldFilesConvertWithoutHarm shows.
        old("Backstube/Brot",
            "xSauerteig#Anna\r\n2\r\nBrot#500#2\r\nBr\xf6tchen#60\r\nMehl#1000\r\nSalz#20\r\n$\r\n"
            "Teig ruhen lassen\r\n\r\nbei 230 \xb0"
            "C backen\r\n");
        // Shorter than its count announces and has no leading "x" on its first line.
        old("Backstube/Kurz", "Anna\n5\nA#1\n");
        // Has no "$" line at all.
        old("Backstube/OhneDollar", "xGrund#Bernd\n0\nMehl#500\nWasser#300\n");
        // One folder level deeper, so the nested "Grund" must come across as a folder.
        old("Backstube/Grund/Sauerteig", "x#Anna\n1\nLaib#800\nRoggen#500\n$\n");
        // A picture is copied as it is, while a ".txt" file is dropped without being converted.
        old("Backstube/Brot.jpg", "picture");
        old("Backstube/liesmich.txt", "nichts");
        // A workspace that gruppe.ini does not list, so the migration must append it.
        old("Konditorei/Torte", "x#Anna\n0\n$\n");
        // A name from a Windows stick: Windows-1252 bytes, not UTF-8.
        const QByteArray raw =
            QFile::encodeName(dir.file(QStringLiteral("old/KW-Rezepte/Konditorei/"))) + "K\xe4sekuchen";
        // The name goes through the raw open() call because a QString path cannot carry bytes that
        // are not UTF-8.
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x#Anna\n0\n", 9), 9);
        ::close(fd);
        // Only Backstube is listed; the expected gruppe.ini after the run keeps these bytes and
        // appends Konditorei.
        dir.write(QStringLiteral("prog/gruppe.ini"), "Gruppe#Backstube\r\nBackuppfad#/media/stick\r\n");
    }

    void old(const char* relative, const QByteArray& bytes) {
        const QString path = dir.write(QStringLiteral("old/KW-Rezepte/") + s(relative), bytes);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        // A fixed modification time keeps the converted files, which are compared with stored
        // files, the same whenever the test runs.
        file.setFileTime(kWritten, QFileDevice::FileModificationTime);
    }

    bool run(const QString& chosen) {
        // An empty answer stands for a cancelled chooser, as CancelledChooserDoesNothing uses it.
        prompter.folder(chosen);
        migration::MigrationSurface surface;
        surface.message = [this](const QString& text, bool replace) {
            // With replace set, the new text takes the place of every earlier message, so only
            // what the surface would show last stays in the list.
            if (replace)
                messages.clear();
            messages << text;
        };
        surface.keepResponsive = [this] { ++responsive; };
        return migration::migrateOldRecipeFolders(dir.file(QStringLiteral("prog/")), surface);
    }

    TempDir dir;
    ScriptedPrompter prompter;
    RecordingStarter starter;
    QStringList messages;
    int responsive = 0;
};
} // namespace

// The base is always the folder above "KW-Rezepte", with a trailing slash, whether the chosen
// folder is above it, is it, or lies inside it.
TEST(MigrationRules, BaseFolderOfTheChosenFolder) {
    EXPECT_EQ(migration::oldBaseFolder(s("/media/stick")), s("/media/stick/"));
    EXPECT_EQ(migration::oldBaseFolder(s("/media/stick/KW-Rezepte")), s("/media/stick/"));
    EXPECT_EQ(migration::oldBaseFolder(s("/media/stick/KW-Rezepte/Backstube/Grund")), s("/media/stick/"));
}

TEST(MigrationRules, OddOldFilesConvertWithoutHarm) {
    // Announcing two billion weighing lines must not write them.
    const QByteArray huge = migration::convertedRecipe("x#A\n2147483647\nB#1\n", s("2024.01.01 00:00:00"));
    // 30000 bytes is far below two billion lines, so the announced count cannot have driven the
    // output.
    EXPECT_LT(huge.size(), 30000);
    EXPECT_TRUE(huge.startsWith("MLR\r\nAngelegt#A#2024.01.01 00:00:00\r\n\r\n#Einwage#\r\nB#1\r\n\r\n"));
    EXPECT_TRUE(huge.endsWith("\r\n#Rezept#\r\n#Toleranz#1\r\n#Notiz#\r\n#Notiz ende#\r\n"));
    // Empty input still gives the full skeleton, with an empty author between the two '#'.
    EXPECT_EQ(
        migration::convertedRecipe("", s("2024.01.01 00:00:00")),
        QByteArray("MLR\r\nAngelegt##2024.01.01 00:00:00\r\n\r\n#Einwage#\r\n#Rezept#\r\n#Toleranz#1\r\n"
                   "#Notiz#\r\n#Notiz ende#\r\n"));
    // A line over the 1023 bytes of a line goes on as the next line; a NUL ends a line's text.
    const QByteArray converted = migration::convertedRecipe(
        "x#A\n-3\n" + QByteArray(1030, 'm') + "\n$\nN\0otiz\n", s("2024.01.01 00:00:00"));
    // 1030 bytes split into 1023 'm' and a following line of 7 'm'.
    EXPECT_TRUE(converted.contains("#Rezept#\r\n" + QByteArray(1023, 'm') + "\r\nmmmmmmm\r\n#Toleranz#1"));
    EXPECT_TRUE(converted.contains("#Notiz#\r\nN\r\n#Notiz ende#"));
}

// Backstube is chosen inside the old tree, yet Konditorei is converted as well, because the whole
// base folder is migrated.
TEST_F(Migration, ConvertsTheOldTreeIntoKwRezepte) {
    ASSERT_TRUE(run(dir.file(QStringLiteral("old/KW-Rezepte/Backstube"))));

    // The new tree took the name of the program's recipe folder.
    EXPECT_FALSE(dir.exists(QStringLiteral("old/KW-Rezepte-NEW")));
    EXPECT_FALSE(dir.exists(QStringLiteral("prog/KW-Rezepte-NEW")));
    for (const char* name : {"Brot", "Kurz", "OhneDollar"})
        EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Backstube/") + s(name) + QStringLiteral(".mlr")),
                  fixture((std::string(name) + ".mlr").c_str()))
            << name;
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Backstube/Grund/Sauerteig.mlr")),
              fixture("Sauerteig.mlr"));
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Backstube/Brot.jpg")), QByteArray("picture"));
    EXPECT_FALSE(dir.exists(QStringLiteral("prog/KW-Rezepte/Backstube/liesmich.txt")));
    EXPECT_FALSE(dir.exists(QStringLiteral("prog/KW-Rezepte/Backstube/liesmich.txt.mlr")));
    EXPECT_TRUE(dir.exists(s("prog/KW-Rezepte/Konditorei/Käsekuchen.mlr")));
    EXPECT_TRUE(dir.exists(QStringLiteral("prog/KW-Rezepte/Konditorei/Torte.mlr")));
    // The new workspace gets its "Grund" and "ARCHIV" folders even though the old tree had none.
    EXPECT_TRUE(dir.exists(QStringLiteral("prog/KW-Rezepte/Konditorei/Grund")));
    EXPECT_TRUE(dir.exists(QStringLiteral("prog/KW-Rezepte/Konditorei/ARCHIV")));

    // Only the workspace the program did not know is added; every byte before stays.
    EXPECT_EQ(
        dir.read(QStringLiteral("prog/gruppe.ini")),
        QByteArray("Gruppe#Backstube\r\nBackuppfad#/media/stick\r\nGruppe#Konditorei\r\nBackuppfad#\r\n"));
    EXPECT_TRUE(messages.contains(s("erzeuge Konditorei")));
    EXPECT_TRUE(messages.contains(dir.file(QStringLiteral("old/KW-Rezepte/Backstube/Grund")) +
                                  QStringLiteral("/*.*\r----------------")));
    EXPECT_TRUE(messages.contains(dir.file(QStringLiteral("old/KW-Rezepte/Backstube/Brot"))));
    // The exact count ties the number of keepResponsive calls to this tree; adding old files to
    // SetUp changes it.
    EXPECT_EQ(responsive, 6);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_TRUE(starter.started.isEmpty());
}

// A second run converts again, keeps pictures already there, adds no second pair of lines, and
// with "KW-Rezepte" taken leaves "KW-Rezepte-NEW" with the long message.
TEST_F(Migration, SecondRunLeavesKwRezepteNewAndSaysSo) {
    // Chosen above "KW-Rezepte" this time; the second run below also finds "prog/KW-Rezepte"
    // already there.
    ASSERT_TRUE(run(dir.file(QStringLiteral("old"))));
    const QByteArray listed = dir.read(QStringLiteral("prog/gruppe.ini"));
    // Changed sources give the second run something new to convert.
    old("Backstube/Brot.jpg", "new picture");
    old("Backstube/Kurz", "Bernd\n0\n");
    // A picture already in the new tree beside the old one is kept over the changed source
    // picture.
    dir.write(QStringLiteral("old/KW-Rezepte-NEW/Backstube/Brot.jpg"), "kept picture");

    ASSERT_TRUE(run(dir.file(QStringLiteral("old"))));
    // The second run appends nothing, because Konditorei is already listed.
    EXPECT_EQ(dir.read(QStringLiteral("prog/gruppe.ini")), listed);
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte-NEW/Backstube/Brot.jpg")), QByteArray("kept picture"));
    EXPECT_TRUE(
        dir.read(QStringLiteral("prog/KW-Rezepte-NEW/Backstube/Kurz.mlr")).contains("Angelegt#Bernd#"));
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte-NEW/Backstube/Brot.mlr")), fixture("Brot.mlr"));
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(
        prompter.texts()[0],
        s("Du müsstest noch\r\n") + dir.file(QStringLiteral("prog/")) +
            s("KW-Rezepte-NEW\r\nin KW-Rezepte umbennenen\r\nIch hab es eben versucht aber es ging nicht\r\n"
              "wahrscheinlich weil es da schon einen ordner KW-Rezepte gibt\r\n\r\redu kannst natürlich auch "
              "den inhalt von KW-Rezepte-NEW in\r\nden vorhandenen Ordner KW-Rezepte kopieren"));
    // After the long message the program folder is opened, so the user can rename the folder by
    // hand.
    EXPECT_EQ(starter.started,
              QStringList({QStringLiteral("xdg-open ") + dir.file(QStringLiteral("prog/"))}));
}

TEST_F(Migration, CancelledChooserDoesNothing) {
    EXPECT_FALSE(run(QString()));
    // Only the opening message appears; the chooser's cancel stops everything before any folder is
    // built.
    EXPECT_EQ(messages, QStringList({s("alt zu neu")}));
    EXPECT_FALSE(dir.exists(QStringLiteral("old/KW-Rezepte-NEW")));
}

TEST_F(Migration, NamesThatCannotBeAWorkspaceAreSkipped) {
    // A newline in the name cannot stand in the line-based gruppe.ini, so the folder is skipped
    // and reported with '?' in place of the newline.
    old("Neu\nGruppe/Brot", "x#A\n0\n");
    ASSERT_TRUE(run(dir.file(QStringLiteral("old"))));
    EXPECT_FALSE(dir.read(QStringLiteral("prog/gruppe.ini")).contains("Neu"));
    EXPECT_TRUE(messages.contains(s("übersprungen, kein gültiger Name: ") +
                                  dir.file(QStringLiteral("old/KW-Rezepte/Neu?Gruppe"))));
}
