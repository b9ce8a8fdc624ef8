/*
 * Tests the syncrules helpers and SyncEngine on the computer and backup trees that SyncFixture
 * builds under a per-case scope. runSync returns the rows, whether the run finished, and the
 * number of files not copied. Prompts and status texts are recorded for comparison. The cases
 * cover the direction chosen by the save stamp inside recipes or by the write time of pictures and
 * plans, deletions shown by ARCHIV copies, versions kept for replaced computer recipes, one-sided
 * files, failed copies, a stick pulled mid-run, names that are not UTF-8, and the exchange with a
 * branch. Most cases run a second time and expect no rows, which shows that the first run left
 * both sides in step.
 */
#include "SyncFixture.h"

#include "backup/SyncRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "icon|Rezept|Zeit|Status|Pfad-Orginal|Pfad-Backup" per row, for whole-list comparisons.
QStringList describe(const std::vector<SyncRow>& rows) {
    // Writes the icon as its number. As the expected rows show, 0 marks a copy to the backup and 1
    // a copy to the computer, while 2 appears on deletions and 3 on rows that were not carried
    // out.
    QStringList lines;
    for (const SyncRow& row : rows)
        lines.append(QStringList{QString::number(static_cast<int>(row.icon)), row.recipe, row.time,
                                 row.status, row.originalPath, row.backupPath}
                         .join(u'|'));
    return lines;
}

} // namespace

TEST(SyncRules, RelativePlaceDisplayTimeAndStamps) {
    using namespace syncrules;
    // shownPlace puts "KW-Rezepte" in front of the workspace and the relative place, and ends the
    // result with "/".
    EXPECT_EQ(shownPlace("/Bäckerei", "Grund/"), "KW-Rezepte/Bäckerei/Grund/");
    EXPECT_EQ(shownPlace("/Alte KW-Rezepte", ""), "KW-Rezepte/Alte KW-Rezepte/");
    // Only a path segment exactly named ARCHIV counts, so "ARCHIVE/" does not. An empty relative
    // place never counts as archived.
    EXPECT_TRUE(inArchive("ARCHIV/"));
    EXPECT_TRUE(inArchive("Grund/ARCHIV/"));
    EXPECT_FALSE(inArchive("ARCHIVE/"));
    EXPECT_FALSE(inArchive("")) << "a root whose own path holds /ARCHIV/ is no archive";

    // The separators go in at fixed positions. "MLR_ERROR" has nine characters and becomes "MLR_"
    // "." "ER" "." "RO" " " "R". The two ":" marks, whose positions lie past the end, are
    // appended.
    EXPECT_EQ(displayTime("20261212073005"), "2026.12.12 07:30:05");
    EXPECT_EQ(displayTime("MLR_ERROR"), "MLR_.ER.RO R::") << "marks past the end are appended";

    EXPECT_EQ(numericStamp("20261212073005"), 20261212073005.0);
    // Text that is not a number gives 0.
    EXPECT_EQ(numericStamp("FILE_OPEN_ERROR"), 0.0);

    backup first{"a.jpg", "20261212073004", "/x/", {}, 1000, {}};
    backup second{"a.jpg", "20261212073006", "/y/", {}, 1002, {}};
    // For a picture, the seconds field decides: 1000 and 1002 count as the same, but 1000 and 1003
    // do not, even though the stamp strings are unchanged.
    EXPECT_TRUE(sameStamp(first, second)) << "FAT keeps times in 2-second steps";
    second.seconds = 1003;
    EXPECT_FALSE(sameStamp(first, second));
    backup recipeA{"a.mlr", "20261212073004", "/x/", {}, 0, {}};
    backup recipeB{"a.mlr", "20261212073005", "/x/", {}, 0, {}};
    // Recipes compare their stamp strings exactly, so 04 and 05 differ although both seconds
    // fields are 0.
    EXPECT_FALSE(sameStamp(recipeA, recipeB)) << "save stamps are compared exactly";
}

