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
#include <QTcpServer>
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
        // One delivery per recipient.
        ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() == 2; }));
        clock.advanceSeconds(31 * 60); // no reading since 02:23
        ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() == 4; }));
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#5.0#1.0")), kOk);
        ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() == 6; }));
        pumpUntil([] { return false; }, 300); // nothing more follows
    }
    Clock::install(nullptr);
    const QList<QByteArray> messages = peer.messages();
    ASSERT_EQ(messages.size(), 6);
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
    SensorOwnership window(dir.path(), SensorOwnership::Holder::Window);
    EXPECT_TRUE(window.takenElsewhere());
    EXPECT_EQ(window.holderText(),
              s("im Sensor-Dienst (Prozess ") + QString::number(service.processId()) + u')');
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
// time the breach began and stores the reason in that reading's history line.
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
    EXPECT_EQ(pending[0].at, QDateTime(QDate(2024, 3, 9), QTime(5, 0)));
    EXPECT_TRUE(pending[0].upper);

    SSaveIni prefs(dir.file(QStringLiteral("Prefs.ini")));
    ASSERT_TRUE(prefs.load());
    prompter.answer(Prompter::Answer::Yes);
    prompter.text(s("Tür offen#Lieferung"));
    askPendingReasons(sensorFolder, prefs);
    EXPECT_EQ(prompter.texts(),
              QStringList{s("Temperaturabweichung erkannt.\r\n\n            Kühlraum 1\r\n\n"
                            "Möchten Sie einen Grund angeben?\r\nMaximal Wert Überschritten\r\n"
                            "am 09.03.2024 um 05:00")});
    const QStringList lines = QString::fromUtf8(dir.read(QStringLiteral("Serverdaten/Kühlraum 1.dat")))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(sensors::field(lines[0], 3), s("Tür offen Lieferung"));
    EXPECT_EQ(sensors::field(lines[1], 3), QString());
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

// A breach of an hour with a reading every 15 seconds, and three readings over MAX in one minute:
// one question each, however many readings it lasts.
TEST_F(OneCoolRoom, OneKeptQuestionPerBreachNotPerReading) {
    {
        SensorService service(dir.path());
        service.start();
        Sensor sensor(port);
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#5.0#1.0")), kOk);
        clock.set(QDateTime(QDate(2024, 3, 9), QTime(6, 0)));
        for (int i = 0; i < 4 * 67; ++i) {
            EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#9.5#1.0")), kOk);
            clock.advanceSeconds(15);
        }
        EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#6.0#1.0")), kOk); // the door is shut
        clock.set(QDateTime(QDate(2024, 3, 9), QTime(9, 30)));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#8.5#1.0")), kOk);
    }
    const PendingList pending = readPendingReasons(dir.file(QStringLiteral("Serverdaten")));
    EXPECT_EQ(pending.reasons,
              (QList<PendingReason>{{s("Kühlraum 1"), QDateTime(QDate(2024, 3, 9), QTime(6, 0)), true},
                                    {s("Kühlraum 1"), QDateTime(QDate(2024, 3, 9), QTime(9, 30)), true}}));
    EXPECT_EQ(pending.unreadable, 0);
}

// A window closed with questions open keeps the unanswered ones; who gave a reason is in its line.
TEST_F(OneCoolRoom, UnansweredQuestionsWaitAndAReasonNamesWhoGaveIt) {
    const QString sensorFolder = dir.file(QStringLiteral("Serverdaten"));
    dir.write(QStringLiteral("Serverdaten/Kühlraum 1.dat"),
              "09.03.2024#05:00###login#Thermometer#Kühlraum 1#9.0#1.0#127.0.0.1\n"
              "09.03.2024#05:20###login#Thermometer#Kühlraum 1#9.2#1.0#127.0.0.1\n");
    ASSERT_TRUE(
        keepPendingReason(sensorFolder, {s("Kühlraum 1"), QDateTime(QDate(2024, 3, 9), QTime(5, 0)), true}));
    ASSERT_TRUE(
        keepPendingReason(sensorFolder, {s("Kühlraum 1"), QDateTime(QDate(2024, 3, 9), QTime(5, 20)), true}));
    dir.write(QStringLiteral("Serverdaten/Offene Gründe.txt"),
              dir.read(QStringLiteral("Serverdaten/Offene Gründe.txt")) + "kaputt\n");
    SSaveIni prefs(dir.file(QStringLiteral("Prefs.ini")));
    ASSERT_TRUE(prefs.load());

    // Yes, then nobody logs in: this question and the next wait for the next start.
    prompter.answer(Prompter::Answer::Yes);
    askPendingReasons(sensorFolder, prefs, [] { return std::nullopt; });
    EXPECT_EQ(readPendingReasons(sensorFolder).reasons.size(), 2);

    prompter.answer(Prompter::Answer::Yes);
    prompter.text(s("Lieferung"));
    prompter.answer(Prompter::Answer::No);
    askPendingReasons(sensorFolder, prefs, [] { return std::optional<QString>(s("Anna")); });
    EXPECT_TRUE(prompter.scriptUsedUp());
    EXPECT_EQ(prompter.texts().size(), 3);
    EXPECT_EQ(dir.read(QStringLiteral("Serverdaten/Kühlraum 1.dat")),
              s("09.03.2024#05:00#Lieferung#Anna#login#Thermometer#Kühlraum 1#9.0#1.0#127.0.0.1\n"
                "09.03.2024#05:20###login#Thermometer#Kühlraum 1#9.2#1.0#127.0.0.1\n")
                  .toUtf8());
    // The line that could not be read stays for whoever looks; nothing is asked of it.
    const PendingList left = readPendingReasons(sensorFolder);
    EXPECT_TRUE(left.reasons.isEmpty());
    EXPECT_EQ(left.unreadable, 1);
}

