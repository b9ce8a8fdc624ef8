/*
 * Checks the sensor data backup that copies "prog/Serverdaten" into "<backup folder of the
 * workspace>/Serverdaten". It also checks the folder operations beneath it and the runner that
 * drives it from a worker thread. backupSensorData returns a status text, writes nothing to
 * "prog/Protokol.log" on success, and appends stamped lines ending in a separator when it fails.
 * When it skips a workspace it appends a single stamped line. folderContentOperation deletes or
 * copies the contents of a folder without following links and returns 0, an errno value, or
 * kAborted when its stop callback asks for it. The fixture installs a fixed clock, so both the
 * stamps and the 05:00 gate are predictable, and it writes a workspace file with one workspace.
 * The resulting trees are compared through treeOf.
 */
#include "backup/SensorBackup.h"
#include "platform/Clock.h"
#include "support/TempDir.h"
#include "users/Workspaces.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sensorbackup;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Every file and folder below `folder` as "relative path" or "relative path/" with the file's bytes;
// links show as "-> target".
QStringList treeOf(const QString& folder) {
    QStringList tree;
    // Without QDirIterator::FollowSymlinks the iterator does not descend into linked folders, so a
    // link shows once and what lies behind it is never listed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // The folder is passed without a trailing slash, so every entry starts with "/", such as
        // "/a.dat = a".
        const QString relative = info.filePath().mid(folder.size());
        // Checked before isDir, because isDir follows the link and would list a linked folder as a
        // plain folder.
        if (info.isSymLink())
            tree.append(relative + " -> " + info.symLinkTarget());
        else if (info.isDir())
            tree.append(relative + '/');
        else {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            tree.append(relative + " = " + QString::fromUtf8(file.readAll()));
        }
    }
    // Sorted so that the order of the directory listing cannot make two equal trees compare
    // unequal.
    tree.sort();
    return tree;
}
} // namespace

// A program folder "prog/" with the workspace "Backstube" whose backup folder is "sicherung/", the
// sensor data in "prog/Serverdaten", and the clock at 07.03.2024 05:04.
class SensorBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before anything can read the time; TearDown removes it again, because the
        // clock is a member that dies with the fixture.
        Clock::install(&clock);
        QDir().mkpath(program());
        QDir().mkpath(backupFolder());
        setBackupFolder(backupFolder());
    }
    void TearDown() override {
        Clock::install(nullptr);
        // Read-only folders of a test must not keep the temporary folder.
        std::filesystem::permissions(dir.path().toStdString(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }

    QString program() const { return dir.file("prog/"); }
    QString backupFolder() const { return dir.file("sicherung/"); }
    QString source() const { return program() + "Serverdaten"; }
    QString target() const { return backupFolder() + "Serverdaten"; }
    // The clock's 05:04:31 with the seconds dropped, followed by the blank that every log line
    // carries after its stamp.
    QString stamp() const { return s("07.03.2024 05:04 "); }

    void setBackupFolder(const QString& folder) {
        // The third field is the backup folder. A fatal assertion in this helper returns only from
        // the helper, so callers in SetUp go on after a failure.
        ASSERT_TRUE(users::writeWorkspaceFile(program(), {gruppe{"Backstube", {}, folder}}));
    }
    // Two files and one subfolder holding a file, which treeOf lists as 4 entries.
    void sensorData() {
        dir.write("prog/Serverdaten/Kühlraum 1.dat", "07.03.2024#05:00###login#Thermometer#Kühlraum 1#4.5\n");
        dir.write("prog/Serverdaten/Ofen.dat", "07.03.2024#05:01###login#Thermometer#Ofen#220\n");
        dir.write("prog/Serverdaten/2023/Ofen.dat", "31.12.2023#23:59###alt\n");
    }
    QString log() const { return QString::fromUtf8(dir.read("prog/Protokol.log")); }
    QString run() { return backupSensorData(program(), "Backstube"); }

    TempDir dir;
    // Set after 05:00, so a run in the default state does not hit the early-morning gate.
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(5, 4, 31))};
};