TEST_F(SyncFixture, SameContentSkipsTheStampLineAndEndsAtOverlongLines) {
    using namespace syncrules;
    // a and b differ only in their second line, the save stamp, which sameContent skips.
    const QString a = dir.write("a.mlr", recipe("2026.11.02 04:20:11"));
    const QString b = dir.write("b.mlr", recipe("2027.01.01 00:00:00"));
    const QString c =
        dir.write("c.mlr", recipe("2026.11.02 04:20:11", "Weizenteig\r\n#Einwage#\r\nBrötchen#61\r\n"));
    const QString d = dir.write("d.mlr", recipe("2026.11.02 04:20:11", "Weizenteig\r\n#Einwage#\r\n"));
    const QString unixEnds = dir.write("e.mlr", "MLR\nx\nWeizenteig\n#Einwage#\nBrötchen#60\n");
    // picture holds the same bytes as a, yet it does not count as the same because of its .jpg
    // name.
    const QString picture = dir.write("a.jpg", recipe("2026.11.02 04:20:11"));
    const QByteArray longLine(1100, 'x');
    const QString longA = dir.write("la.mlr", "MLR\r\n1\r\nsame\r\n" + longLine + "\r\nA\r\n");
    const QString longB = dir.write("lb.mlr", "MLR\r\n2\r\nsame\r\n" + longLine + "\r\nB\r\n");

    EXPECT_TRUE(sameContent(a, b));
    EXPECT_FALSE(sameContent(a, c));
    EXPECT_FALSE(sameContent(a, d)) << "one file ends earlier";
    // Only the line ends differ, LF against CRLF, and they do not matter.
    EXPECT_TRUE(sameContent(a, unixEnds));
    EXPECT_FALSE(sameContent(a, picture));
    EXPECT_FALSE(sameContent(a, dir.file("missing.mlr")));
    // The two files differ only in the skipped stamp line and in the line after the 1100-byte
    // line; comparing stops at the long line, so they count as the same.
    EXPECT_TRUE(sameContent(longA, longB)) << "reading ends at a line longer than 1023 bytes";
}

TEST_F(SyncFixture, IdenticalTreesGiveNoRows) {
    for (const char* name : {"Brot.mlr", "Grund/Teig.mlr"}) {
        onComputer(name, recipe("2026.11.02 04:20:11"));
        onBackup(name, recipe("2026.11.02 04:20:11"));
    }
    QStringList status;
    const SyncResult result = runSync(&status);
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.rows.empty()) << describe(result.rows).join('\n').toStdString();
    // The status texts show the count step, the number of files found on each side, and the
    // in-step result. No prompt is raised.
    EXPECT_EQ(status, (QStringList{"Zähle Dateien", "Gefundene Dateien Rechner 2 und Backup 2",
                                   "Fertig – alles ist auf dem gleichen Stand"}));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Shows that the save stamp inside the file, not its write time, picks the direction. A newer
// computer file simply goes to the backup. When the backup file is newer, the computer file is
// replaced and its old bytes are kept as a version.
TEST_F(SyncFixture, NewerSideWinsByTheSaveStampInsideTheFile) {
    struct Case {
        const char* computerStamp;
        const char* backupStamp;
        const char* expectedRow;
        bool keepsVersion; // the computer's file is replaced and kept as a version
    };
    const Case cases[] = {
        {"2026.11.03 05:00:00", "2026.11.02 04:20:11",
         "0|Brot.mlr|2026.11.03 05:00:00|Rechner neuer.Zu "
         "Backup|KW-Rezepte/Backstube/|KW-Rezepte/Backstube/",
         false},
        {"2026.11.02 04:20:11", "2026.12.01 18:30:02",
         "1|Brot.mlr|2026.12.01 18:30:02|Backup neuer.Zu "
         "Rechner|KW-Rezepte/Backstube/|KW-Rezepte/Backstube/",
         true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedRow);
        scope = QString("case%1/").arg(++number);
        const QByteArray computerBytes = recipe(c.computerStamp, "Computer\r\n");
        const QByteArray backupBytes = recipe(c.backupStamp, "Backup\r\n");
        onComputer("Brot.mlr", computerBytes);
        onBackup("Brot.mlr", backupBytes);
        const SyncResult result = runSync();
        QStringList expected{c.expectedRow};
        // A replaced computer file stays as a version, which the same run carries across.
        const QString version = "Versionen/Brot.mlr/2026-11-02 04-20-11.mlr";
        // The version's name comes from the replaced file's stamp: "2026.11.02 04:20:11" becomes
        // "2026-11-02 04-20-11.mlr" under Versionen/Brot.mlr/. Being new on the computer, the
        // version is created on the backup in the same run.
        if (c.keepsVersion)
            expected << "0|2026-11-02 04-20-11.mlr||Neu Anlegen|" + computer() + "/" + version + "|" +
                            base() + kWorkspace + version;
        EXPECT_EQ(describe(result.rows), expected);
        const QByteArray winner = c.keepsVersion ? backupBytes : computerBytes;
        EXPECT_EQ(computerFile("Brot.mlr"), winner);
        EXPECT_EQ(backupFile("Brot.mlr"), winner);
        if (c.keepsVersion) {
            EXPECT_EQ(computerFile(version), computerBytes);
            EXPECT_EQ(backupFile(version), computerBytes);
        }
        // A second run finds nothing to do, which shows that a copy keeps its save stamp.
        EXPECT_TRUE(runSync().rows.empty()) << "the copy keeps its save stamp";
    }
}

