/*
 * Checks how the background sensor service and the main window share the sensor port, and how the
 * settings dialogs for the test mail and the MQTT device names behave. Only one of the two owns
 * the port at a time. The window waits while the service runs, takes over when it ends, and
 * carries on the service's history, last reading and kept limit question. Tests that touch the
 * working folder, the program folder or the clock set them to a temporary folder and a fixed time,
 * and set them back at the end. Readings go to the port as '#'-separated login messages, and the
 * test compares the bytes of each reply.
 */
#include "SmtpPeer.h"
#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "monitoring/MqttGeraete.h"
#include "monitoring/SensorService.h"
#include "platform/Paths.h"
#include "sensors/SensorTestSupport.h"
#include "support/PeerProcess.h"
#include "support/ScriptedPrompter.h"
#include "users/Einstellung.h"
#include "users/ModalDriver.h"
#include "users/PasswordFile.h"
#include "users/password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sensortest;

// The service owns the sensors; a window started meanwhile says so and runs no server, and takes
// the server over when the service ends.
TEST(ServiceAndWindow, WindowShowsTheRunningServiceAndTakesOverWhenItEnds) {
    TempDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    paths::setProgramFolder(dir.path());
    // A fixed time makes the date and time written into history lines and questions predictable.
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(6, 0))};
    Clock::install(&clock);
    ScriptedPrompter prompter;
    dir.write(QStringLiteral("KW-Rezepte/Backstube/Brot.mlr"), "");
    // The same free port goes into Prefs.ini, so the service and the window both try to serve it.
    const quint16 port = peerprocess::freePort();
    dir.write(QStringLiteral("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n"
                                           "[Server Einstellungen]\nServer Start:=\"1\";\nServer Port:=\"" +
                                               QByteArray::number(port) + "\";\n");
    {
        // Held in a unique_ptr so the test can end the service partway through, with reset()
        // below.
        auto service = std::make_unique<monitoring::SensorService>(dir.path());
        service->start();
        ASSERT_TRUE(service->listening());
        // The reply is "OK" at two bytes per character, four bytes in all, so the length is passed
        // explicitly to keep the embedded zero bytes.
        EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#4.5#1.2"), QByteArray("O\0K\0", 4));

        CMehloraDlg::TimerPeriods periods;
        // A short takeover period lets the window notice the free port well within the 30000 limit
        // of pumpUntil below.
        periods.sensorTakeover = 20;
        CMehloraDlg window(mainWindowHooks(), periods);
        window.initialise();
        // While the service owns the port, the window's address text names the running service
        // instead of showing its own address.
        EXPECT_EQ(window.serverAddressText(), s(" Sensor-Dienst läuft, Port ") + QString::number(port));
        EXPECT_TRUE(
            window.infoLine()->text().endsWith(s("Sensor-Dienst läuft, Port ") + QString::number(port)));
        // The daily check is the owner's: no warning boxes from this window.
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'|').toStdString();

        service.reset(); // the service ends
        // pumpUntil keeps processing events until the predicate holds or the limit runs out; the
        // window must notice the free port on its own timer.
        ASSERT_TRUE(
            pumpUntil([&] { return !window.serverAddressText().contains(s("Sensor-Dienst")); }, 30000));
        // Once the window listens, its info line ends in ":" and the port.
        EXPECT_TRUE(window.infoLine()->text().endsWith(u':' + QString::number(port)));
        EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#4.7#1.2"), QByteArray("O\0K\0", 4));
        // The window carries on the history and the last reading the service stored.
        EXPECT_EQ(readFile(dir.file(QStringLiteral("Serverdaten/Kuehlraum.dat"))).count('\n'), 2);
        QString last;
        // The window keeps the last reading under the file name with "-LAST" appended, so the 4.7
        // reading must be the one stored there.
        window.prefs()->getValue(s("Server Gerät"), s("Kuehlraum.dat-LAST"), last);
        EXPECT_TRUE(last.contains(s("#4.7#")));

        // Now the window owns the sensors: a service started meanwhile waits.
        monitoring::SensorService late(dir.path());
        late.start();
        EXPECT_FALSE(late.owns());
    }
    // The global clock and folders are reset only after the inner block has destroyed the window
    // and the services that use them.
    Clock::install(nullptr);
    paths::setProgramFolder(QString());
    QDir::setCurrent(previous);
}

