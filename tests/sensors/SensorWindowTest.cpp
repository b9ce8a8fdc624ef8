/*
 * Drives the main window CMehloraDlg with its built-in sensor server. Each test works in a
 * temporary folder that serves as both the current and the program folder, with a fixed clock at
 * six in the morning and one recipe file. It writes Prefs.ini with the server start flag and port,
 * then builds the window and calls initialise, which reads them. The first test follows the lamp,
 * address text, timers, stored readings and a limit question, then switches the server off. The
 * second blocks the port, then retries by firing the relisten timer by hand.
 */
#include "SensorTestSupport.h"

#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "controls/IconSet.h"
#include "controls/SStatusPic.h"
#include "platform/Paths.h"
#include "sensors/EasySocket.h"
#include "support/PeerProcess.h"
#include "support/ScriptedPrompter.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sensortest;

using peerprocess::freePort;

class SensorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
        paths::setProgramFolder(dir.path());
        Clock::install(&clock);
        dir.write(QStringLiteral("KW-Rezepte/Backstube/Brot.mlr"), "");
    }
    void TearDown() override {
        // The window is destroyed first, while the clock and folders it was built with are still
        // installed.
        window.reset();
        Clock::install(nullptr);
        paths::setProgramFolder(QString());
        QDir::setCurrent(m_previousFolder);
    }
    void writePrefs(const QByteArray& serverStart, quint16 serverPort) {
        // The file starts with the UTF-8 byte order mark. Device "Alt" was last heard the previous
        // evening at 22:00, so the daily check at start reports it as not yet heard today.
        dir.write(QStringLiteral("Prefs.ini"),
                  "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n[Server Einstellungen]\n"
                  "Server Start:=\"" +
                      serverStart + "\";\nServer Port:=\"" + QByteArray::number(serverPort) +
                      "\";\n[Server Gerät]\nAlt.dat-LAST:=\"06.03.2024#22:00###login#Thermometer#Alt#4#1.0#"
                      "10.0.0.9\";\n");
    }

    TempDir dir;
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(6, 0))};
    ScriptedPrompter prompter;
    std::unique_ptr<CMehloraDlg> window;
    QString m_previousFolder;
};

TEST_F(SensorWindowTest, ServerStartsWithTheWindowStoresReadingsAndStopsWhenSwitchedOff) {
    const quint16 port = freePort();
    writePrefs("1", port);
    window = std::make_unique<CMehloraDlg>(mainWindowHooks());
    window->initialise();

    EXPECT_EQ(window->lamp()->lampColour(), QColor(51, 235, 51));
    EXPECT_EQ(window->lamp()->icon(), IconSet::image(IconSet::kNetworkDevice));
    EXPECT_EQ(window->serverAddressText(), u' ' + sensors::localIPv4Text() + u':' + QString::number(port));
    EXPECT_TRUE(window->infoLine()->text().endsWith(window->serverAddressText()));
    EXPECT_TRUE(window->timer(CMehloraDlg::kRelistenTimer)->isActive());
    EXPECT_TRUE(window->timer(CMehloraDlg::kDailyTimer)->isActive());
    // The daily check ran once at start, at six in the morning.
    EXPECT_EQ(prompter.texts(), QStringList({s("Sensor \r\nAlt\r\n hat sich heute noch nicht gemeldet")}));

    window->statusLine()->setText(s("alt"));
    // sendReading opens a fresh connection for each message.
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kühlraum#4.5#1.2"), QByteArray("O\0K\0", 4));
    // The history line starts with the fixed clock's date and time and ends with the peer address.
    EXPECT_EQ(readFile(dir.file(s("Serverdaten/Kühlraum.dat"))),
              s("07.03.2024#06:00###login#Thermometer#Kühlraum#4.5#1.2#127.0.0.1\n").toUtf8());
    EXPECT_EQ(window->lamp()->icon(), IconSet::image(IconSet::kThermometer));
    EXPECT_EQ(window->statusLine()->text(), QString());
    QString last;
    window->prefs()->getValue(s("Server Gerät"), s("Kühlraum.dat-LAST"), last);
    EXPECT_TRUE(last.endsWith(s("#127.0.0.1")));

    // A limit question from the window's own store, asked once the sensor has its answer.
    window->prefs()->setValue(s("Server Gerät"), s("Kühlraum.dat-MIN"), s("2"), true);
    // The next day, a reading of 1.5 falls below the minimum of 2 and raises the question, which
    // the scripted prompter answers with No.
    clock.set(QDateTime(QDate(2024, 3, 8), QTime(6, 0)));
    prompter.answer(Prompter::Answer::No);
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kühlraum#1.5#1.2"), QByteArray("O\0K\0", 4));
    ASSERT_TRUE(pumpUntil([&] { return prompter.scriptUsedUp(); }));
    EXPECT_TRUE(prompter.lastText().endsWith(s("Minimal Wert Überschritten\r\nam 08.03.2024 um 06:00")));
    EXPECT_FALSE(QFile::exists(dir.file(s("Serverdaten/Offene Gründe.txt")))); // answered

    // Start flag 0 with a fresh initialise stops the server and its relisten timer, so a new
    // connection fails.
    writePrefs("0", port);
    window->initialise();
    EXPECT_EQ(window->serverAddressText(), QString());
    EXPECT_FALSE(window->timer(CMehloraDlg::kRelistenTimer)->isActive());
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kühlraum#4.5#1.2"), QByteArray("no connection"));
}

TEST_F(SensorWindowTest, APortInUseTurnsTheLampRedAndTheRelistenTimerRetries) {
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
    const quint16 port = blocker.serverPort();
    writePrefs("1", port);
    window = std::make_unique<CMehloraDlg>(mainWindowHooks());
    window->initialise();
    // A failed listen turns the lamp red and animates it.
    EXPECT_EQ(window->lamp()->lampColour(), QColor(255, 25, 30));
    EXPECT_EQ(window->lamp()->isAnimating(), true);
    EXPECT_TRUE(prompter.texts().contains(s("Create error")));

    blocker.close();
    // Firing the timer directly retries the listen without waiting for the interval, and the freed
    // port now works.
    window->timerFired(CMehloraDlg::kRelistenTimer);
    EXPECT_EQ(sendReading(port, "login#Thermometer#A#4#1.0"), QByteArray("O\0K\0", 4));
}