TEST_F(SyncFixture, ARecipeDeletedOnTheBackupIsDeletedHereAndItsArchivedCopyArrives) {
    onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
    QDir().mkpath(computer() + "/ARCHIV");
    onBackup("ARCHIV/Brot1.mlr", recipe("2026.11.20 10:00:00"));

    const SyncResult result = runSync();
    EXPECT_EQ(describe(result.rows),
              (QStringList{"2|Brot.mlr||Gelöscht auf Backup|KW-Rezepte/Backstube/|Brot1.mlr",
                           "1|Brot1.mlr||Gelöscht verschieben|KW-Rezepte/Backstube/ARCHIV/|" + computer() +
                               "/ARCHIV/Brot1.mlr"}));
    EXPECT_FALSE(onComputerExists("Brot.mlr"));
    EXPECT_EQ(computerFile("ARCHIV/Brot1.mlr"), recipe("2026.11.20 10:00:00"));
    EXPECT_TRUE(runSync().rows.empty());
}

// The mirror case: an archived copy on the computer deletes Teig.mlr on the backup and is itself
// copied there. The stamps differ, but the body matches because the stamp line is skipped.
TEST_F(SyncFixture, ARecipeDeletedHereIsDeletedOnTheBackup) {
    onBackup("Grund/Teig.mlr", recipe("2026.11.02 04:20:11"));
    onComputer("Grund/ARCHIV/Teig3.mlr", recipe("2026.11.21 09:00:00"));
    const SyncResult result = runSync();
    ASSERT_GE(result.rows.size(), 1u);
    EXPECT_EQ(describe(result.rows).first(),
              "2|Teig.mlr||Gelöscht auf Orginal|Teig3.mlr|KW-Rezepte/Backstube/Grund/");
    EXPECT_FALSE(onBackupExists("Grund/Teig.mlr"));
    EXPECT_EQ(backupFile("Grund/ARCHIV/Teig3.mlr"), recipe("2026.11.21 09:00:00"));
}

TEST_F(SyncFixture, ArchivedCopiesDeleteOnlyWhenTheContentIsIdentical) {
    struct Case {
        const char* archivedName;
        const char* archivedBody;
        bool deletes;
    };
    const char* live = "Weizenteig\r\n#Einwage#\r\nBrötchen#60\r\n";
    // A deletion needs both a matching body and the stem inside the archived name: "Brotteig1"
    // contains "Brot", "Semmel1" does not.
    const Case cases[] = {
        {"Brot1.mlr", live, true},
        {"Brot1.mlr", "Weizenteig\r\n#Einwage#\r\nBrötchen#62\r\n", false},
        {"Brotteig1.mlr", live, true}, // the stem is found inside the name
        {"Brotteig1.mlr", "Roggenteig\r\n", false},
        {"Semmel1.mlr", live, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archivedName);
        scope = QString("case%1/").arg(++number);
        onComputer("Brot.mlr", recipe("2026.11.02 04:20:11", live));
        QDir().mkpath(computer() + "/ARCHIV");
        onBackup(QString("ARCHIV/") + c.archivedName, recipe("2026.11.20 10:00:00", c.archivedBody));
        const SyncResult result = runSync();
        EXPECT_EQ(!onComputerExists("Brot.mlr"), c.deletes);
        // Without a match, Brot.mlr counts as unmatched and goes to the backup, and the archived
        // copy arrives on the computer.
        if (!c.deletes) {
            EXPECT_EQ(backupFile("Brot.mlr"), recipe("2026.11.02 04:20:11", live))
                << "copied across as unmatched";
            EXPECT_TRUE(onComputerExists(QString("ARCHIV/") + c.archivedName));
        }
        EXPECT_TRUE(runSync().rows.empty());
    }
}

