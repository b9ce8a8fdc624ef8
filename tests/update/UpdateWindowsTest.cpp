// The update at start as the main window runs it: the check, the dialog driven on the offscreen
// platform, the signed download from a real HTTP host on 127.0.0.1 and the start of the updater.
#include "update/UpdateWindows.h"
#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "settings/SSaveIni.h"
#include "support/ProgramFolderScope.h"
#include "support/RecordingStarter.h"
#include "support/ScriptedPrompter.h"
#include "update/UpdatePeer.h"
#include "update/UpdateStart.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace update;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Presses a button of the update dialog once it is shown and keeps what the dialog showed.
class DialogDriver {
public:
    // offerUpdate runs the dialog modally and blocks the test. A timer firing every 10 ms inside
    // that modal loop finds the dialog and acts on it.
    explicit DialogDriver(bool yes) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, yes] {
            // Any other modal widget is ignored, and polling continues until the update dialog
            // appears.
            auto* dialog = qobject_cast<UpdateWindows*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopping first ensures the button is clicked only once, even though the timer would
            // keep firing during the download.
            m_timer.stop();
            shown = true;
            announcement = dialog->logText();
            QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged,
                             [this](int value) { progress.append(value); });
            // The counter and the log are read when the dialog finishes, before it can be
            // destroyed.
            QObject::connect(dialog, &QDialog::finished, [this, dialog] {
                counter = dialog->counter()->text();
                log = dialog->logText();
            });
            QTest::mouseClick(yes ? dialog->yesButton() : dialog->noButton(), Qt::LeftButton);
        });
        m_timer.start();
    }
    bool shown = false;
    QString announcement;
    QList<int> progress;
    QString counter;
    QString log;

private:
    QTimer m_timer;
};

// A shell script that writes gestartet.txt beside itself, which proves that the downloaded updater
// really ran.
const QByteArray kUpdater = "#!/bin/sh\necho gestartet > \"$(dirname \"$0\")/gestartet.txt\"\n";
} // namespace

class UpdateAtStart : public WithUpdatePeer {
protected:
    void SetUp() override {
        WithUpdatePeer::SetUp();
        peer->configure(folder.path());
        peer->serve(s("/version.txt"), "Version: 99.0.0.0\nBrot schneller\nNeue Waage\n");
    }
    TempDir folder;
    ScriptedPrompter prompter;
    UpdateStart start;
};

