#include "monitoring/MqttConfig.h"
#include "monitoring/MqttPayload.h"
#include "monitoring/MqttSensors.h"
#include "monitoring/SensorService.h"

#include "MosquittoPeer.h"
#include "SmtpPeer.h"
#include "haccp/HaccpPages.h"
#include "haccp/HaccpReport.h"
#include "platform/Clock.h"
#include "sensors/Fields.h"
#include "sensors/SensorTestSupport.h"
#include "support/ScriptedPrompter.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace monitoring;
using sensortest::pumpUntil;
using sensortest::s;

namespace {
MqttSubscription subscription(MqttFormat format, int level = 0, const char* filter = "#") {
    return {QString::fromUtf8(filter), format, level};
}

void writeIni(const QString& path, const QList<std::array<QString, 3>>& entries) {
    SSaveIni store(path);
    store.load();
    for (const auto& [section, key, value] : entries)
        store.setValue(section, key, value, false);
    ASSERT_TRUE(store.save());
}

// Lines the service writes to its journal, kept for the test to read.
struct Journal {
    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }
    Journal() {
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); });
    }
    ~Journal() { qInstallMessageHandler(m_previous); }
    bool has(const QString& part) const {
        for (const QString& line : lines())
            if (line.contains(part))
                return true;
        return false;
    }

private:
    QtMessageHandler m_previous;
};
} // namespace