// "Test-Mail" in the settings: one mail to the recipients, and a German answer whether it went out.
TEST(ServiceAndWindow, TestMailButtonSaysWhetherTheMailWentOut) {
    TempDir dir;
    SmtpPeer peer;
    // The peer answers RCPT TO for this one address with a 550, so the last case can show a
    // partial refusal.
    ASSERT_TRUE(peer.start({QStringLiteral("ehemalig@korn.example")}));
    ScriptedPrompter prompter;
    SettingsFields fields;
    fields.programFolder = dir.path();
    fields.fontSize = QStringLiteral("2");
    fields.port = QStringLiteral("80");
    // Rewrites the Alarm section of Verbindungen.ini before each case. The password is set so the
    // check further down can make sure it never appears in an answer.
    const auto alarmSection = [&](const QString& server, const QString& recipients) {
        SSaveIni store(dir.file(QStringLiteral("Verbindungen.ini")));
        store.setValue(s("Alarm"), s("SMTP Server"), server, false);
        store.setValue(s("Alarm"), s("SMTP Passwort"), s("geheim123"), false);
        store.setValue(s("Alarm"), s("Absender"), s("alarm@korn.example"), false);
        store.setValue(s("Alarm"), s("Empfänger"), recipients, false);
        store.save();
    };
    // answer is the start of the expected message. mails counts all messages the peer has stored
    // so far, not just those from this case.
    struct Case {
        QString server;
        QString recipients;
        QString answer;
        int mails;
    };
    const QString chef = s("chef@korn.example");
    // First no server, then a free port where nothing listens, then the peer, then the peer with
    // one refused recipient. The counts go 0, 0, 1, 2, so the last case still delivers one mail to
    // the accepted recipient.
    const QList<Case> cases = {
        {QString(), chef, s("Die Alarm-Mail ist nicht eingerichtet."), 0},
        {QStringLiteral("smtp://127.0.0.1:") + QString::number(peerprocess::freePort()), chef,
         s("Die Test-Mail ist nicht abgeschickt.\r\nDer Mail-Server ist nicht erreichbar"), 0},
        {peer.address(), chef, s("Die Test-Mail ist abgeschickt an:\r\nchef@korn.example"), 1},
        {peer.address(), s("ehemalig@korn.example, chef@korn.example"),
         s("Die Test-Mail ist abgeschickt an:\r\nchef@korn.example\r\nDer Mail-Server lehnt ab: "
           "ehemalig@korn.example (550 5.1.1 <ehemalig@korn.example>: Recipient address rejected: User "
           "unknown)"),
         2},
    };
    // A new dialog is built for each case so that it reads the section just written.
    for (const Case& c : cases) {
        alarmSection(c.server, c.recipients);
        Einstellung dialog(fields);
        dialog.show();
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("testMail"));
        ASSERT_NE(button, nullptr);
        // The number of answers so far, so that the wait below ends only on a new answer.
        const qsizetype before = prompter.texts().size();
        button->click();
        ASSERT_TRUE(pumpUntil([&] { return prompter.texts().size() > before; }, 15000))
            << c.server.toStdString();
        EXPECT_TRUE(prompter.lastText().startsWith(c.answer)) << prompter.lastText().toStdString();
        // Only the case with two recipients compares the whole text, which includes the server's
        // refusal. The others check just the start.
        if (c.recipients != chef) {
            EXPECT_EQ(prompter.lastText(), c.answer);
        }
        EXPECT_FALSE(prompter.lastText().contains(s("geheim123")));
        // The button must be usable again once the answer has been shown.
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(peer.messages().size(), c.mails);
    }
}

namespace {
// Notes, at each limit question, whether the sensor port took a connection at that moment.
class WatchingPrompter : public ScriptedPrompter {
public:
    // Set by the fixture to the port under test before any question can come.
    quint16 port = 0;
    QList<bool> listeningWhenAsked;
    // Before answering, it tries to connect to the port for up to 2000 ms, but only for limit
    // questions. This records whether the window was already listening when it asked.
    Answer ask(const QString& text, const QString& caption, Buttons buttons) override {
        if (text.startsWith(s("Temperaturabweichung erkannt."))) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            listeningWhenAsked.append(probe.waitForConnected(2000));
        }
        return ScriptedPrompter::ask(text, caption, buttons);
    }
};

