#include "SmtpPeer.h"
#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "monitoring/SensorService.h"
#include "platform/Paths.h"
#include "sensors/SensorTestSupport.h"
#include "support/PeerProcess.h"
#include "support/ScriptedPrompter.h"
#include "users/Einstellung.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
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
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(6, 0))};
    Clock::install(&clock);
    ScriptedPrompter prompter;
    dir.write(QStringLiteral("KW-Rezepte/Backstube/Brot.mlr"), "");
    const quint16 port = peerprocess::freePort();
    dir.write(QStringLiteral("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n"
                                           "[Server Einstellungen]\nServer Start:=\"1\";\nServer Port:=\"" +
                                               QByteArray::number(port) + "\";\n");
    {
        auto service = std::make_unique<monitoring::SensorService>(dir.path());
        service->start();
        ASSERT_TRUE(service->listening());
        EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#4.5#1.2"), QByteArray("O\0K\0", 4));

        CMehloraDlg::TimerPeriods periods;
        periods.sensorTakeover = 20;
        CMehloraDlg window(mainWindowHooks(), periods);
        window.initialise();
        EXPECT_EQ(window.serverAddressText(), s(" Sensor-Dienst läuft, Port ") + QString::number(port));
        EXPECT_TRUE(
            window.infoLine()->text().endsWith(s("Sensor-Dienst läuft, Port ") + QString::number(port)));
        // The daily check is the owner's: no warning boxes from this window.
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'|').toStdString();

        service.reset(); // the service ends
        ASSERT_TRUE(
            pumpUntil([&] { return !window.serverAddressText().contains(s("Sensor-Dienst")); }, 5000));
        EXPECT_TRUE(window.infoLine()->text().endsWith(u':' + QString::number(port)));
        EXPECT_EQ(sendReading(port, "login#Thermometer#Kuehlraum#4.7#1.2"), QByteArray("O\0K\0", 4));
        // The window carries on the history and the last reading the service stored.
        EXPECT_EQ(readFile(dir.file(QStringLiteral("Serverdaten/Kuehlraum.dat"))).count('\n'), 2);
        QString last;
        window.prefs()->getValue(s("Server Gerät"), s("Kuehlraum.dat-LAST"), last);
        EXPECT_TRUE(last.contains(s("#4.7#")));

        // Now the window owns the sensors: a service started meanwhile waits.
        monitoring::SensorService late(dir.path());
        late.start();
        EXPECT_FALSE(late.owns());
    }
    Clock::install(nullptr);
    paths::setProgramFolder(QString());
    QDir::setCurrent(previous);
}

// "Test-Mail" in the settings: one mail to the recipients, and a German answer whether it went out.
TEST(ServiceAndWindow, TestMailButtonSaysWhetherTheMailWentOut) {
    TempDir dir;
    SmtpPeer peer;
    ASSERT_TRUE(peer.start());
    ScriptedPrompter prompter;
    SettingsFields fields;
    fields.programFolder = dir.path();
    fields.fontSize = QStringLiteral("2");
    fields.port = QStringLiteral("80");
    const auto alarmSection = [&](const QString& server) {
        SSaveIni store(dir.file(QStringLiteral("Verbindungen.ini")));
        store.setValue(s("Alarm"), s("SMTP Server"), server, false);
        store.setValue(s("Alarm"), s("SMTP Passwort"), s("geheim123"), false);
        store.setValue(s("Alarm"), s("Absender"), s("alarm@korn.example"), false);
        store.setValue(s("Alarm"), s("Empfänger"), s("chef@korn.example"), false);
        store.save();
    };
    struct Case {
        QString server;
        QString answer;
        int mails;
    };
    const QList<Case> cases = {
        {QString(), s("Die Alarm-Mail ist nicht eingerichtet."), 0},
        {QStringLiteral("smtp://127.0.0.1:") + QString::number(peerprocess::freePort()),
         s("Die Test-Mail ist nicht abgeschickt.\r\nDer Mail-Server ist nicht erreichbar"), 0},
        {peer.address(), s("Die Test-Mail ist abgeschickt an:\r\nchef@korn.example"), 1},
    };
    for (const Case& c : cases) {
        alarmSection(c.server);
        Einstellung dialog(fields);
        dialog.show();
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("testMail"));
        ASSERT_NE(button, nullptr);
        const qsizetype before = prompter.texts().size();
        button->click();
        ASSERT_TRUE(pumpUntil([&] { return prompter.texts().size() > before; }, 15000))
            << c.server.toStdString();
        EXPECT_TRUE(prompter.lastText().startsWith(c.answer)) << prompter.lastText().toStdString();
        EXPECT_FALSE(prompter.lastText().contains(s("geheim123")));
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(peer.messages().size(), c.mails);
    }
}