TEST(MqttPayload, FormatsBecomeReadingsAndHostileMessagesAreRefused) {
    const QHash<QString, QString> names{{s("kuehl1"), s("Kühlraum 1")},
                                        {s("Tiefkühler"), s("Tiefkühler")},
                                        {s("shellyht-0815"), s("Kühltheke")}};
    struct Case {
        const char* what;
        const char* topic;
        QByteArray payload;
        MqttSubscription subscription;
        QList<MqttReading> readings;
        const char* refusal;
    };
    const QString deep = s("{\"a\":").repeated(9) + s("1") + QString(9, u'}');
    const QList<Case> cases = {
        {"a plain number",
         "kuehlhaus/kuehl1/temperatur",
         "4.5",
         subscription(MqttFormat::Number, 2),
         {{s("Kühlraum 1"), 4.5}},
         ""},
        {"Tasmota with a DS18B20",
         "tele/kuehl1/SENSOR",
         R"({"Time":"2026-12-13T02:13:00","DS18B20":{"Id":"01","Temperature":4.5},"TempUnit":"C"})",
         subscription(MqttFormat::Tasmota),
         {{s("Kühlraum 1"), 4.5}},
         ""},
        {"Tasmota in Fahrenheit",
         "tele/kuehl1/SENSOR",
         R"({"SHT3X":{"Temperature":41.0,"Humidity":60},"TempUnit":"F"})",
         subscription(MqttFormat::Tasmota),
         {{s("Kühlraum 1"), 5.0}},
         ""},
        {"Tasmota with two sensors",
         "tele/kuehl1/SENSOR",
         R"({"DS18B20-1":{"Temperature":3.0},"DS18B20-2":{"Temperature":-18.5}})",
         subscription(MqttFormat::Tasmota),
         {{s("kuehl1 DS18B20-1"), 3.0}, {s("kuehl1 DS18B20-2"), -18.5}},
         ""},
        {"Shelly",
         "shellyht-0815/status/temperature:0",
         R"({"id":0,"tC":4.5,"tF":40.1})",
         subscription(MqttFormat::Shelly),
         {{s("Kühltheke"), 4.5}},
         ""},
        {"Shelly in Fahrenheit only",
         "shellyht-0815/status/temperature:0",
         R"({"id":0,"tF":-4})",
         subscription(MqttFormat::Shelly),
         {{s("Kühltheke"), -20.0}},
         ""},
        {"Zigbee2MQTT",
         "zigbee2mqtt/Tiefkühler",
         R"({"temperature":-18.2,"humidity":40,"battery":90})",
         subscription(MqttFormat::Zigbee2Mqtt),
         {{s("Tiefkühler"), -18.2}},
         ""},
        {"Zigbee2MQTT without a temperature is no reading",
         "zigbee2mqtt/Tiefkühler",
         R"({"battery":90})",
         subscription(MqttFormat::Zigbee2Mqtt),
         {},
         ""},
        {"another site",
         "mehlora/Filiale Nord/Kühlraum 1/Messwert",
         R"({"temperature":5.5,"time":"x"})",
         subscription(MqttFormat::Mehlora),
         {{s("Filiale Nord: Kühlraum 1"), 5.5}},
         ""},
        {"too large",
         "zigbee2mqtt/Tiefkühler",
         QByteArray(5000, ' '),
         subscription(MqttFormat::Zigbee2Mqtt),
         {},
         "zu groß (mehr als 4096 Bytes)"},
        {"nested too deep",
         "zigbee2mqtt/Tiefkühler",
         deep.toUtf8(),
         subscription(MqttFormat::Zigbee2Mqtt),
         {},
         "JSON zu tief verschachtelt"},
        {"no JSON",
         "zigbee2mqtt/Tiefkühler",
         "kalt",
         subscription(MqttFormat::Zigbee2Mqtt),
         {},
         "kein JSON-Objekt"},
        {"no number",
         "kuehlhaus/kuehl1/temperatur",
         "kalt",
         subscription(MqttFormat::Number, 2),
         {},
         "keine Zahl"},
        {"a text that is no number",
         "zigbee2mqtt/Tiefkühler",
         R"({"temperature":"sehr kalt"})",
         subscription(MqttFormat::Zigbee2Mqtt),
         {},
         "keine Zahl"},
        {"NaN",
         "kuehlhaus/kuehl1/temperatur",
         "nan",
         subscription(MqttFormat::Number, 2),
         {},
         "unplausibler Wert nan"},
        {"beyond this world",
         "zigbee2mqtt/Tiefkühler",
         R"({"temperature":450})",
         subscription(MqttFormat::Zigbee2Mqtt),
         {},
         "unplausibler Wert 450"},
        {"a level that climbs out",
         "kuehlhaus/../temperatur",
         "4.5",
         subscription(MqttFormat::Number, 2),
         {},
         "ungültiger Gerätename"},
        {"a friendly name with a slash",
         "zigbee2mqtt/keller/truhe",
         R"({"temperature":-18})",
         subscription(MqttFormat::Zigbee2Mqtt),
         {},
         "ungültiger Gerätename"},
        {"a control character",
         "kuehlhaus/kuehl\x01/temperatur",
         "4.5",
         subscription(MqttFormat::Number, 2),
         {},
         "ungültiger Gerätename"},
        {"a field separator (found by fuzzing)",
         "zigbee2mqtt/Tief#kühler",
         R"({"temperature":-18})",
         subscription(MqttFormat::Zigbee2Mqtt),
         {},
         "ungültiger Gerätename"},
    };
    for (const Case& c : cases) {
        const MqttMessageResult result = readMqttMessage(s(c.topic), c.payload, c.subscription, names);
        EXPECT_EQ(result.readings, c.readings) << c.what;
        EXPECT_EQ(result.refusal, s(c.refusal)) << c.what;
    }
}

TEST(MqttConfig, BrokersSubscriptionsAndDeviceNames) {
    MqttConfig config;
    EXPECT_TRUE(parseBroker(s("mqtt://192.168.0.5:1884"), config));
    EXPECT_EQ(config.host, s("192.168.0.5"));
    EXPECT_EQ(config.port, 1884);
    EXPECT_FALSE(config.tls);
    EXPECT_TRUE(parseBroker(s("mqtts://broker.example"), config));
    EXPECT_EQ(config.port, 8883);
    EXPECT_TRUE(config.tls);
    for (const char* bad :
         {"http://x:1883", "mqtt://", "mqtt://user:pw@host:1883", "mqtt://host:1883/pfad", "host"})
        EXPECT_FALSE(parseBroker(s(bad), config)) << bad;

    EXPECT_EQ(parseSubscription(s("tele/+/SENSOR;tasmota")),
              subscription(MqttFormat::Tasmota, 0, "tele/+/SENSOR"));
    EXPECT_EQ(parseSubscription(s(" kuehlhaus/+/temperatur ; Zahl ; 2")),
              subscription(MqttFormat::Number, 2, "kuehlhaus/+/temperatur"));
    for (const char* bad :
         {"tele/+/SENSOR", "tele/+/SENSOR;unbekannt", "a/#/b;Zahl", "a/b+;Zahl", "a;Zahl;0", "a;Zahl;x"})
        EXPECT_FALSE(parseSubscription(s(bad)).has_value()) << bad;

    const QHash<QString, QString> names =
        parseDeviceNames(s("kuehl1=Kühlraum 1\nkaputt\n shelly-1 = Kühltheke \n"));
    EXPECT_EQ(names,
              (QHash<QString, QString>{{s("kuehl1"), s("Kühlraum 1")}, {s("shelly-1"), s("Kühltheke")}}));
    EXPECT_EQ(parseDeviceNames(deviceNamesText(names)), names);
}

