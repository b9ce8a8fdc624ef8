#include "monitoring/SensorService.h"
#include "SmtpPeer.h"
#include "monitoring/PendingReasons.h"
#include "platform/Clock.h"
#include "sensors/Fields.h"
#include "sensors/SensorTestSupport.h"
#include "support/ProgramFolderScope.h"
#include "support/SameClockTick.h"
#include "support/ScriptedPrompter.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace monitoring;
using sensortest::pumpUntil;
using sensortest::s;
using sensortest::Sensor;

namespace {
const QByteArray kOk("O\0K\0", 4); // "OK" as UTF-16LE

using Entries = QList<std::array<QString, 3>>; // section, key, value

void writeIni(const QString& path, const Entries& entries) {
    SSaveIni store(path);
    for (const auto& [section, key, value] : entries)
        store.setValue(section, key, value, false);
    ASSERT_TRUE(store.save());
}

void writePrefs(const TempDir& dir, quint16 port, Entries devices = {}) {
    devices += {
        {QStringLiteral("Einstellungen"), QStringLiteral("AktuelleGruppe"), QStringLiteral("Backstube Korn")},
        {QStringLiteral("Server Einstellungen"), QStringLiteral("Server Start"), QStringLiteral("1")},
        {QStringLiteral("Server Einstellungen"), QStringLiteral("Server Port"), QString::number(port)}};
    writeIni(dir.file(QStringLiteral("Prefs.ini")), devices);
}

// A mail whose subject is "[Backstube Korn] " + `subject`, decoded from its encoded words.
bool hasSubject(const QList<QByteArray>& messages, const QString& subject) {
    for (const QByteArray& message : messages) {
        QByteArray header = message.mid(message.indexOf("Subject: ") + 9);
        header = header.left(header.indexOf("\nMessage-ID"));
        QString decoded;
        const QList<QByteArray> parts = header.split('?');
        for (int i = 3; i < parts.size(); i += 4)
            decoded += QString::fromUtf8(QByteArray::fromBase64(parts[i]));
        if (decoded == QStringLiteral("[Backstube Korn] ") + subject)
            return true;
    }
    return false;
}
} // namespace

// The whole chain with the window closed: a real sensor over TCP, the service's rules on a fixed
// clock, real mails at a real SMTP peer.
TEST(SensorService, LimitSilenceAndAllClearGiveExactlyThreeMails) {
    TempDir dir;
    SmtpPeer peer;
    ASSERT_TRUE(peer.start());
    const quint16 port = peerprocess::freePort();
    const QString devices = s("Server Gerät");
    writePrefs(dir, port,
               {{devices, s("Kühlraum 1.dat-MIN"), s("2.0")}, {devices, s("Kühlraum 1.dat-MAX"), s("8.0")}});
    const QString alarm = QStringLiteral("Alarm");
    writeIni(dir.file(QStringLiteral("Verbindungen.ini")),
             {{alarm, s("SMTP Server"), peer.address()},
              {alarm, s("Absender"), s("alarm@korn.example")},
              {alarm, s("Empfänger"), s("chef@korn.example; nacht@korn.example")}});
    FixedClock clock(QDateTime(QDate(2024, 3, 9), QTime(2, 13)));
    Clock::install(&clock);
    ProgramFolderScope scope(dir.path());
    {
        ServicePeriods periods;
        periods.alarmTickMs = 10;
        periods.mailRetryMs = 50;
        SensorService service(dir.path(), periods);
        service.start();
        ASSERT_TRUE(service.listening());
        Sensor sensor(port);
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#9.4#1.0")), kOk);
        clock.advanceSeconds(10 * 60);
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#9.6#1.0")), kOk); // an open door, maybe
        pumpUntil([] { return false; }, 100);
        EXPECT_TRUE(peer.messages().isEmpty());
        clock.advanceSeconds(5 * 60);
        ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() == 1; }));
        clock.advanceSeconds(31 * 60); // no reading since 02:23
        ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() == 2; }));
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#5.0#1.0")), kOk);
        ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() == 3; }));
        pumpUntil([] { return false; }, 300); // nothing more follows
    }
    Clock::install(nullptr);
    const QList<QByteArray> messages = peer.messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(hasSubject(messages, s("Kühlraum 1: 9.6 °C über MAX 8.0 seit 02:13")));
    EXPECT_TRUE(hasSubject(messages, s("Kühlraum 1: keine Messung seit 02:23")));
    EXPECT_TRUE(hasSubject(messages, s("Entwarnung Kühlraum 1: 5.0 °C seit 02:59")));
    EXPECT_TRUE(MailQueue(dir.file(kQueueFolder)).pending().isEmpty());
}