// Files pair by relative place and name, so Brot.mlr in Grund and Brot.mlr at the root are two
// separate files, each copied across.
TEST_F(SyncFixture, OneSideOnlyFilesAndFoldersAreCopiedAcross) {
    onComputer("Grund/Brot.mlr", recipe("2026.11.02 04:20:11", "Grund\r\n"));
    onBackup("Brot.mlr", recipe("2026.11.02 04:20:11", "Wurzel\r\n")); // same name, other folder
    onBackup("Neu/Zopf.mlr", recipe("2026.11.02 04:20:11"));           // folder only on the backup

    const SyncResult result = runSync();
    EXPECT_EQ(
        describe(result.rows),
        (QStringList{"0|Brot.mlr||Neu Anlegen|" + computer() + "/Grund/Brot.mlr|" + base() +
                         "KW-Rezepte/Backstube/Grund/Brot.mlr",
                     "1|Brot.mlr||Neu Anlegen|KW-Rezepte/Backstube/|" + computer() + "/Brot.mlr",
                     "3|Zopf.mlr||Neu Anlegen|KW-Rezepte/Backstube/Neu/|" + computer() + "/Neu/Zopf.mlr"}));
    EXPECT_EQ(backupFile("Grund/Brot.mlr"), recipe("2026.11.02 04:20:11", "Grund\r\n"));
    EXPECT_EQ(computerFile("Brot.mlr"), recipe("2026.11.02 04:20:11", "Wurzel\r\n"));
    EXPECT_FALSE(QFileInfo::exists(computer() + "/Neu")) << "no folder is created on the computer";
}