// A message the broker sends again because our acknowledgement got lost is stored once; the same
// reading sent anew (another message id) is a reading of its own.
TEST(MqttSensors, AMessageSentAgainIsStoredOnce) {
    QStringList fed;
    MqttSensors mqtt([&fed](const QString& message) { fed.append(message); }, {});
    MqttConfig config;
    config.subscriptions = {subscription(MqttFormat::Zigbee2Mqtt, 0, "zigbee2mqtt/+")};
    mqtt.configure(config);
    mqtt.handle(s("zigbee2mqtt/Tiefkühler"), R"({"temperature":-18.2})", 7);
    mqtt.handle(s("zigbee2mqtt/Tiefkühler"), R"({"temperature":-18.2})", 7);
    mqtt.handle(s("zigbee2mqtt/Tiefkühler"), R"({"temperature":-18.2})", 8);
    EXPECT_EQ(fed, QStringList(2, s("login#Thermometer#Tiefkühler#-18.2#0#mqtt:")));
}

namespace {
// A service with its data folder, a real broker and the three thermometers of the bakery's cold
// rooms mapped to their Mehlora names.
class MqttService : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MosquittoPeer::available())
            GTEST_SKIP() << "mosquitto is not installed";
        writeIni(dir.file(s("Prefs.ini")),
                 {{s("Einstellungen"), s("AktuelleGruppe"), s("Backstube")},
                  {s("Server Einstellungen"), s("Server Port"), QString::number(peerprocess::freePort())}});
    }
    void configure(const MosquittoPeer& peer, QList<std::array<QString, 3>> more = {}) {
        const QString mqtt = s("MQTT");
        writeIni(dir.file(s("Verbindungen.ini")),
                 QList<std::array<QString, 3>>{
                     {mqtt, s("Broker"), peer.address()},
                     {mqtt, s("Abonnements"),
                      s("zigbee2mqtt/+;Zigbee2MQTT\ntele/+/SENSOR;Tasmota\n+/status/temperature:0;Shelly")},
                     {mqtt, s("Geräte"), s("kuehl1=Kühlraum 1\nTK1=Tiefkühler\nshellyht-0815=Kühltheke")}} +
                     more);
    }
    QStringList history(const QString& device) const {
        return QString::fromUtf8(dir.read(s("Serverdaten/") + device + s(".dat")))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    bool historyHas(const QString& device, qsizetype lines, int ms = 30000) {
        return pumpUntil([&] { return history(device).size() >= lines; }, ms);
    }

    TempDir dir;
    ScriptedPrompter prompter;
};
} // namespace

