/*
 * Checks registration of the recipe file type on a freedesktop system. registerFileType() writes a
 * desktop entry and a MIME package under XDG_DATA_HOME, here a temporary folder, and asks for
 * database refreshes through a starter that records each process. It returns true only when it
 * wrote something, so an unchanged program path leaves the files and the refreshes alone. The
 * second test runs the real system tools to validate the entry and to open a file through
 * xdg-open.
 */
#include "platform/FileAssociation.h"
#include "support/RecordingStarter.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

class FileAssociation : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir, and members are built in declaration order, so the folder exists when
    // XDG_DATA_HOME is pointed at it.
    ScopedEnv dataHome{"XDG_DATA_HOME", dir.path()};
    RecordingStarter starter;
};
} // namespace

// Written once, left alone while nothing changed, written again when the program moved.
TEST_F(FileAssociation, WrittenWhenChanged) {
    // The blanks, quotes and percent sign force quoting in Exec. In the entry the whole path is
    // quoted, each quote appears as two backslashes and a quote, and % is doubled.
    const QString executable = s("/opt/Bäckerei \"Süd\" 100%/mehlora");
    ASSERT_TRUE(fileassociation::registerFileType(executable));
    EXPECT_EQ(fileassociation::desktopEntryPath(), dir.file(QStringLiteral("applications/mehlora.desktop")));
    const QByteArray entry = dir.read(QStringLiteral("applications/mehlora.desktop"));
    EXPECT_TRUE(entry.contains(s("Exec=\"/opt/Bäckerei \\\\\"Süd\\\\\" 100%%/mehlora\" %f\n").toUtf8()))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=application/x-mehlora-rezept;\n"));
    const QByteArray mime = dir.read(QStringLiteral("mime/packages/mehlora.xml"));
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-mehlora-rezept\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.mlr\"/>"));
    const qsizetype refreshed = starter.started.size();
    // Each refresh tool found on PATH is started once; the bools add as 0 or 1, so the expected
    // count is 0, 1 or 2.
    EXPECT_EQ(refreshed,
              !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty() +
                  !QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty());

    const QDateTime written = QFileInfo(fileassociation::desktopEntryPath()).lastModified();
    // Registering the same path again returns false, leaves the file time unchanged and starts no
    // refresh.
    EXPECT_FALSE(fileassociation::registerFileType(executable));
    EXPECT_EQ(QFileInfo(fileassociation::desktopEntryPath()).lastModified(), written);
    EXPECT_EQ(starter.started.size(), refreshed);

    // A plain path needs no quotes and also gets a Path line with its folder. The MIME package
    // does not depend on the path, so it stays the same byte for byte.
    EXPECT_TRUE(fileassociation::registerFileType(QStringLiteral("/srv/mehlora/mehlora")));
    EXPECT_TRUE(dir.read(QStringLiteral("applications/mehlora.desktop"))
                    .contains("Exec=/srv/mehlora/mehlora %f\nPath=/srv/mehlora/\n"));
    EXPECT_EQ(dir.read(QStringLiteral("mime/packages/mehlora.xml")), mime);
}

// The entry as written passes desktop-file-validate, also where the path needs quotes, and opens a
// file through xdg-open on a bare window manager (no desktop environment detected). xdg-open's own
// generic branch cannot run a quoted program at all, so only the plain path is opened.
TEST_F(FileAssociation, XdgOpenRunsTheEntryWithoutADesktopEnvironment) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (xdgOpen.isEmpty() || validate.isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "xdg-utils, desktop-file-utils or shared-mime-info is not installed";
    // One folder needs no quoting and the other does. Both entries are validated, but only the
    // plain one is opened.
    for (const QString& folder : {s("bin"), s("Bäckerei Süd")}) {
        const QString program = dir.file(folder + s("/mehlora"));
        // The script writes its first argument to the file named opened, which shows what xdg-open
        // passed on.
        dir.write(folder + s("/mehlora"), QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n")
                                               .arg(dir.file(QStringLiteral("opened")))
                                               .toUtf8());
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(dir.file(QStringLiteral("opened")));
        // Removed so that registration writes afresh and returns true for each folder.
        QFile::remove(fileassociation::desktopEntryPath());
        ASSERT_TRUE(fileassociation::registerFileType(program));
        // The refresh the program starts in the background, here waited for.
        QProcess::execute(QStringLiteral("update-mime-database"), {dir.file(QStringLiteral("mime"))});
        QProcess::execute(QStringLiteral("update-desktop-database"), {dir.file(QStringLiteral("applications"))});

        QProcess check;
        check.start(validate, {fileassociation::desktopEntryPath()});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();

        if (folder != s("bin"))
            continue;
        // Makes the entry the default application for the recipe type in the temporary config
        // folder.
        dir.write(QStringLiteral("config/mimeapps.list"),
                  "[Default Applications]\napplication/x-mehlora-rezept=mehlora.desktop\n");
        const QString recipe = dir.file(s("Brot vom Kollegen.mlr"));
        dir.write(s("Brot vom Kollegen.mlr"), "Rezept\n");
        QProcess open;
        // A new environment holding only these variables keeps the user's session settings away
        // from xdg-open; a display is set, but no desktop is named.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
        open.setProcessEnvironment(environment);
        open.start(xdgOpen, {recipe});
        ASSERT_TRUE(open.waitForFinished(30000));
        EXPECT_EQ(open.exitCode(), 0) << folder.toStdString() << open.readAllStandardError().toStdString();
        // xdg-open may return before the program has written; wait for the file up to 100 × 50 ms
        // = 5 s.
        for (int i = 0; i < 100 && !QFileInfo::exists(dir.file(QStringLiteral("opened"))); ++i)
            QThread::msleep(50);
        EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("opened"))), recipe) << folder.toStdString();
    }
}