TEST_F(SyncFixture, AFailedCopyIsMarkedAndTheRunGoesOn) {
    onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
    onComputer("Zopf.mlr", recipe("2026.11.02 04:20:11"));
    // A folder stands where Brot.mlr should go, and a file stands where the Sub folder should go.
    // Both rows get icon 3, Zopf is still copied, and notCopied counts 2.
    QDir().mkpath(base() + "KW-Rezepte/Backstube/Brot.mlr"); // a folder where the file must go
    onComputer("Sub/Torte.mlr", recipe("2026.11.02 04:20:11"));
    dir.write(scope + "stick/KW-Rezepte/Backstube/Sub", "a file where the folder must go");

    QStringList statusTexts;
    const SyncResult result = runSync(&statusTexts);
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(result.notCopied, 2);
    const QString notDone = "Nicht fertig: 2 Dateien konnten nicht nach " + base() + " kopiert werden";
    EXPECT_EQ(statusTexts.last(), notDone);
    QStringList icons;
    for (const SyncRow& row : result.rows)
        icons.append(row.recipe + '=' + QString::number(static_cast<int>(row.icon)));
    icons.sort();
    EXPECT_EQ(icons, (QStringList{"Brot.mlr=3", "Torte.mlr=3", "Zopf.mlr=0"}));
    EXPECT_EQ(backupFile("Zopf.mlr"), recipe("2026.11.02 04:20:11"));
    EXPECT_EQ(prompter.texts(),
              QStringList({"ich konnte\r\n" + base() + "KW-Rezepte/Backstube/Sub/ nicht anlegen", notDone}));
    // No hidden entry may remain in the backup workspace after the failed copies.
    EXPECT_TRUE(QDir(base() + "KW-Rezepte/Backstube").entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "no temporary file is left behind";
}

// The stick pulled in the middle of the run: the run ends saying how many files did not reach it.
TEST_F(SyncFixture, AStickPulledDuringTheRunIsNeverFertig) {
    // 300 recipes exist only on the computer and one only on the backup. The backup base is
    // removed when the 101st row is added. That row and the 199 after it make 200 files that did
    // not reach the backup, and the one backup file cannot reach the computer, so notCopied is
    // 201.
    for (int i = 0; i < 300; ++i)
        onComputer(QStringLiteral("Rezept %1.mlr").arg(i), recipe("2026.11.02 04:20:11"));
    onBackup("Vom Stick.mlr", recipe("2026.11.02 04:20:11"));
    QStringList statusTexts;
    SyncListener listener;
    listener.status = [&](const QString& text) { statusTexts.append(text); };
    int copied = 0;
    listener.rowAdded = [&](int) {
        if (++copied == 101)
            std::filesystem::remove_all(base().toStdString()); // pulled
    };
    const SyncResult result = SyncEngine(computer(), base(), listener).run();
    EXPECT_FALSE(result.finished);
    // The row that was being copied when the stick went, and every one after it.
    EXPECT_EQ(result.notCopied, 201);
    const QString notDone = "Nicht fertig: 200 Dateien konnten nicht nach " + base() +
                            " kopiert werden; 1 Datei konnte nicht nach " + computer() + "/ kopiert werden";
    // The final message gives each direction its own count, and "Fertig" never appears.
    EXPECT_EQ(statusTexts.last(), notDone);
    EXPECT_FALSE(statusTexts.contains("Fertig"));
    EXPECT_EQ(prompter.texts(), QStringList{notDone});
}

// Pictures pair by write time. Brot.jpg is 60 s newer on the computer and goes to the backup; the
// row shows the computer file's time. Zopf.jpg differs by 1 s and counts as the same.
TEST_F(SyncFixture, PicturesPairByTheirWriteTimeAndKeepItWhenCopied) {
    const QDateTime older(QDate(2026, 11, 2), QTime(4, 20, 10), Qt::UTC);
    setWritten(onComputer("Brot.jpg", "computer picture"), older.addSecs(60));
    setWritten(onBackup("Brot.jpg", "backup picture"), older);
    setWritten(onComputer("Zopf.jpg", "same"), older);
    setWritten(onBackup("Zopf.jpg", "same"), older.addSecs(1)); // FAT rounding

    const SyncResult result = runSync();
    EXPECT_EQ(describe(result.rows), QStringList{"0|Brot.jpg|2026.11.02 04:21:10|Rechner neuer.Zu "
                                                 "Backup|KW-Rezepte/Backstube/|KW-Rezepte/Backstube/"});
    EXPECT_EQ(backupFile("Brot.jpg"), "computer picture");
    // The copy carries the source file's write time, which is why the second run finds the pair in
    // step.
    EXPECT_EQ(QFileInfo(base() + "KW-Rezepte/Backstube/Brot.jpg").lastModified().toUTC(), older.addSecs(60));
    EXPECT_TRUE(runSync().rows.empty());
}

// Only the workspace being synchronised is touched. Konditorei differs on both sides yet stays as
// it is, and only Brot gives a row.
TEST_F(SyncFixture, OtherWorkspacesOnTheBackupAreLeftAlone) {
    onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
    dir.write(scope + "prog/KW-Rezepte/Konditorei/Torte.mlr", recipe("2026.11.02 04:20:11", "hier\r\n"));
    dir.write(scope + "stick/KW-Rezepte/Konditorei/Torte.mlr", recipe("2026.12.24 04:20:11", "Stick\r\n"));
    dir.write(scope + "stick/KW-Rezepte/Konditorei/Neu.mlr", recipe("2026.12.24 04:20:11"));

    const SyncResult result = runSync();
    EXPECT_EQ(describe(result.rows).size(), 1);
    EXPECT_EQ(dir.read(scope + "prog/KW-Rezepte/Konditorei/Torte.mlr"),
              recipe("2026.11.02 04:20:11", "hier\r\n"));
    EXPECT_FALSE(dir.exists(scope + "prog/KW-Rezepte/Konditorei/Neu.mlr"));
}

TEST_F(SyncFixture, MissingOrUncreatableSidesEndTheRunWithAMessage) {
    // Without a computer workspace the run ends at once with a prompt naming the missing folder.
    EXPECT_FALSE(runSync().finished);
    EXPECT_EQ(prompter.texts(), QStringList{"Ich find den Rezept-Ordner nicht\r\n" + computer()});

    prompter.clear();
    onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
    // A file named KW-Rezepte blocks the backup folder. The status announces that the folder will
    // be created, the creation fails, and the run ends with a prompt.
    dir.write(scope + "stick/KW-Rezepte", "a file, not a folder");
    QStringList status;
    EXPECT_FALSE(runSync(&status).finished);
    EXPECT_EQ(status, QStringList{"Im Backup existiert KW-Rezepte noch nicht ich lege es an"});
    EXPECT_EQ(prompter.texts(), QStringList{"ich konnte\r\n" + base() + "KW-Rezepte" + "nicht anlegen"});
}

// Into an empty backup the whole tree is copied, folders included. The archived Teig1 is shown as
// "Gelöscht verschieben" with icon 0 because it travels to the backup.
TEST_F(SyncFixture, AFirstRunIntoAnEmptyBackupCreatesTheTreeAndASecondFindsAllInStep) {
    onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
    onComputer("Grund/Teig.mlr", recipe("2026.11.02 04:20:11"));
    onComputer("Grund/ARCHIV/Teig1.mlr", recipe("2026.10.02 04:20:11", "alt\r\n"));
    onComputer("Grund/Teig.jpg", "jpeg");
    QDir().mkpath(base());
    const SyncResult first = runSync();
    QStringList statuses;
    for (const SyncRow& row : first.rows)
        statuses.append(row.recipe + ':' + row.status + ':' + QString::number(static_cast<int>(row.icon)));
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{"Brot.mlr:Neu Anlegen:0", "Teig.jpg:Neu Anlegen:0",
                                     "Teig.mlr:Neu Anlegen:0", "Teig1.mlr:Gelöscht verschieben:0"}));
    EXPECT_EQ(backupFile("Grund/ARCHIV/Teig1.mlr"), recipe("2026.10.02 04:20:11", "alt\r\n"));
    EXPECT_TRUE(runSync().rows.empty());
}