TEST_F(MqttService, ThreeThermometersAppearUnderTheirMehloraNamesAndHostileMessagesAreRefused) {
    MosquittoPeer broker;
    ASSERT_TRUE(broker.start());
    configure(broker);
    Journal journal;
    SensorService service(dir.path());
    service.start();
    ASSERT_TRUE(pumpUntil([&] { return service.mqtt() && service.mqtt()->isConnected(); }, 30000));
    ASSERT_TRUE(broker.publish(s("zigbee2mqtt/TK1"), R"({"temperature":-18.2,"battery":90})"));
    ASSERT_TRUE(broker.publish(s("tele/kuehl1/SENSOR"), R"({"DS18B20":{"Temperature":4.5},"TempUnit":"C"})"));
    ASSERT_TRUE(broker.publish(s("shellyht-0815/status/temperature:0"), R"({"id":0,"tC":6.1})"));
    ASSERT_TRUE(broker.publish(s("zigbee2mqtt/Keller"), R"({"temperature":12})")); // no name yet
    ASSERT_TRUE(broker.publish(s("zigbee2mqtt/TK1"), QByteArray(5000, 'x')));
    ASSERT_TRUE(broker.publish(s("zigbee2mqtt/TK1"), R"({"temperature":"NaN"})"));
    ASSERT_TRUE(historyHas(s("Tiefkühler"), 1));
    ASSERT_TRUE(historyHas(s("Kühlraum 1"), 1));
    ASSERT_TRUE(historyHas(s("Kühltheke"), 1));
    ASSERT_TRUE(pumpUntil([&] { return service.mqtt()->refusedCount() == 2; }));
    EXPECT_EQ(sensors::field(history(s("Tiefkühler")).first(), 8), s("-18.2"));
    EXPECT_EQ(sensors::field(history(s("Kühlraum 1")).first(), 8), s("4.5"));
    EXPECT_EQ(sensors::field(history(s("Kühltheke")).first(), -1), s("mqtt:127.0.0.1"));
    EXPECT_EQ(history(s("Tiefkühler")).size(), 1); // the refused ones stored nothing
    EXPECT_TRUE(journal.has(s("MQTT-Meldung abgelehnt (zigbee2mqtt/TK1): zu groß (mehr als 4096 Bytes)")));
    EXPECT_FALSE(QFileInfo::exists(dir.file(s("Serverdaten/TK1.dat"))));
    // Heard without a Mehlora name: kept under its own, and offered in the settings for naming.
    ASSERT_TRUE(historyHas(s("Keller"), 1));
    EXPECT_EQ(heardDevices(dir.file(s("Serverdaten"))), QStringList{s("Keller")});
}

// The service stopped while a hundred readings are published: the broker keeps them for the
// session and hands them over when it is back, each once.
TEST_F(MqttService, NothingIsLostWhileTheServiceIsStoppedNorWhenTheBrokerRestarts) {
    MosquittoPeer broker;
    ASSERT_TRUE(broker.start());
    configure(broker);
    QStringList values;
    for (int n = 0; n < 200; ++n)
        values.append(QStringLiteral("%1.5").arg(n - 50));
    const auto payloads = [&](int from, int to) {
        QStringList lines;
        for (int n = from; n < to; ++n)
            lines.append(QStringLiteral("{\"temperature\":%1}").arg(values[n]));
        return lines;
    };
    {
        SensorService service(dir.path());
        service.start();
        ASSERT_TRUE(pumpUntil([&] { return service.mqtt() && service.mqtt()->isConnected(); }, 30000));
    } // stopped: the session stays at the broker
    ASSERT_TRUE(broker.publishLines(s("zigbee2mqtt/TK1"), payloads(0, 100)));
    SensorService service(dir.path());
    service.start();
    ASSERT_TRUE(historyHas(s("Tiefkühler"), 100));
    ASSERT_TRUE(broker.publishLines(s("zigbee2mqtt/TK1"), payloads(100, 150)));
    ASSERT_TRUE(historyHas(s("Tiefkühler"), 150));
    broker.stop();
    ASSERT_TRUE(pumpUntil([&] { return !service.mqtt()->isConnected(); }, 30000));
    ASSERT_TRUE(broker.start());
    ASSERT_TRUE(pumpUntil([&] { return service.mqtt()->isConnected(); }, 70000));
    ASSERT_TRUE(broker.publishLines(s("zigbee2mqtt/TK1"), payloads(150, 200)));
    ASSERT_TRUE(historyHas(s("Tiefkühler"), 200));
    pumpUntil([] { return false; }, 300); // a second delivery would show now
    QStringList stored;
    for (const QString& line : history(s("Tiefkühler")))
        stored.append(sensors::field(line, 8));
    EXPECT_EQ(stored, values);
}