// A program folder with one cool room (MAX 8.0) watched by the window, and the user Anna.
class CoolRoomWindow : public ::testing::Test {
protected:
    // The window's group folder and recipe, a user with the password "brot", and a MAX of 8.0 for
    // Kuehlraum.dat. Readings above 8.0 are therefore beyond the limit.
    void SetUp() override {
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        paths::setProgramFolder(dir.path());
        Clock::install(&clock);
        prompter.port = port;
        dir.write(QStringLiteral("KW-Rezepte/Backstube/Brot.mlr"), "");
        users::UserList list;
        users::addUser(list, s("Anna"), s("brot"), dir.path());
        dir.write(QStringLiteral("Prefs.ini"),
                  "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n[Server Einstellungen]\n"
                  "Server Start:=\"1\";\nServer Port:=\"" +
                      QByteArray::number(port) + "\";\n[Server Gerät]\nKuehlraum.dat-MAX:=\"8.0\";\n");
    }
    // The window goes first, so nothing uses the clock or the folders once they are reset.
    void TearDown() override {
        window.reset();
        Clock::install(nullptr);
        paths::setProgramFolder(QString());
        QDir::setCurrent(previous);
    }
    void openWindow() {
        CMehloraDlg::TimerPeriods periods;
        periods.sensorTakeover = 20;
        window = std::make_unique<CMehloraDlg>(mainWindowHooks(), periods);
        window->initialise();
    }
    // Each history line of the cold room, with empty lines dropped.
    QStringList history() const {
        return QString::fromUtf8(readFile(dir.file(QStringLiteral("Serverdaten/Kuehlraum.dat"))))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    TempDir dir;
    QString previous;
    // Chosen when the fixture is constructed, which is before SetUp writes it into Prefs.ini.
    const quint16 port = peerprocess::freePort();
    FixedClock clock{QDateTime(QDate(2024, 3, 9), QTime(5, 0))};
    WatchingPrompter prompter;
    std::unique_ptr<CMehloraDlg> window;
};
} // namespace

// The service kept a question; the window that takes over listens first and asks afterwards, and
// the reason names the user who logged in for it.
TEST_F(CoolRoomWindow, TakesTheSensorsFirstAndAsksTheKeptQuestionAfterwards) {
    auto service = std::make_unique<monitoring::SensorService>(dir.path());
    service->start();
    // 9.0 is above the MAX of 8.0. The service owns the port, so it keeps the limit question
    // instead of showing it.
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#9.0#1.2"), QByteArray("O\0K\0", 4));
    // Ten minutes later a second deviating reading comes in. The question must still name the
    // first one, from 05:00.
    clock.set(QDateTime(QDate(2024, 3, 9), QTime(5, 10)));
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#9.5#1.2"), QByteArray("O\0K\0", 4));
    openWindow();
    EXPECT_TRUE(prompter.texts().isEmpty()); // the service's question waits for the owner

    // The script answers Yes to the question, handles the login, and gives "Tür offen" as the
    // reason. The ModalDriver types the user's password into the password dialog and confirms it.
    prompter.answer(Prompter::Answer::Yes);
    prompter.dialog(std::nullopt); // the login
    prompter.text(s("Tür offen"));
    ModalDriver driver;
    driver.on<password>([](password* d) {
        d->findChild<QLineEdit*>(s("password"))->setText(s("brot"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    // Ending the service lets the window take over and ask the kept question.
    service.reset();
    ASSERT_TRUE(pumpUntil([&] { return prompter.scriptUsedUp(); }, 10000));
    // Exactly one question was asked, and the port accepted a connection at that moment.
    EXPECT_EQ(prompter.listeningWhenAsked, QList<bool>{true});
    EXPECT_TRUE(prompter.texts().first().endsWith(s("am 09.03.2024 um 05:00")));
    const QStringList lines = history();
    ASSERT_EQ(lines.size(), 2);
    // The first reading's line now carries the date, 05:00, the reason, the user who logged in and
    // the login field.
    EXPECT_TRUE(lines[0].startsWith(s("09.03.2024#05:00#Tür offen#Anna#login#"))) << lines[0].toStdString();
    // Once the reason is recorded, no list of open reasons is left behind.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Serverdaten/Offene Gründe.txt"))));
}

// Bakeries leave the window open all day: with the window owning the sensors, a cold room beyond
// its limit still gives exactly one mail.
TEST_F(CoolRoomWindow, OwningTheSensorsSendsTheAlarmMail) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.start());
    SSaveIni connections(dir.file(QStringLiteral("Verbindungen.ini")));
    connections.setValue(s("Alarm"), s("SMTP Server"), peer.address(), false);
    connections.setValue(s("Alarm"), s("Absender"), s("alarm@korn.example"), false);
    connections.setValue(s("Alarm"), s("Empfänger"), s("chef@korn.example"), false);
    // The alarm waits one minute; the clock moves forward eleven, so the delay has long passed by
    // the second reading.
    connections.setValue(s("Alarm"), s("Verzögerung Minuten"), s("1"), false);
    ASSERT_TRUE(connections.save());
    clock.set(QDateTime(QDate(2024, 3, 9), QTime(2, 13)));
    openWindow();
    ASSERT_TRUE(window->serverAddressText().endsWith(u':' + QString::number(port)));
    // 9.4 is the first reading above 8.0, and the window itself is the owner here.
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#9.4#1.2"), QByteArray("O\0K\0", 4));
    clock.advanceSeconds(11 * 60);
    prompter.answer(Prompter::Answer::No); // the limit question of the second reading
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#9.6#1.2"), QByteArray("O\0K\0", 4));
    ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() == 1; }, 10000));
    // Keeps events flowing for another 500 so that a second mail would have time to arrive.
    pumpUntil([] { return false; }, 500); // nothing more follows
    EXPECT_EQ(peer.messages().size(), 1);
    EXPECT_TRUE(peer.messages()[0].contains("Kuehlraum"));
    EXPECT_TRUE(prompter.scriptUsedUp());
}

