/*
 * Tests the SynWin synchronisation dialog over the trees of SyncFixture, and the main window's
 * /BACKUP command that opens it. The window tests check the title, the column headers, the 500 ms
 * start timer, and that OK stays disabled and a close request is held back while the run goes on.
 * They also check the row texts and icons after the run, the immediate close without a backup
 * place, the all-in-step message with a full bar, and the fit on the available screen area. The
 * last test types the command into the real main window and closes the modal dialog from a
 * retrying timer.
 */
#include "SyncFixture.h"

#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "backup/SynWin.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

TEST_F(SyncFixture, WindowListsEveryActionWithItsIconAndEnablesOkAfterTheRun) {
    onComputer("Brot.mlr", recipe("2026.11.03 05:00:00"));
    onBackup("Brot.mlr", recipe("2026.11.02 04:20:11"));
    onBackup("Zopf.mlr", recipe("2026.11.02 04:20:11"));

    // The title joins the computer side and the backup base plus "KW-Rezepte" with " zu ". Before
    // the run the status line reads "Statisch".
    SynWin window(computer(), base());
    EXPECT_EQ(window.windowTitle(), computer() + " zu " + base() + "KW-Rezepte");
    EXPECT_EQ(window.statusLine()->text(), "Statisch");
    QStringList headers;
    for (int column = 0; column < window.list()->columnCount(); ++column)
        headers.append(window.list()->headerItem()->text(column));
    EXPECT_EQ(headers, (QStringList{"Rezept", "Zeit", "Status", "Pfad-Orginal", "Pfad-Backup"}));

    bool okDisabledWhileRunning = false;
    bool closedDuringRun = false;
    // A zero-delay timer runs only once exec's event loop is going. It stops the start timer so
    // that it cannot fire again, then fires its timeout directly, which runs the synchronisation
    // on the spot. The inner single-shot is queued first, so it only runs if the run processes
    // events while it works; that is where it sees the dialog busy and tries to close it.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_EQ(window.startTimer()->interval(), 500);
        EXPECT_TRUE(window.startTimer()->isActive());
        EXPECT_FALSE(window.okButton()->isEnabled());
        window.startTimer()->stop();
        // A close request during the run waits for its end.
        QTimer::singleShot(0, &window, [&] {
            okDisabledWhileRunning = window.running() && !window.okButton()->isEnabled();
            window.reject();
            closedDuringRun = !window.isVisible();
        });
        QMetaObject::invokeMethod(window.startTimer(), "timeout", Qt::DirectConnection);
    });
    // exec returns only after the close request held back during the run has taken effect, once
    // the run has ended.
    window.exec();

    EXPECT_TRUE(okDisabledWhileRunning);
    EXPECT_FALSE(closedDuringRun);
    EXPECT_EQ(window.statusLine()->text(), "Fertig");
    EXPECT_TRUE(window.okButton()->isEnabled());
    ASSERT_EQ(window.list()->topLevelItemCount(), 2);
    // Brot is newer on the computer, so it goes to the backup. Zopf exists only on the backup and
    // is created on the computer, which gives the ToComputer icon.
    EXPECT_EQ(window.list()->topLevelItem(0)->text(2), "Rechner neuer.Zu Backup");
    EXPECT_EQ(window.list()->topLevelItem(1)->text(2), "Neu Anlegen");
    // Icons are compared as rendered 32-pixel images, because QIcon offers no equality.
    EXPECT_EQ(window.list()->topLevelItem(0)->icon(0).pixmap(32).toImage(),
              SynWin::rowIcon(SyncIcon::ToBackup).pixmap(32).toImage());
    EXPECT_EQ(window.list()->topLevelItem(1)->icon(0).pixmap(32).toImage(),
              SynWin::rowIcon(SyncIcon::ToComputer).pixmap(32).toImage());
    EXPECT_EQ(computerFile("Zopf.mlr"), recipe("2026.11.02 04:20:11"));
}

TEST_F(SyncFixture, WindowWithoutBackupPlaceClosesAtOnce) {
    onComputer("Brot.mlr", recipe("2026.11.03 05:00:00"));
    // With an empty backup base, exec returns Accepted at once. The start timer never runs and no
    // stick folder is created.
    SynWin window(computer(), QString());
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_FALSE(window.startTimer()->isActive());
    EXPECT_FALSE(dir.exists(scope + "stick"));
}

TEST_F(SyncFixture, WindowSaysWhenAllIsInStepAndFillsTheBar) {
    // One pass uses matching files and one uses empty trees; each pass gets its own folders
    // through scope. Both passes must give no rows and the in-step message.
    for (const bool withFiles : {true, false}) {
        SCOPED_TRACE(withFiles);
        scope = withFiles ? "files/" : "empty/";
        QDir().mkpath(computer());
        QDir().mkpath(base());
        if (withFiles) {
            onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
            onBackup("Brot.mlr", recipe("2026.11.02 04:20:11"));
        }
        SynWin window(computer(), base());
        QMetaObject::invokeMethod(window.startTimer(), "timeout", Qt::DirectConnection);
        EXPECT_EQ(window.list()->topLevelItemCount(), 0);
        EXPECT_EQ(window.statusLine()->text(), "Fertig – alles ist auf dem gleichen Stand");
        // A progress bar whose minimum equals its maximum shows Qt's busy indicator, so a real
        // range is required before the bar can be called full.
        EXPECT_LT(window.progressBar()->minimum(), window.progressBar()->maximum()) << "not a busy bar";
        EXPECT_EQ(window.progressBar()->value(), window.progressBar()->maximum());
    }
}