TEST_F(MqttService, ABrokerWithPasswordsOrTlsTakesOnlyTheRightAccount) {
    const auto quietly = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                   ? process.exitCode()
                   : -1;
    };
    if (quietly(QStringLiteral("/usr/bin/openssl"), {QStringLiteral("version")}) != 0)
        GTEST_SKIP() << "openssl is not installed";
    MosquittoPeer broker;
    // A password file for the site's account, and a TLS listener with a CA of the test's own.
    const QString passwords = broker.dir.file(s("passwd"));
    ASSERT_EQ(quietly(QStringLiteral("/usr/bin/mosquitto_passwd"),
                      {s("-c"), s("-b"), passwords, s("backstube"), s("Geheim-123")}),
              0);
    const QString ca = broker.dir.file(s("ca.pem"));
    const QString caKey = broker.dir.file(s("ca.key"));
    const QString cert = broker.dir.file(s("server.pem"));
    const QString key = broker.dir.file(s("server.key"));
    const QString request = broker.dir.file(s("server.csr"));
    const QString extensions = broker.dir.write(s("ext.cnf"), "subjectAltName=IP:127.0.0.1\n");
    const auto openssl = [&](const QStringList& arguments) {
        return quietly(QStringLiteral("/usr/bin/openssl"), arguments);
    };
    ASSERT_EQ(openssl({s("req"), s("-x509"), s("-newkey"), s("rsa:2048"), s("-nodes"), s("-keyout"), caKey,
                       s("-out"), ca, s("-days"), s("2"), s("-subj"), s("/CN=Mehlora Test CA")}),
              0);
    ASSERT_EQ(openssl({s("req"), s("-newkey"), s("rsa:2048"), s("-nodes"), s("-keyout"), key, s("-out"),
                       request, s("-subj"), s("/CN=127.0.0.1")}),
              0);
    ASSERT_EQ(openssl({s("x509"), s("-req"), s("-in"), request, s("-CA"), ca, s("-CAkey"), caKey,
                       s("-CAcreateserial"), s("-out"), cert, s("-days"), s("2"), s("-extfile"), extensions}),
              0);
    const quint16 tlsPort = peerprocess::freePort();
    broker.extraConfig = QStringLiteral("password_file %1\nallow_anonymous false\nlistener %2 127.0.0.1\n"
                                        "cafile %3\ncertfile %4\nkeyfile %5\n")
                             .arg(passwords)
                             .arg(tlsPort)
                             .arg(ca, cert, key);
    ASSERT_TRUE(broker.start());
    const QStringList account{s("-u"), s("backstube"), s("-P"), s("Geheim-123")};
    const QString mqtt = s("MQTT");

    configure(broker, {{mqtt, s("Benutzer"), s("backstube")}, {mqtt, s("Passwort"), s("falsch")}});
    Journal journal;
    {
        SensorService service(dir.path());
        service.start();
        ASSERT_TRUE(pumpUntil(
            [&] {
                return journal.has(s("MQTT: keine Verbindung zum Broker 127.0.0.1 (Anmeldung abgelehnt)"));
            },
            30000));
        EXPECT_FALSE(service.mqtt()->isConnected());
    }
    configure(broker, {{mqtt, s("Benutzer"), s("backstube")},
                       {mqtt, s("Passwort"), s("Geheim-123")},
                       {mqtt, s("Broker"), s("mqtts://127.0.0.1:") + QString::number(tlsPort)},
                       {mqtt, s("CA Datei"), ca}});
    SensorService service(dir.path());
    service.start();
    ASSERT_TRUE(pumpUntil([&] { return service.mqtt()->isConnected(); }, 30000));
    ASSERT_TRUE(broker.publish(s("zigbee2mqtt/TK1"), R"({"temperature":-19})", 1, false, account));
    ASSERT_TRUE(historyHas(s("Tiefkühler"), 1));
}

// A broker away for longer than "Stille Minuten" is an alarm like a silent sensor, and its return
// the all-clear.
TEST_F(MqttService, ABrokerAwayLongerThanTheSilenceIsAnAlarm) {
    SmtpPeer smtp;
    ASSERT_TRUE(smtp.start());
    MosquittoPeer broker; // not started: away from the beginning
    const QString alarm = s("Alarm");
    configure(broker, {{alarm, s("SMTP Server"), smtp.address()},
                       {alarm, s("Absender"), s("alarm@korn.example")},
                       {alarm, s("Empfänger"), s("chef@korn.example")},
                       {alarm, s("Stille Minuten"), s("30")}});
    FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(2, 13)));
    Clock::install(&clock);
    {
        ServicePeriods periods;
        periods.alarmTickMs = 20;
        periods.mailRetryMs = 50;
        SensorService service(dir.path(), periods);
        service.start();
        clock.advanceSeconds(29 * 60);
        pumpUntil([] { return false; }, 200);
        EXPECT_TRUE(smtp.messages().isEmpty());
        clock.advanceSeconds(2 * 60);
        ASSERT_TRUE(pumpUntil([&] { return smtp.messages().size() == 1; }));
        EXPECT_TRUE(
            QString::fromUtf8(smtp.messages()[0]).contains(s("Keine Verbindung seit: 13.12.2026 02:13")));
        ASSERT_TRUE(broker.start());
        ASSERT_TRUE(pumpUntil([&] { return smtp.messages().size() == 2; }, 70000));
        EXPECT_TRUE(
            QString::fromUtf8(smtp.messages()[1]).contains(s("Mehlora erreicht den MQTT-Broker wieder.")));
    }
    Clock::install(nullptr);
}