// The workspace's own name contains "KW-Rezepte". Its file must land below stick/KW-Rezepte/Alte
// KW-Rezepte/, never directly in stick/KW-Rezepte/, because places count from the two roots.
TEST_F(SyncFixture, PlacesCountFromTheTwoRootsNotFromAFolderName) {
    // A workspace whose own name holds "KW-Rezepte".
    const QString old = dir.file("prog/KW-Rezepte/Alte KW-Rezepte");
    dir.write("prog/KW-Rezepte/Alte KW-Rezepte/Brot.mlr", recipe("2026.11.02 04:20:11"));
    QDir().mkpath(base());
    EXPECT_TRUE(SyncEngine(old, base()).run().finished);
    EXPECT_EQ(dir.read("stick/KW-Rezepte/Alte KW-Rezepte/Brot.mlr"), recipe("2026.11.02 04:20:11"));
    EXPECT_FALSE(dir.exists("stick/KW-Rezepte/Brot.mlr"));
    EXPECT_TRUE(SyncEngine(old, base()).run().rows.empty());

    // A subfolder named "KW-Rezepte" in a workspace; another workspace's newer file of that place.
    onComputer("KW-Rezepte/Konditorei/Torte.mlr", recipe("2026.11.02 04:20:11", "alt\r\n"));
    dir.write("stick/KW-Rezepte/Konditorei/Torte.mlr", recipe("2026.12.24 04:20:11", "neu\r\n"));
    EXPECT_EQ(describe(runSync().rows),
              QStringList{"0|Torte.mlr||Neu Anlegen|" + computer() + "/KW-Rezepte/Konditorei/Torte.mlr|" +
                          base() + "KW-Rezepte/Backstube/KW-Rezepte/Konditorei/Torte.mlr"});
    EXPECT_EQ(dir.read("stick/KW-Rezepte/Konditorei/Torte.mlr"), recipe("2026.12.24 04:20:11", "neu\r\n"));
    EXPECT_EQ(backupFile("KW-Rezepte/Konditorei/Torte.mlr"), recipe("2026.11.02 04:20:11", "alt\r\n"));
    EXPECT_TRUE(runSync().rows.empty());
}

TEST_F(SyncFixture, APairWhoseStampsDecideNoDirectionStaysAsItIs) {
    // Both stamps count as 0: a recipe without a save line and a file that is not a recipe.
    onComputer("Brot.mlr", "MLR\r\n");
    onBackup("Brot.mlr", "kein Rezept\r\n");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(describe(runSync().rows),
                  QStringList{"3|Brot.mlr||Stand nicht vergleichbar, beide bleiben unverändert|"
                              "KW-Rezepte/Backstube/|KW-Rezepte/Backstube/"});
        EXPECT_EQ(computerFile("Brot.mlr"), "MLR\r\n");
        EXPECT_EQ(backupFile("Brot.mlr"), "kein Rezept\r\n");
    }
}