// A list an editor saved: byte-order marks at the start of lines, one alone on a line. What is read
// as a question is what the rewrite removes, and a line that could not be read stays byte for byte
// (found by fuzzing: a question behind a mark was counted unreadable, then removed as answered).
TEST(PendingReasonsFile, ByteOrderMarksAreNoPartOfALine) {
    TempDir dir;
    const QString folder = dir.path();
    dir.write(QStringLiteral("Offene Gründe.txt"), "\xEF\xBB\xBFKühlraum 1#09.03.2024#05:00#1\n"
                                                    "\xEF\xBB\xBF\n"
                                                    "kaputt\n"
                                                    "\xEF\xBB\xBFKühlraum 1#09.03.2024#06:00#0\n");
    const PendingList read = readPendingReasons(folder);
    EXPECT_EQ(read.reasons,
              (QList<PendingReason>{{s("Kühlraum 1"), QDateTime(QDate(2024, 3, 9), QTime(5, 0)), true},
                                    {s("Kühlraum 1"), QDateTime(QDate(2024, 3, 9), QTime(6, 0)), false}}));
    EXPECT_EQ(read.unreadable, 1);
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Answer::No);
    prompter.answer(Prompter::Answer::No);
    SSaveIni prefs(dir.file(QStringLiteral("Prefs.ini")));
    askPendingReasons(folder, prefs);
    EXPECT_TRUE(prompter.scriptUsedUp());
    EXPECT_EQ(dir.read(QStringLiteral("Offene Gründe.txt")), QByteArray("\xEF\xBB\xBF\nkaputt\n"));
}

// [Alarm] filled in while the service runs: the next alarm goes out without a restart.
TEST_F(OneCoolRoom, AlarmSettingsWrittenWhileTheServiceRunsAreUsed) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.start());
    ServicePeriods periods;
    periods.mailRetryMs = 50;
    SensorService service(dir.path(), periods);
    service.start();
    Sensor sensor(port);
    EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#9.0#1.0")), kOk);
    const QString alarm = QStringLiteral("Alarm");
    writeIni(dir.file(QStringLiteral("Verbindungen.ini")), {{alarm, s("SMTP Server"), peer.address()},
                                                            {alarm, s("Absender"), s("alarm@korn.example")},
                                                            {alarm, s("Empfänger"), s("chef@korn.example")},
                                                            {alarm, s("Verzögerung Minuten"), s("1")}});
    clock.advanceSeconds(11 * 60);
    EXPECT_EQ(sensor.say(s("login#Thermometer#Kühlraum 1#9.2#1.0")), kOk);
    ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() == 1; }));
    EXPECT_TRUE(hasSubject(peer.messages(), s("Kühlraum 1: 9.2 °C über MAX 8.0 seit 05:00")));
}

// A port that cannot be listened on: the journal says why, never that the service runs, and the
// service ends with a failure so that systemd restarts it.
TEST(SensorServiceProcess, APortThatCannotBeListenedOnEndsTheServiceWithAFailure) {
    if (QStringLiteral(MEHLORA_EXECUTABLE).isEmpty())
        GTEST_SKIP() << "a build without the program";
    TempDir dir;
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
    writePrefs(dir, blocker.serverPort());
    QProcess service;
    service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    service.start(QStringLiteral(MEHLORA_EXECUTABLE), {QStringLiteral("--sensoren"), dir.path()});
    ASSERT_TRUE(service.waitForFinished(15000));
    const QString journal = QString::fromUtf8(service.readAllStandardError());
    EXPECT_EQ(service.exitCode(), 1) << journal.toStdString();
    EXPECT_TRUE(journal.contains(s("Sensor-Server konnte nicht lauschen: Port ") +
                                 QString::number(blocker.serverPort()) + s(" ist schon belegt.")))
        << journal.toStdString();
    EXPECT_FALSE(journal.contains(s("läuft"))) << journal.toStdString();
}