TEST(SensorService, OneOwnerAtATimeAndTheOtherTakesOverWhenItEnds) {
    TempDir dir;
    const quint16 port = peerprocess::freePort();
    writePrefs(dir, port);
    ServicePeriods periods;
    periods.ownershipMs = 20;
    SensorService first(dir.path(), periods);
    SensorService second(dir.path(), periods);
    first.start();
    second.start();
    EXPECT_TRUE(first.owns());
    EXPECT_FALSE(second.owns());
    EXPECT_FALSE(second.listening());
    first.stop();
    EXPECT_TRUE(pumpUntil([&] { return second.listening(); }));
    Sensor sensor(port);
    EXPECT_EQ(sensor.say(QStringLiteral("login#Thermometer#A#3.0#1.0")), kOk);
}

// `mehlora --sensoren` as its own process with no display at all, fed by a real TCP client.
TEST(SensorServiceProcess, RunsHeadlessAndLosesNoAcknowledgedReadingOnSigterm) {
    if (QStringLiteral(MEHLORA_EXECUTABLE).isEmpty())
        GTEST_SKIP() << "a build without the program";
    TempDir dir;
    const quint16 port = peerprocess::freePort();
    writePrefs(dir, port);
    QProcess service;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    service.setProcessEnvironment(environment);
    service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    service.start(QStringLiteral(MEHLORA_EXECUTABLE), {QStringLiteral("--sensoren"), dir.path()});
    ASSERT_TRUE(service.waitForStarted());
    ASSERT_TRUE(peerprocess::waitForPort(port)) << service.readAllStandardError().toStdString();

    // The lock in the data folder tells a window that the service owns the sensors.
    SensorOwnership window(dir.path());
    EXPECT_TRUE(window.takenElsewhere());
    EXPECT_FALSE(window.tryTake());

    QTcpSocket sensor;
    sensor.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(sensor.waitForConnected(3000));
    QStringList acknowledged;
    for (int n = 0; n < 2000; ++n) {
        const QString value = QString::number(n) + QStringLiteral(".5");
        sensor.write(
            (QStringLiteral("login#Thermometer#Kuehlraum 1#") + value + QStringLiteral("#1.0")).toUtf8());
        if (!sensor.waitForBytesWritten(2000))
            break;
        QByteArray reply;
        while (reply.size() < 4 && sensor.waitForReadyRead(2000))
            reply += sensor.readAll();
        if (reply != kOk)
            break;
        acknowledged.append(value);
        if (n == 100)
            service.terminate(); // SIGTERM in the middle of the burst
    }
    ASSERT_TRUE(service.waitForFinished(10000));
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0) << service.readAllStandardError().toStdString();
    EXPECT_GT(acknowledged.size(), 100);
    EXPECT_LT(acknowledged.size(), 2000) << "the service did not end";

    const QStringList lines = QString::fromUtf8(dir.read(QStringLiteral("Serverdaten/Kuehlraum 1.dat")))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), acknowledged.size());
    for (int i = 0; i < acknowledged.size(); ++i)
        ASSERT_EQ(sensors::field(lines[i], 8), acknowledged[i]) << i;
    // Gone with the process: the next owner may start.
    EXPECT_FALSE(window.takenElsewhere());
    EXPECT_TRUE(window.tryTake());
}