TEST_F(SyncFixture, NamesThatAreNotUtf8KeepTheirBytesAndShowAsWindows1252) {
    // Windows-1252 names as a stick or an archive from Windows brings them.
    writeRaw(rawComputer() + "Br\xF6t.mlr", recipe("2026.11.02 04:20:11"));
    writeRaw(rawComputer() + "S\xFC\xDF/Torte.mlr", recipe("2026.11.02 04:20:11"));
    writeRaw(rawComputer() + "Br\xF6tchen.mlr", recipe("2026.11.02 04:20:11", "alt\r\n"));
    // Brötchen is newer on the backup. The computer's older file is kept as a version in a
    // Versionen folder whose name uses the same raw bytes.
    writeRaw(rawBackup() + "Br\xF6tchen.mlr", recipe("2026.11.03 05:00:00", "neu\r\n"));
    writeRaw(rawBackup() + "K\xE4se.mlr", recipe("2026.11.02 04:20:11", "K\xE4se\r\n"));

    QStringList rows = describe(runSync().rows);
    rows.sort();
    const QByteArray version = "Versionen/Br\xF6tchen.mlr/2026-11-02 04-20-11.mlr";
    EXPECT_EQ(rows,
              (QStringList{"0|2026-11-02 04-20-11.mlr||Neu Anlegen|" + computer() +
                               "/Versionen/Brötchen.mlr/" + "2026-11-02 04-20-11.mlr|" + base() +
                               "KW-Rezepte/Backstube/Versionen/Brötchen.mlr/" + "2026-11-02 04-20-11.mlr",
                           "0|Bröt.mlr||Neu Anlegen|" + computer() + "/Bröt.mlr|" + base() +
                               "KW-Rezepte/Backstube/Bröt.mlr",
                           "0|Torte.mlr||Neu Anlegen|" + computer() + "/Süß/Torte.mlr|" + base() +
                               "KW-Rezepte/Backstube/Süß/Torte.mlr",
                           "1|Brötchen.mlr|2026.11.03 05:00:00|Backup neuer.Zu Rechner|KW-Rezepte/Backstube/|"
                           "KW-Rezepte/Backstube/",
                           "1|Käse.mlr||Neu Anlegen|KW-Rezepte/Backstube/|" + computer() + "/Käse.mlr"}));
    EXPECT_EQ(readRaw(rawBackup() + "Br\xF6t.mlr"), recipe("2026.11.02 04:20:11"));
    EXPECT_EQ(readRaw(rawBackup() + "S\xFC\xDF/Torte.mlr"), recipe("2026.11.02 04:20:11"));
    EXPECT_EQ(readRaw(rawComputer() + "Br\xF6tchen.mlr"), recipe("2026.11.03 05:00:00", "neu\r\n"));
    EXPECT_EQ(readRaw(rawComputer() + "K\xE4se.mlr"), recipe("2026.11.02 04:20:11", "K\xE4se\r\n"));
    // Four recipes and the versions folder with the replaced Brötchen under its own bytes.
    EXPECT_EQ(entryCount(rawComputer()), 5u) << "no second file under a replaced name";
    EXPECT_EQ(readRaw(rawComputer() + version), recipe("2026.11.02 04:20:11", "alt\r\n"));
    EXPECT_EQ(readRaw(rawBackup() + version), recipe("2026.11.02 04:20:11", "alt\r\n"));
    EXPECT_EQ(entryCount(rawBackup()), 5u);
    EXPECT_TRUE(runSync().rows.empty());
}