// Runs on the default offscreen screen and, as its own test entries, on 1024 × 768 and 1920 × 1080.
TEST_F(SyncFixture, WindowFitsTheAvailableScreenArea) {
    onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
    onBackup("Zopf.mlr", recipe("2026.11.02 04:20:11"));
    SynWin window(computer(), base());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The run is started only after the window is exposed, and the window is shown again
    // afterwards, so the check applies to the layout with the list filled.
    QMetaObject::invokeMethod(window.startTimer(), "timeout", Qt::DirectConnection);
    window.show();
    QCoreApplication::processEvents();

    const QRect area = window.screen()->availableGeometry();
    SCOPED_TRACE(QString("%1 x %2").arg(area.width()).arg(area.height()).toStdString());
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_GE(window.width(), area.width() / 2) << "the list gets room on a large screen";
    EXPECT_GE(window.height(), area.height() / 2);
    // Checks every visible child as well as the frame: each one, mapped to global coordinates,
    // must lie inside the available area.
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisible())
            continue;
        const QRect shown(child->mapToGlobal(QPoint(0, 0)), child->size());
        EXPECT_TRUE(area.contains(shown)) << child->metaObject()->className();
    }
    EXPECT_EQ(window.list()->topLevelItemCount(), 2);
}

TEST(SynWinIcons, FourDistinctPicturesDrawn) {
    QList<QImage> images;
    for (SyncIcon icon : {SyncIcon::ToBackup, SyncIcon::ToComputer, SyncIcon::Deleted, SyncIcon::Failed}) {
        // Each icon must be non-null, painted in its centre pixel and different from the icons
        // checked before it.
        const QImage image = SynWin::rowIcon(icon).pixmap(32).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(qAlpha(image.pixel(16, 16)), 0) << "the middle is painted";
        EXPECT_FALSE(images.contains(image));
        images.append(image);
    }
}

TEST_F(SyncFixture, BackupCommandInTheMainWindowSynchronisesTheWorkspace) {
    const QString program = dir.file(scope + "prog/");
    onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
    const QString previous = QDir::currentPath();
    // The working directory and the program folder both point at the test's prog folder. Prefs.ini
    // selects Backstube, and gruppe.ini gives that workspace the backup base as its backup path.
    ASSERT_TRUE(QDir::setCurrent(program));
    paths::setProgramFolder(program);
    onBackup("Zopf.mlr", recipe("2026.11.02 04:20:11"));
    dir.write(scope + "prog/Prefs.ini", "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
    dir.write(scope + "prog/gruppe.ini", ("Gruppe#Backstube\r\nBackuppfad#" + base() + "\r\n").toUtf8());

    CMehloraDlg window(mainWindowHooks());
    window.initialise();
    window.timerFired(CMehloraDlg::kSplashTimer);
    // Zopf exists only on the backup, so the chooser must not offer it before the synchronisation.
    ASSERT_FALSE(window.chooser()->findText("Zopf") >= 0);

    int rowsShown = -1;
    // The synchronisation window is modal: read it and close it once its run is over.
    std::function<void()> closeWhenDone = [&] {
        auto* sync = qobject_cast<SynWin*>(QApplication::activeModalWidget());
        if (!sync || !sync->okButton()->isEnabled()) {
            QTimer::singleShot(20, closeWhenDone);
            return;
        }
        rowsShown = sync->list()->topLevelItemCount();
        sync->accept();
    };
    QTimer::singleShot(0, closeWhenDone);
    QApplication::setActiveWindow(&window);
    window.chooser()->lineEdit()->setFocus();
    // The command is given by typing /BACKUP as the chooser's edit text and then moving the focus
    // to the amount field. The modal dialog runs and closes before processEvents returns, which is
    // why the checks can follow straight after.
    window.chooser()->setEditText("/BACKUP");
    window.amountEdit()->setFocus();
    QCoreApplication::processEvents();

    EXPECT_EQ(rowsShown, 2);
    EXPECT_EQ(backupFile("Brot.mlr"), recipe("2026.11.02 04:20:11"));
    // After the synchronisation Zopf has arrived on the computer, and the chooser lists it because
    // the window reads the workspace again.
    EXPECT_GE(window.chooser()->findText("Zopf"), 0) << "the window reads the workspace again";
    // Puts back the global program folder and working directory, so later tests start from the
    // defaults.
    paths::setProgramFolder(QString());
    QDir::setCurrent(previous);
}