// One cool room with MAX 8.0, the service's clock at 05:00 on 9 March 2024, and a prompter that
// records whatever would be asked: the service itself must ask nothing.
class OneCoolRoom : public ::testing::Test {
protected:
    void SetUp() override {
        writePrefs(dir, port, {{devices, s("Kühlraum 1.dat-MAX"), s("8.0")}});
        Clock::install(&clock);
    }
    void TearDown() override { Clock::install(nullptr); }

    TempDir dir;
    const quint16 port = peerprocess::freePort();
    const QString devices = s("Server Gerät");
    FixedClock clock{QDateTime(QDate(2024, 3, 9), QTime(5, 0))};
    ScriptedPrompter prompter;
};

// The limit question while only the service runs waits for the window, which asks it with the
// time of the event and stores the reason in that event's history line.
TEST_F(OneCoolRoom, LimitQuestionWaitsForTheWindowWithTheTimeOfTheEvent) {
    const QString sensorFolder = dir.file(QStringLiteral("Serverdaten"));
    {
        SensorService service(dir.path());
        service.start();
        Sensor sensor(port);
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#9.0#1.0")),
                  kOk); // first of the day: no question
        clock.set(QDateTime(QDate(2024, 3, 9), QTime(5, 10, 30)));
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#9.5#1.0")), kOk);
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#7.0#1.0")), kOk); // in range again
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
    const QList<PendingReason> pending = pendingReasons(sensorFolder);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].device, s("Kühlraum 1"));
    EXPECT_EQ(pending[0].at, QDateTime(QDate(2024, 3, 9), QTime(5, 10)));
    EXPECT_TRUE(pending[0].upper);

    SSaveIni prefs(dir.file(QStringLiteral("Prefs.ini")));
    ASSERT_TRUE(prefs.load());
    prompter.answer(Prompter::Answer::Yes);
    prompter.text(s("Tür offen#Lieferung"));
    askPendingReasons(sensorFolder, prefs);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].endsWith(s("Maximal Wert Überschritten\r\nam 09.03.2024 um 05:10")))
        << prompter.texts()[0].toStdString();
    const QStringList lines = QString::fromUtf8(dir.read(QStringLiteral("Serverdaten/Kühlraum 1.dat")))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(sensors::field(lines[0], 3), QString());
    EXPECT_EQ(sensors::field(lines[1], 3), s("Tür offen Lieferung"));
    EXPECT_EQ(sensors::field(lines[2], 3), QString());
    EXPECT_TRUE(pendingReasons(sensorFolder).isEmpty());
    askPendingReasons(sensorFolder, prefs); // asked once only
    EXPECT_EQ(prompter.texts().size(), 1);
}

// The window lowers a limit right after a reading: same size, and a file system clock that gave
// both writes the same time. The next reading is judged by the new limit.
TEST_F(OneCoolRoom, ALimitChangedByTheWindowInTheSameClockTickIsSeen) {
    const QString prefsPath = dir.file(QStringLiteral("Prefs.ini"));
    {
        SensorService service(dir.path());
        service.start();
        Sensor sensor(port);
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#5.0#1.0")), kOk);
        const qint64 size = writeInTheSameClockTick(prefsPath, [&] {
            SSaveIni window(prefsPath);
            EXPECT_TRUE(window.load());
            window.setValue(devices, s("Kühlraum 1.dat-MAX"), s("3.0"), true);
        });
        ASSERT_EQ(QFileInfo(prefsPath).size(), size);
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#5.0#1.0")), kOk);
    }
    const QList<PendingReason> pending = pendingReasons(dir.file(QStringLiteral("Serverdaten")));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_TRUE(pending[0].upper);
}
