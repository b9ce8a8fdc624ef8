// The real main window: a folder standing in for a marked USB stick starts the login and the
// synchronisation; the daily duty writes the sensor backup.
#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "backup/SynWin.h"
#include "controls/CSplashScreenEx.h"
#include "platform/Clock.h"
#include "platform/Volumes.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "support/WiredMainWindow.h"
#include "users/ModalDriver.h"
#include "users/PasswordFile.h"
#include "users/Workspaces.h"
#include "users/password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

void typeInto(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

const QByteArray
    kRecipe("MLR\r\nAngelegt#Meister#2026.11.02 04:20:11\r\nWeizenteig\r\n#Einwage#\r\nBrötchen#60\r\n");
} // namespace

// A program folder with the workspace "Backstube" (backup folder "sicherung/"), the user Anna with
// the password "Roggen", and folders standing in for the mounted removable volumes.
class StickWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::install(&clock);
        volumes::setRemovableRootSource([this] { return mounted; });
        dir.write("prog/Prefs.ini", "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
        ASSERT_TRUE(users::writeWorkspaceFile(program(), {gruppe{"Backstube", {}, dir.file("sicherung/")}}));
        QDir().mkpath(dir.file("sicherung"));
        users::UserList users;
        ASSERT_TRUE(users::addUser(users, s("Anna"), s("Roggen"), program()));
        dir.write("prog/KW-Rezepte/Backstube/Brot.mlr", kRecipe);
    }
    void TearDown() override {
        window.reset();
        volumes::setRemovableRootSource({});
        Clock::install(nullptr);
    }

    QString program() const { return dir.file("prog/"); }
    QString stick(const QString& name, bool marked) {
        dir.write("media/" + name + "/Fotos/Urlaub.jpg", "jpg");
        if (marked)
            dir.write("media/" + name + "/USB.ini", "");
        return dir.file("media/" + name + "/");
    }
    // The login with Anna's password (or a cancel), recording the caption.
    void login(bool cancel = false) {
        prompter.dialog(std::nullopt);
        driver.on<password>([this, cancel](password* d) {
            auto* splash = window->findChild<CSplashScreenEx*>();
            events.append(s("splash ") + (splash && splash->isVisible() ? s("shown") : s("gone")));
            events.append("login " + d->windowTitle());
            if (cancel) {
                QTest::mouseClick(d->findChild<QPushButton*>(s("cancel")), Qt::LeftButton);
                return;
            }
            typeInto(d->findChild<QLineEdit*>(s("password")), s("Roggen"));
            QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
        });
    }
    // The window with a synchroniser that only notes what it was asked.
    void startRecording() {
        window = std::make_unique<CMehloraDlg>(mainWindowHooks(
            EditorOpener(), [this](QWidget* parent, const QString& computerSide, const QString& backupBase) {
                EXPECT_EQ(parent, window.get());
                events.append("sync " + computerSide + " | " + backupBase);
            }));
        wiredwindow::startUp(*window);
    }

    TempDir dir;
    ProgramFolderScope folder{[this] {
        QDir().mkpath(dir.file("prog"));
        return dir.file("prog");
    }()};
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(5, 4, 9))};
    QStringList mounted;
    ScriptedPrompter prompter;
    ModalDriver driver;
    QStringList events;
    std::unique_ptr<CMehloraDlg> window;
};

TEST_F(StickWindowTest, TwoMarkedSticksAreAskedForOneAfterTheOtherAndASubfolderMarkerIsIgnored) {
    const QString e = stick("E", true);
    mounted = {e};
    startRecording();
    // Mounted at start: no arrival.
    window->timerFired(CMehloraDlg::kVolumeTimer);
    EXPECT_EQ(events, QStringList());

    const QString f = stick("F", false);
    dir.write("media/F/Sicherung/USB.ini", "");
    const QString g = stick("G", true);
    mounted = {g, f, e};
    login();
    login();
    window->timerFired(CMehloraDlg::kVolumeTimer);
    const QString computer = program() + "KW-Rezepte/Backstube";
    EXPECT_EQ(events, (QStringList{"splash gone", "login USB Stick erkannt an " + e,
                                   "sync " + computer + " | " + e, "splash gone",
                                   "login USB Stick erkannt an " + g, "sync " + computer + " | " + g}));
    EXPECT_TRUE(prompter.scriptUsedUp());

    // Nothing new: no second examination.
    events.clear();
    window->timerFired(CMehloraDlg::kVolumeTimer);
    EXPECT_EQ(events, QStringList());
}