TEST_F(UpdateAtStart, AcceptedUpdateStartsTheVerifiedUpdater) {
    // 3145728 bytes is exactly 3072 kB, so the final counter reads 100 %.
    const QByteArray program(3145728, 'P');
    peer->serveSigned(s("/Updater.exe"), kUpdater);
    peer->serveSigned(s("/Mehlora.exe"), program);
    prompter.dialog(std::nullopt);
    DialogDriver driver(true);
    // The real starter: the updater is a script that leaves a mark when it runs.
    EXPECT_TRUE(start.offerUpdate(folder.path()));
    // The updater runs as its own process, so the test waits up to 10 s for its mark.
    EXPECT_TRUE(QTest::qWaitFor([&] { return folder.exists(s("gestartet.txt")); }, 10000));
    EXPECT_TRUE(QFileInfo(folder.file(s("Updater.exe"))).isExecutable());
    EXPECT_EQ(folder.read(s("Mehloranew.exe")), program);

    // version.txt here ends with "\n", which leaves an empty last line. That empty line adds a
    // third CRLF before the question.
    EXPECT_EQ(driver.announcement, s("Neue Version gefunden\r\n\r\nVersion: 99.0.0.0\r\nBrot schneller\r\n"
                                     "Neue Waage\r\n\r\n\r\nWillst du sie installieren?"));
    EXPECT_EQ(driver.counter, s("100 % (3072 / 3072 kBytes)"));
    EXPECT_TRUE(driver.log.endsWith(s("Download abgeschlossen.\r\nAlle Downloads abgeschlossen.")));
    // The log is capped at 12 lines by withLogLine, which is 11 CRLF.
    EXPECT_EQ(driver.log.count(s("\r\n")), 11);
    // The bar moved through the download and stood full at the end.
    EXPECT_TRUE(
        std::any_of(driver.progress.begin(), driver.progress.end(), [](int v) { return v > 0 && v < 100; }));
    EXPECT_EQ(driver.progress.last(), 100);
    // A successful update shows no message text.
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// The first case overwrites the program after signing, so its .sig no longer matches. The second
// case serves no updater; the message then points to the program already saved as Mehloranew.exe.
TEST_F(UpdateAtStart, RefusedDownloadsStartNothing) {
    const QString partial =
        s("konnte die Updatehilfe nicht herunterladen\r\ndas neue Rezeptprogramm liegt aber unter\r\n") +
        folder.path() + s("Mehloranew.exe");
    const struct {
        const char* name;
        bool tampered;
        bool updaterServed;
        QString message;
    } cases[] = {
        {"tampered program", true, true, kBadSignature},
        {"updater missing", false, false, partial},
    };
    for (const auto& c : cases) {
        // The host is emptied for each case, so files served for one case cannot leak into the
        // next.
        peer->clear();
        peer->serve(s("/version.txt"), "Version: 99.0.0.0\n");
        if (c.updaterServed)
            peer->serveSigned(s("/Updater.exe"), kUpdater);
        peer->serveSigned(s("/Mehlora.exe"), QByteArray(5000, 'P'));
        if (c.tampered)
            peer->serve(s("/Mehlora.exe"), QByteArray(5000, 'X'));
        RecordingStarter starter;
        prompter.clear();
        prompter.dialog(std::nullopt);
        DialogDriver driver(true);
        EXPECT_FALSE(start.offerUpdate(folder.path())) << c.name;
        EXPECT_TRUE(starter.started.isEmpty()) << c.name;
        EXPECT_EQ(prompter.texts(), QStringList{c.message}) << c.name;
        // A refused download leaves no Updater.exe in the program folder.
        EXPECT_FALSE(folder.exists(s("Updater.exe"))) << c.name;
    }
}

// Nein closes the dialog before any file is fetched.
TEST_F(UpdateAtStart, NeinDownloadsNothing) {
    peer->serveSigned(s("/Updater.exe"), kUpdater);
    peer->serveSigned(s("/Mehlora.exe"), QByteArray(5000, 'P'));
    RecordingStarter starter;
    prompter.dialog(std::nullopt);
    DialogDriver driver(false);
    EXPECT_FALSE(start.offerUpdate(folder.path()));
    EXPECT_TRUE(driver.shown);
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_FALSE(folder.exists(s("Updater.exe")));
    EXPECT_FALSE(folder.exists(s("Mehloranew.exe")));
}

// With an empty key, the dialog is never shown and kNoKey is the only text shown.
TEST_F(UpdateAtStart, WithoutKeyNothingIsOfferedAndTheReasonIsShown) {
    UpdatePeer::configure(folder.path(), peer->address(), QString());
    EXPECT_FALSE(start.offerUpdate(folder.path()));
    EXPECT_EQ(prompter.texts(), QStringList{kNoKey});
    for (const auto& shown : prompter.shown())
        EXPECT_NE(shown.kind, s("dialog"));
    // Nor is it when the offered version is not newer: then nothing at all is shown.
    prompter.clear();
    // Even with the key still empty, a version that is not newer shows nothing. So the key message
    // appears only once a newer version is found.
    peer->serve(s("/version.txt"), "Version: 0.0.0.1\n");
    EXPECT_FALSE(start.offerUpdate(folder.path()));
    EXPECT_TRUE(prompter.shown().empty());
}

// A port with no listener: run returns Rejected without ever showing the window.
TEST_F(UpdateAtStart, DialogWithoutConnectionIsNotShown) {
    UpdateWindows dialog(UpdateHost{s("http://127.0.0.1:%1").arg(closedPort()), peer->publicKey},
                         folder.path());
    EXPECT_EQ(dialog.run(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(UpdateAtStart, DialogShowsItsControlsAndWaitsForTheDownload) {
    peer->serveSigned(s("/Updater.exe"), kUpdater);
    peer->serveSigned(s("/Mehlora.exe"), QByteArray(5000, 'P'));
    UpdateWindows dialog(UpdateHost{peer->address(), peer->publicKey}, folder.path());
    // A 300 ms pause before closing keeps the wait short.
    dialog.setClosingPause(std::chrono::milliseconds(300));
    dialog.announce(s("Version: 99.0.0.0\n"));
    dialog.show();
    EXPECT_EQ(dialog.yesButton()->text(), s("JA"));
    EXPECT_EQ(dialog.noButton()->text(), s("Nein"));
    EXPECT_TRUE(dialog.yesButton()->isDefault());
    EXPECT_FALSE(dialog.logBox()->isEnabled());
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    QTest::mouseClick(dialog.yesButton(), Qt::LeftButton);
    // Once the download starts, Nein is disabled and Escape is ignored until the files are in.
    EXPECT_FALSE(dialog.noButton()->isEnabled());
    // Escape while the files arrive does not close the window.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.downloaded());
    EXPECT_TRUE(dialog.outcome().updaterReady());
}

// The real main window with the program's own hooks: a verified update ends it, a refused one
// leaves it running with the firmware list of the host loaded.
TEST_F(UpdateAtStart, MainWindowEndsOnlyForAVerifiedUpdater) {
    // The preferences and the host's UpdateController.ini start with a UTF-8 byte order mark.
    folder.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
    peer->serve(s("/UpdateController.ini"), "\xEF\xBB\xBF[Thermometer]\nVersion:=\"1.2\";\n");
    const ProgramFolderScope scope(folder.path());
    // The tampered run comes first. Its updater is replaced after signing, so it fails
    // verification, and the window must stay open with the firmware list loaded.
    for (const bool tampered : {true, false}) {
        peer->serveSigned(s("/Updater.exe"), kUpdater);
        peer->serveSigned(s("/Mehlora.exe"), QByteArray(5000, 'P'));
        if (tampered)
            peer->serve(s("/Updater.exe"), kUpdater + "rm -rf \"$HOME\"\n");
        RecordingStarter starter;
        prompter.clear();
        prompter.dialog(std::nullopt);
        DialogDriver driver(true);
        // initialise runs the update check with the program's own hooks. ended() shows whether the
        // window closed for the updater.
        CMehloraDlg window(mainWindowHooks());
        window.initialise();
        EXPECT_EQ(window.ended(), !tampered) << tampered;
        EXPECT_EQ(starter.started, tampered ? QStringList() : QStringList{folder.file(s("Updater.exe "))})
            << tampered;
        if (tampered) {
            QString version;
            // The firmware list comes from the host's UpdateController.ini, whose Thermometer
            // version is "1.2".
            ASSERT_TRUE(window.firmwareList());
            EXPECT_TRUE(window.firmwareList()->getValue(s("Thermometer"), s("Version"), version));
            EXPECT_EQ(version, s("1.2"));
        }
    }
}