// The same message and files give the same reply, from the window and from the service: a window
// that finds no firmware list this time leaves none for the service either.
TEST_F(CoolRoomWindow, WindowAndServiceGiveTheSameFirmwareReply) {
    // With this update list present, the service answers a Thermometer reading with the firmware
    // URL instead of "OK".
    dir.write(QStringLiteral("UpdateController.ini"),
              "\xEF\xBB\xBF[Thermometer]\nVersion:=\"1.3\";\nURL:=\"http://192.168.0.5/fw13.bin\";\n");
    auto service = std::make_unique<monitoring::SensorService>(dir.path());
    service->start();
    // The expected reply is the 27-character URL at two bytes per character, with no terminator.
    const QByteArray url =
        QByteArray::fromRawData(reinterpret_cast<const char*>(u"http://192.168.0.5/fw13.bin"), 27 * 2);
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#4.0#1.2"), url);
    // When the window starts without an update host, it removes the update list, as the check
    // below shows. The service, still the owner, then answers "OK" too.
    openWindow(); // no update host is set up: no list this time
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("UpdateController.ini"))));
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#4.0#1.2"), QByteArray("O\0K\0", 4));
    service.reset();
    // Once the service is gone, the window takes over, and its reply for the same message must be
    // the same.
    ASSERT_TRUE(
        pumpUntil([&] { return window->serverAddressText().endsWith(u':' + QString::number(port)); }, 30000));
    EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#4.0#1.2"), QByteArray("O\0K\0", 4));
}

// "MQTT-Geräte" in the settings: what was named and what was heard, a name given, kept owner-only
// beside the other settings; a name that cannot be a device is refused.
TEST(MqttDevicesDialog, NamesTheHeardDevicesAndKeepsTheOtherSettings) {
    TempDir dir;
    ScriptedPrompter prompter;
    SSaveIni connections(dir.file(QStringLiteral("Verbindungen.ini")));
    // The Geräte value maps device ids to names, one "id=name" per line.
    connections.setValue(s("MQTT"), s("Broker"), s("mqtt://127.0.0.1:1883"), false);
    connections.setValue(s("MQTT"), s("Geräte"), s("kuehl1=Kühlraum 1"), false);
    ASSERT_TRUE(connections.save());
    // The devices heard so far. kuehl1 is both named and heard, yet it gets only one row.
    dir.write(QStringLiteral("Serverdaten/MQTT-Geräte.txt"), "TK1\nkuehl1\n");
    MqttGeraete dialog(dir.path());
    dialog.show();
    QTableWidget* table = dialog.table();
    // The named device comes first, then the heard but unnamed TK1, then an empty row for a new
    // entry.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), s("kuehl1"));
    EXPECT_EQ(table->item(0, 1)->text(), s("Kühlraum 1"));
    EXPECT_EQ(table->item(1, 0)->text(), s("TK1"));
    EXPECT_EQ(table->item(2, 0)->text(), QString()); // room for one more

    // A name with "/" is refused: the dialog stays open and says why.
    table->item(1, 1)->setText(s("Tief/kühler"));
    dialog.findChild<QPushButton*>(s("ok"))->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(prompter.lastText().startsWith(s("Der Name \"Tief/kühler\" kann kein Gerätename sein.")));

    table->item(1, 1)->setText(s("Tiefkühler"));
    table->item(2, 0)->setText(s("shellyht-0815"));
    // Typing an id into the empty row adds another empty row.
    EXPECT_EQ(table->rowCount(), 4);
    table->item(2, 1)->setText(s("Kühltheke"));
    dialog.findChild<QPushButton*>(s("ok"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    SSaveIni saved(dir.file(QStringLiteral("Verbindungen.ini")));
    ASSERT_TRUE(saved.load());
    QString names;
    saved.getValue(s("MQTT"), s("Geräte"), names);
    // The lines are stored sorted by id in case-sensitive order, so TK1 comes before kuehl1, not
    // in table order.
    EXPECT_EQ(names, s("TK1=Tiefkühler\nkuehl1=Kühlraum 1\nshellyht-0815=Kühltheke"));
    QString broker;
    saved.getValue(s("MQTT"), s("Broker"), broker);
    EXPECT_EQ(broker, s("mqtt://127.0.0.1:1883"));
    // 0x0077 covers the Qt group and other permission bits, so only the owner may read or write
    // the file.
    EXPECT_EQ(QFile::permissions(dir.file(QStringLiteral("Verbindungen.ini"))) & 0x0077, 0);
}