TEST_F(StickWindowTest, CancelEndsTheExamination) {
    startRecording();
    mounted = {stick("E", true), stick("F", true)};
    login(true);
    window->timerFired(CMehloraDlg::kVolumeTimer);
    EXPECT_EQ(events, (QStringList{"splash gone", "login USB Stick erkannt an " + dir.file("media/E/")}));
    EXPECT_TRUE(prompter.scriptUsedUp());
}

// As the program runs: the poll timer notices the stick, the splash still showing goes first, and the
// synchronisation window brings the workspace onto the stick; the backup folder is not touched.
TEST_F(StickWindowTest, AStickPluggedInDuringTheSplashIsSynchronisedByTheRealWindows) {
    window = std::make_unique<CMehloraDlg>(mainWindowHooks());
    window->initialise();
    EXPECT_EQ(window->timer(CMehloraDlg::kVolumeTimer)->interval(), 2000);
    EXPECT_TRUE(window->timer(CMehloraDlg::kVolumeTimer)->isActive());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* splash = window->findChild<CSplashScreenEx*>();
            return splash && splash->isVisible();
        },
        5000));

    int rows = -1;
    prompter.dialog(std::nullopt);
    driver.on<password>([this](password* d) {
        events.append("login " + d->windowTitle());
        // The splash went before the question (fading out where the platform can).
        auto* splash = window->findChild<CSplashScreenEx*>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !splash->isVisible(); }, 30000));
        typeInto(d->findChild<QLineEdit*>(s("password")), s("Roggen"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    driver.on<SynWin>([&](SynWin* sync) {
        events.append(sync->windowTitle());
        EXPECT_TRUE(QTest::qWaitFor([&] { return sync->okButton()->isEnabled(); }, 10000));
        rows = sync->list()->topLevelItemCount();
        QTest::mouseClick(sync->okButton(), Qt::LeftButton);
    });
    const QString e = stick("E", true);
    mounted = {e};
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return events.size() == 2 && !QApplication::activeModalWidget(); }, 15000))
        << events.join(" | ").toStdString();
    EXPECT_EQ(events, (QStringList{"login USB Stick erkannt an " + e,
                                   program() + "KW-Rezepte/Backstube zu " + e + "KW-Rezepte"}));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(dir.read("media/E/KW-Rezepte/Backstube/Brot.mlr"), kRecipe);
    EXPECT_FALSE(dir.exists("sicherung/KW-Rezepte")) << "the backup folder is not touched";
}

// The daily duty of timer 22224 (once at start with the sensor server) hands over to the backup of
// the sensor data on a worker thread; its outcome reaches status line 1058.
TEST_F(StickWindowTest, DailyDutyBacksTheSensorDataUpAndShowsTheOutcome) {
    dir.write("prog/Prefs.ini",
              "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n[Server Einstellungen]\n"
              "Server Start:=\"1\";\nServer Port:=\"0\";\n");
    dir.write("prog/Serverdaten/Kühlraum 1.dat", "07.03.2024#05:00###login#Thermometer#Kühlraum 1#4.5\n");
    dir.write("sicherung/Serverdaten/Alt.dat", "alt\n");
    window = std::make_unique<CMehloraDlg>(mainWindowHooks());
    window->initialise();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->statusLine()->text() == s("✅ SensorBackup erfolgreich abgeschlossen"); }, 10000))
        << window->statusLine()->text().toStdString();
    EXPECT_EQ(dir.read("sicherung/Serverdaten/Kühlraum 1.dat"), dir.read("prog/Serverdaten/Kühlraum 1.dat"));
    EXPECT_FALSE(dir.exists("sicherung/Serverdaten/Alt.dat"));
    EXPECT_FALSE(dir.exists("prog/Protokol.log"));

    // A failure reaches the line and the log; the daily timer runs the duty again.
    std::filesystem::remove_all(dir.file("prog/Serverdaten").toStdString());
    window->timerFired(CMehloraDlg::kDailyTimer);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window->statusLine()->text() == s("❌ SensorBackup fehlgeschlagen! Quelle nicht gefunden");
        },
        10000));
    EXPECT_EQ(dir.read("prog/Protokol.log"),
              (s("07.03.2024 05:04 ❌ Backup fehlgeschlagen! Quelle nicht gefunden: ") + program() +
               "Serverdaten\n" + QString(67, u'-') + '\n')
                  .toUtf8());

    // Before 05:00 the duty does nothing at all.
    clock.set(QDateTime(QDate(2024, 3, 8), QTime(4, 30)));
    window->statusLine()->setText(s("frei"));
    window->timerFired(CMehloraDlg::kDailyTimer);
    QTest::qWait(200);
    EXPECT_EQ(window->statusLine()->text(), s("frei"));
    EXPECT_EQ(dir.read("prog/Protokol.log").count('\n'), 2);
}