TEST_F(SensorBackupTest, StampIsDayMonthYearHourMinuteAndABlank) {
    // Seconds are cut, not rounded: 05:04:59 stays 05:04. Day and month are padded to two digits,
    // while the year 987 is not padded.
    EXPECT_EQ(logStamp(QDateTime(QDate(2024, 3, 7), QTime(5, 4, 59))), s("07.03.2024 05:04 "));
    EXPECT_EQ(logStamp(QDateTime(QDate(987, 12, 31), QTime(23, 0))), s("31.12.987 23:00 "));
    EXPECT_EQ(kSeparator, QString(67, u'-'));
    EXPECT_EQ(kCrossMark, QString(QChar(0x274C)) + ' ');
    EXPECT_EQ(kWarningSign, QString(QChar(0x26A0)) + QChar(0xFE0F) + ' ');
    EXPECT_EQ(kCheckMark, QString(QChar(0x2705)) + ' ');
}

TEST_F(SensorBackupTest, MissingSourceIsLoggedAndTouchesNothing) {
    // The returned status says "SensorBackup", while the log line says "Backup" and adds the
    // missing path.
    EXPECT_EQ(run(), s("❌ SensorBackup fehlgeschlagen! Quelle nicht gefunden"));
    EXPECT_EQ(log(), stamp() + s("❌ Backup fehlgeschlagen! Quelle nicht gefunden: ") + source() + '\n' +
                         QString(67, u'-') + '\n');
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(SensorBackupTest, TargetThatCannotBeCreatedIsLoggedWithTheSystemError) {
    sensorData();
    // Only the last part is created: a backup folder that has gone stays gone.
    setBackupFolder(dir.file("abgezogen/Sicherung"));
    EXPECT_EQ(run(), s("❌ Konnte SensorBackup-Ordner nicht erstellen"));
    const QString missingTarget = dir.file("abgezogen/Sicherung/Serverdaten");
    EXPECT_EQ(log(), stamp() + s("❌ Konnte Backup-Ordner nicht erstellen: ") + missingTarget + '\n' +
                         stamp() + s("Fehlercode: ") + QString::number(ENOENT) + '\n' + QString(67, u'-') +
                         '\n');
    EXPECT_FALSE(dir.exists("abgezogen"));
    // The source keeps all 4 entries.
    EXPECT_EQ(treeOf(source()).size(), 4);
}

TEST_F(SensorBackupTest, TargetEndsHoldingExactlyTheSourceAndSuccessIsNotLogged) {
    sensorData();
    // A changed file, a file the source lacks and a nested old folder must all be gone after the
    // run.
    dir.write("sicherung/Serverdaten/Ofen.dat", "alter Stand\n");
    dir.write("sicherung/Serverdaten/Weg.dat", "gelöscht\n");
    dir.write("sicherung/Serverdaten/2022/Alt/Alt.dat", "alt\n");
    // A link in the old backup goes as a link; what it points to stays.
    dir.write("draussen/wichtig.txt", "bleibt");
    ASSERT_TRUE(QFile::link(dir.file("draussen"), target() + "/Verweis"));
    {
        QFile written(dir.file("prog/Serverdaten/Ofen.dat"));
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        // The copy must keep this modification time, as the check on the target's Ofen.dat shows.
        ASSERT_TRUE(written.setFileTime(QDateTime(QDate(2024, 3, 7), QTime(5, 1)),
                                        QFileDevice::FileModificationTime));
    }
    // Not part of the sensor data: a link in the source is left out, never followed.
    ASSERT_TRUE(QFile::link(dir.file("draussen"), source() + "/Verweis"));

    EXPECT_EQ(run(), s("✅ SensorBackup erfolgreich abgeschlossen"));
    QStringList expected = treeOf(source());
    // The source's link is left out of the copy, so it is removed from the expected tree too.
    expected.removeIf([](const QString& entry) { return entry.startsWith("/Verweis"); });
    EXPECT_EQ(treeOf(target()), expected);
    EXPECT_EQ(expected.size(), 4);
    EXPECT_EQ(dir.read("draussen/wichtig.txt"), "bleibt");
    EXPECT_EQ(QFileInfo(target() + "/Ofen.dat").lastModified(), QDateTime(QDate(2024, 3, 7), QTime(5, 1)));
    // A successful run writes nothing, so the log file is never created.
    EXPECT_FALSE(dir.exists("prog/Protokol.log"));

    // An empty source empties the backup too.
    std::filesystem::remove_all(source().toStdString());
    QDir().mkdir(source());
    EXPECT_EQ(run(), s("✅ SensorBackup erfolgreich abgeschlossen"));
    EXPECT_EQ(treeOf(target()), QStringList());
}

// A file where the backup's folder must go: no clearing and no copy can get past it, also as root.
TEST_F(SensorBackupTest, FailedCopyLogsCodeSourceAndTargetAsThePartShows) {
    sensorData();
    // A plain file sits where the target folder must go, so both clearing it and copying into it
    // fail with the same code.
    dir.write("sicherung/Serverdaten", "eine Datei");
    EXPECT_EQ(run(), s("❌ SensorBackup fehlgeschlagen! Fehlercode: 20"));
    const QStringList lines = log().split('\n');
    // Five lines plus the empty string after the final newline.
    ASSERT_EQ(lines.size(), 6) << log().toStdString();
    EXPECT_TRUE(lines[1].startsWith(s("07.03.2024 05:04 ❌ ")));
    EXPECT_EQ(lines, (QStringList{stamp() + s("⚠️ Konnte altes Backup nicht löschen. Fehlercode: 20"),
                                  stamp() + s("❌ Backup fehlgeschlagen! Fehlercode: 20"),
                                  stamp() + s("Quelle: ") + source(), stamp() + s("Ziel: ") + target(),
                                  QString(67, u'-'), QString()}));
    EXPECT_EQ(dir.read("sicherung/Serverdaten"), "eine Datei");
    // The log is appended to, never shortened.
    EXPECT_EQ(run(), s("❌ SensorBackup fehlgeschlagen! Fehlercode: 20"));
    // Each failed run appends 5 lines: 5 + 5 = 10.
    EXPECT_EQ(log().count('\n'), 10);
}

TEST_F(SensorBackupTest, FolderInTheWayInsideTheBackupFailsThatEntryAndCopiesTheRest) {
    sensorData();
    // A link where the subfolder must go is not written through: ELOOP for that entry.
    QDir().mkpath(target());
    dir.write("draussen/wichtig.txt", "bleibt");
    // A first copy into the empty target succeeds, so that the folder "2023" can then be replaced
    // by a link.
    EXPECT_EQ(folderContentOperation(FolderOperation::Copy, source(), target()), 0);
    std::filesystem::remove_all((target() + "/2023").toStdString());
    ASSERT_TRUE(QFile::link(dir.file("draussen"), target() + "/2023"));
    // Only the linked entry fails; the top-level Ofen.dat is still copied, as the last check
    // shows.
    EXPECT_EQ(folderContentOperation(FolderOperation::Copy, source(), target()), ELOOP);
    EXPECT_FALSE(dir.exists("draussen/Ofen.dat"));
    EXPECT_EQ(dir.read("sicherung/Serverdaten/Ofen.dat"), dir.read("prog/Serverdaten/Ofen.dat"));
}

TEST_F(SensorBackupTest, ReadOnlyTargetFailsTheCopy) {
    // Root ignores the folder's write bits, so the denial cannot be produced for root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the test above fails a copy for root too";
    sensorData();
    QDir().mkpath(target());
    // The target can be read but not written, so copying into it fails with EACCES.
    ASSERT_EQ(::chmod(target().toUtf8().constData(), 0555), 0);
    EXPECT_EQ(run(), s("❌ SensorBackup fehlgeschlagen! Fehlercode: ") + QString::number(EACCES));
    EXPECT_TRUE(log().contains(s("❌ Backup fehlgeschlagen! Fehlercode: ") + QString::number(EACCES) + '\n'));
    ::chmod(target().toUtf8().constData(), 0755);
}

TEST_F(SensorBackupTest, CopyStoppedHalfWayIsLoggedAndTheNextRunStartsFromACleanTarget) {
    sensorData();
    dir.write("sicherung/Serverdaten/Weg.dat", "gelöscht\n");
    int entries = 0;
    // Stopped after the first entry of the copy, as when the program ends during a backup.
    const QString status = backupSensorData(program(), "Backstube", [&] {
        const bool copying = !QFileInfo::exists(target() + "/Weg.dat");
        return copying && ++entries > 1;
    });
    // The stop shows as code -2 in both the status and the log, with the source and target lines
    // as in other copy failures.
    EXPECT_EQ(status, s("❌ SensorBackup fehlgeschlagen! Fehlercode: -2"));
    EXPECT_EQ(log(), stamp() + s("❌ Backup fehlgeschlagen! Fehlercode: -2\n") + stamp() + s("Quelle: ") +
                         source() + '\n' + stamp() + s("Ziel: ") + target() + '\n' + QString(67, u'-') +
                         '\n');
    EXPECT_EQ(treeOf(target()).size(), 1) << treeOf(target()).join(" | ").toStdString();

    clock.set(QDateTime(QDate(2024, 3, 7), QTime(10, 4)));
    EXPECT_EQ(run(), s("✅ SensorBackup erfolgreich abgeschlossen"));
    // The next run clears the half-done target first, so the result equals the source exactly.
    EXPECT_EQ(treeOf(target()), treeOf(source()));
}

TEST_F(SensorBackupTest, NothingHappensBefore0500) {
    sensorData();
    clock.set(QDateTime(QDate(2024, 3, 7), QTime(4, 59, 59)));
    // Before 05:00 the run returns an empty status, writes no log and creates no target.
    EXPECT_EQ(run(), QString());
    EXPECT_FALSE(dir.exists("prog/Protokol.log"));
    EXPECT_FALSE(QFileInfo::exists(target()));
    clock.set(QDateTime(QDate(2024, 3, 7), QTime(5, 0)));
    EXPECT_EQ(run(), s("✅ SensorBackup erfolgreich abgeschlossen"));
}

TEST_F(SensorBackupTest, WorkspaceWithoutBackupFolderIsSkippedWithOneLogLine) {
    sensorData();
    setBackupFolder(QString());
    // Run from the program folder, where the bare name "Serverdaten" is the source itself.
    const QString previous = QDir::currentPath();
    // The working directory changes before the run, so that an empty backup folder joined to
    // "Serverdaten" would point at the source itself.
    QDir::setCurrent(program());
    const QStringList before = treeOf(source());
    EXPECT_EQ(run(), QString());
    // A workspace missing from gruppe.ini is skipped the same way as one with an empty backup
    // folder.
    EXPECT_EQ(backupSensorData(program(), "Konditorei"), QString()) << "a workspace gruppe.ini does not know";
    QDir::setCurrent(previous);
    // A skip is a single line and has no separator after it, unlike a failure.
    EXPECT_EQ(log(),
              stamp() +
                  s("⚠️ Backup übersprungen! Kein Backup-Ordner für den Arbeitsbereich: Backstube\n") +
                  stamp() +
                  s("⚠️ Backup übersprungen! Kein Backup-Ordner für den Arbeitsbereich: Konditorei\n"));
    EXPECT_EQ(treeOf(source()), before);
}

TEST_F(SensorBackupTest, BackupFolderThatHoldsOrIsTheSourceIsNeverCleared) {
    sensorData();
    const QStringList before = treeOf(source());
    // The target equals the source, lies inside it, or lies two levels inside it; each case is
    // refused before anything is cleared.
    for (const QString& folder : {program(), source() + "/", source() + "/2023/"}) {
        SCOPED_TRACE(folder.toStdString());
        setBackupFolder(folder);
        EXPECT_EQ(run(), s("❌ SensorBackup fehlgeschlagen! Ziel und Quelle überschneiden sich"));
        EXPECT_TRUE(log().endsWith(stamp() +
                                   s("❌ Backup fehlgeschlagen! Ziel und Quelle überschneiden sich: ") +
                                   folder + "Serverdaten\n" + QString(67, u'-') + '\n'));
        EXPECT_EQ(treeOf(source()), before);
    }
    // Also when the backup folder reaches the program folder through a link, or the target is a link
    // to a folder that holds the source.
    ASSERT_TRUE(QFile::link(program(), dir.file("verweis")));
    QDir().mkpath(dir.file("sicherung2"));
    ASSERT_TRUE(QFile::link(dir.path(), dir.file("sicherung2/Serverdaten")));
    for (const QString& folder : {dir.file("verweis"), dir.file("sicherung2")}) {
        SCOPED_TRACE(folder.toStdString());
        setBackupFolder(folder);
        EXPECT_EQ(run(), s("❌ SensorBackup fehlgeschlagen! Ziel und Quelle überschneiden sich"));
        EXPECT_EQ(treeOf(source()), before);
    }
}

TEST_F(SensorBackupTest, DeleteRemovesEverythingInsideButNeverFollowsALink) {
    dir.write("ziel/a.dat", "a");
    dir.write("ziel/tief/b/c.dat", "c");
    dir.write("draussen/wichtig.txt", "bleibt");
    dir.write("draussen/tief/x.txt", "bleibt");
    ASSERT_TRUE(QFile::link(dir.file("draussen"), dir.file("ziel/tief/Verweis")));
    // A link to a folder and a link to a file: deleting removes the links, and their targets stay.
    ASSERT_TRUE(QFile::link(dir.file("draussen/wichtig.txt"), dir.file("ziel/Datei-Verweis")));
    EXPECT_EQ(folderContentOperation(FolderOperation::Delete, dir.file("ziel")), 0);
    // Only the contents go; the folder itself stays.
    EXPECT_TRUE(QFileInfo(dir.file("ziel")).isDir());
    EXPECT_EQ(treeOf(dir.file("ziel")), QStringList());
    // The outside tree keeps wichtig.txt, tief/ and tief/x.txt.
    EXPECT_EQ(treeOf(dir.file("draussen")).size(), 3);

    // The folder itself as a link: refused, nothing behind it goes.
    ASSERT_TRUE(QFile::link(dir.file("draussen"), dir.file("verweis")));
    EXPECT_EQ(folderContentOperation(FolderOperation::Delete, dir.file("verweis")), ELOOP);
    // With a trailing slash the system would resolve through the link, yet the call is still
    // refused.
    EXPECT_EQ(folderContentOperation(FolderOperation::Delete, dir.file("verweis/")), ELOOP);
    EXPECT_EQ(folderContentOperation(FolderOperation::Copy, dir.file("ziel"), dir.file("verweis")), ELOOP);
    EXPECT_EQ(treeOf(dir.file("draussen")).size(), 3);
    // A missing folder gives ENOENT, and a file in place of a folder gives ENOTDIR.
    EXPECT_EQ(folderContentOperation(FolderOperation::Delete, dir.file("fehlt")), ENOENT);
    EXPECT_EQ(folderContentOperation(FolderOperation::Delete, dir.file("draussen/wichtig.txt")), ENOTDIR);
}

TEST_F(SensorBackupTest, CopyIntoItselfIsRefusedAndAStopBetweenEntriesGivesMinusTwo) {
    dir.write("quelle/a.dat", "a");
    QDir().mkpath(dir.file("quelle/unter"));
    // A copy into its own subfolder would keep finding what it has just written, so the call is
    // refused with EINVAL.
    EXPECT_EQ(folderContentOperation(FolderOperation::Copy, dir.file("quelle"), dir.file("quelle/unter")),
              EINVAL);
    EXPECT_EQ(folderContentOperation(FolderOperation::Copy, dir.file("quelle"), dir.file("quelle/")), EINVAL);
    // Refused before any copying, so "unter" stays empty.
    EXPECT_EQ(treeOf(dir.file("quelle")), (QStringList{"/a.dat = a", "/unter/"}));
    QDir().mkpath(dir.file("ziel"));
    // A stop asked for at the first check copies nothing.
    EXPECT_EQ(folderContentOperation(FolderOperation::Copy, dir.file("quelle"), dir.file("ziel"),
                                     [] { return true; }),
              kAborted);
    EXPECT_EQ(treeOf(dir.file("ziel")), QStringList());
    // A missing target is not created; the call fails with ENOENT.
    EXPECT_EQ(folderContentOperation(FolderOperation::Copy, dir.file("quelle"), dir.file("fehlt")), ENOENT);
}

TEST_F(SensorBackupTest, RunnerWorksOnAnotherThreadAndReportsBySignal) {
    sensorData();
    SensorBackupRunner runner;
    QThread* emittedOn = nullptr;
    QString status;
    QEventLoop loop;
    // A direct connection runs this in the emitting thread, which records the thread that emitted
    // finished.
    QObject::connect(
        &runner, &SensorBackupRunner::finished, &runner,
        [&](const QString&) { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
    // A queued connection hands the status to the thread that runs the loop, where the loop can be
    // quit.
    QObject::connect(
        &runner, &SensorBackupRunner::finished, &loop,
        [&](const QString& text) {
            status = text;
            loop.quit();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(runner.start(program(), "Backstube"));
    // After 10 seconds the loop quits anyway, so a runner that never finishes fails the checks
    // instead of hanging the test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(status, s("✅ SensorBackup erfolgreich abgeschlossen"));
    EXPECT_NE(emittedOn, nullptr);
    // The signal must come from a thread other than the main thread.
    EXPECT_NE(emittedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(treeOf(target()), treeOf(source()));
}