// Two sites, each with its broker bridged to the head office's: the head office keeps every site's
// cold rooms as "Betrieb: Gerät".
TEST_F(MqttService, ASiteBridgedToTheHeadOfficeShowsUpThere) {
    MosquittoPeer central;
    ASSERT_TRUE(central.start());
    MosquittoPeer north;
    north.extraConfig = QStringLiteral("connection zentrale\naddress 127.0.0.1:%1\ntopic mehlora/# out 1\n"
                                       "cleansession false\nrestart_timeout 1\n")
                            .arg(central.port);
    ASSERT_TRUE(north.start());

    // The site: its own sensor over TCP, published under its name.
    const QString mqtt = s("MQTT");
    writeIni(dir.file(s("Verbindungen.ini")), {{mqtt, s("Broker"), north.address()},
                                               {mqtt, s("Betrieb"), s("Filiale Nord")},
                                               {mqtt, s("Veröffentlichen"), s("1")}});
    quint16 sensorPort = peerprocess::freePort();
    writeIni(dir.file(s("Prefs.ini")),
             {{s("Server Einstellungen"), s("Server Port"), QString::number(sensorPort)}});
    TempDir office;
    writeIni(office.file(s("Prefs.ini")),
             {{s("Einstellungen"), s("AktuelleGruppe"), s("Zentrale")},
              {s("Server Einstellungen"), s("Server Port"), QString::number(peerprocess::freePort())}});
    writeIni(office.file(s("Verbindungen.ini")),
             {{mqtt, s("Broker"), central.address()},
              {mqtt, s("Abonnements"), s("mehlora/+/+/Messwert;Mehlora")}});
    SensorService site(dir.path());
    site.start();
    SensorService headOffice(office.path());
    headOffice.start();
    ASSERT_TRUE(
        pumpUntil([&] { return site.mqtt()->isConnected() && headOffice.mqtt()->isConnected(); }, 30000));
    // The bridge comes up on its own time: the sensor reports every half second until the head
    // office has it.
    const QString path = office.file(s("Serverdaten/Filiale Nord: Kühlraum 1.dat"));
    for (int i = 0; i < 60 && !QFileInfo::exists(path); ++i) {
        EXPECT_EQ(sensortest::sendReading(sensorPort, "login#Thermometer#Kühlraum 1#4.5#1.0"),
                  QByteArray("O\0K\0", 4));
        pumpUntil([&] { return QFileInfo::exists(path); }, 500);
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    const QString line =
        QString::fromUtf8(office.read(s("Serverdaten/Filiale Nord: Kühlraum 1.dat"))).split(u'\n').first();
    EXPECT_EQ(sensors::field(line, 7), s("Filiale Nord: Kühlraum 1"));
    EXPECT_EQ(sensors::field(line, 8), s("4.5"));
    // The head office's HACCP record counts the site's readings under the site's name.
    const QDate today = QDate::currentDate();
    const haccp::DeviceReport report = haccp::deviceReport(
        s("Filiale Nord: Kühlraum 1.dat"), office.read(s("Serverdaten/Filiale Nord: Kühlraum 1.dat")),
        haccp::DeviceLimits{}, haccp::LimitTrace{}, today.addDays(-1), today.addDays(1));
    EXPECT_GE(report.readings, 1);
    EXPECT_EQ(haccp::deviceName(report.device), s("Filiale Nord: Kühlraum 1"));
}