// The bakehouse and a branch each synchronise with the same backup folder: the newer plan wins by
// its write time without keeping the older as a version, and a branch's order reaches the bakehouse
// in a branch folder the synchronisation makes there.
TEST_F(SyncFixture, PlansAndOrdersTravelBetweenTheBranchAndTheBakehouse) {
    // The branch is a second computer-side Backstube workspace under filiale. It and the bakehouse
    // both synchronise with the same backup base, and each run is checked.
    const QString branch = dir.file(QStringLiteral("filiale/KW-Rezepte/Backstube"));
    const auto atBranch = [&](const QString& relative, const QByteArray& bytes) {
        return dir.write(QStringLiteral("filiale/") + kWorkspace + relative, bytes);
    };
    const auto branchFile = [&](const QString& relative) {
        return dir.read(QStringLiteral("filiale/") + kWorkspace + relative);
    };
    const QDateTime evening(QDate(2026, 6, 7), QTime(19, 30), Qt::UTC);
    const QByteArray order = "Rezept;Einwage;Stück\r\nRoggenbrot;Laib 1000 g;12\r\n";
    const QByteArray oldPlan =
        "[Zeile 1]\nRezept:=\"Roggenbrot\";\nEinwage 1:=\"Laib 1000 g\";\nStück 1:=\"30\";\n";
    const QByteArray newPlan =
        "[Zeile 1]\nRezept:=\"Roggenbrot\";\nEinwage 1:=\"Laib 1000 g\";\nStück 1:=\"42\";\n";
    // The order lies in Bestellungen/Marktplatz/, a branch folder. The branch's plan is one hour
    // older than the bakehouse's plan for the same day.
    setWritten(atBranch("Bestellungen/Marktplatz/2026-06-08.csv", order), evening);
    setWritten(atBranch("Planung/2026-06-08.ini", oldPlan), evening.addSecs(-3600));
    setWritten(onComputer("Planung/2026-06-08.ini", newPlan), evening);
    setWritten(onComputer("Planung/Vorlage Montag.ini", newPlan), evening);
    // Neither a file beside the branch folders nor one below a branch's own folder is an order.
    atBranch("Bestellungen/2026-06-08.csv", order);
    atBranch("Bestellungen/Marktplatz/alt/2026-06-01.csv", order);
    atBranch("Planung/Notizen.txt", "kein Plan");
    QDir().mkpath(base());

    // The branch runs first and fills the empty backup. The bakehouse run then overwrites the
    // branch's plan on the backup with its newer plan, without keeping a version. It sends its
    // template, and it receives the order in a Marktplatz folder that this run creates on the
    // computer.
    EXPECT_TRUE(SyncEngine(branch, base()).run().finished);
    QStringList rows = describe(runSync().rows);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{
                        "0|2026-06-08.ini|2026.06.07 19:30:00|Rechner neuer.Zu "
                        "Backup|KW-Rezepte/Backstube/Planung/|KW-Rezepte/Backstube/Planung/",
                        "0|Vorlage Montag.ini||Neu Anlegen|" + computer() + "/Planung/Vorlage Montag.ini|" +
                            base() + kWorkspace + "Planung/Vorlage Montag.ini",
                        "1|2026-06-08.csv||Neu Anlegen|KW-Rezepte/Backstube/Bestellungen/Marktplatz/|" +
                            computer() + "/Bestellungen/Marktplatz/2026-06-08.csv"}));
    EXPECT_EQ(computerFile("Bestellungen/Marktplatz/2026-06-08.csv"), order);
    EXPECT_EQ(backupFile("Planung/2026-06-08.ini"), newPlan);
    EXPECT_FALSE(onComputerExists("Bestellungen/2026-06-08.csv"));
    EXPECT_FALSE(onComputerExists("Bestellungen/Marktplatz/alt"));
    // Notizen.txt under Planung is never copied in either direction.
    EXPECT_FALSE(onComputerExists("Planung/Notizen.txt"));
    EXPECT_FALSE(onBackupExists("Planung/Notizen.txt"));
    EXPECT_FALSE(onComputerExists("Versionen")) << "a plan is not kept as a version";
    EXPECT_FALSE(onBackupExists("Versionen"));

    // The branch gets the bakehouse's newer plan and its template; its older plan is not kept.
    EXPECT_TRUE(SyncEngine(branch, base()).run().finished);
    EXPECT_EQ(branchFile("Planung/2026-06-08.ini"), newPlan);
    EXPECT_EQ(branchFile("Planung/Vorlage Montag.ini"), newPlan);
    EXPECT_FALSE(dir.exists(QStringLiteral("filiale/") + kWorkspace + "Versionen"));
    // The branch's copy of the plan keeps the bakehouse's write time.
    EXPECT_EQ(QFileInfo(branch + "/Planung/2026-06-08.ini").lastModified().toUTC(), evening);

    // All three in step.
    EXPECT_TRUE(runSync().rows.empty());
    // Neither the bakehouse nor the branch finds anything left to do.
    EXPECT_TRUE(SyncEngine(branch, base()).run().rows.empty());
}
