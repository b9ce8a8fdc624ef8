// Readings per second into the sensor service through an MQTT broker against the same readings
// over TCP into the same service: 400 readings of 20 cold rooms, stored, fsynced and watched by the
// alarm rules either way. The broker is a real Mosquitto on 127.0.0.1; a publisher of its own
// sends QoS 1 messages from another thread, as Zigbee2MQTT would.
#include "BenchSupport.h"
#include "SensorFeed.h"

#include "monitoring/MqttSensors.h"
#include "monitoring/SensorService.h"
#include "platform/Paths.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace sensorfeed;
constexpr int kReadings = 400;
constexpr int kRuns = 11;

// 20 sensors over TCP, each answered before it sends again.
void feedTcp(quint16 port, int round) { feed(port, kReadings, round); }

// The same readings as Zigbee2MQTT publishes them, QoS 1, from one connection.
void feedMqtt(quint16 brokerPort, int round) {
    std::atomic<int> acknowledged{0};
    mosquitto* publisher = mosquitto_new(nullptr, true, &acknowledged);
    mosquitto_publish_callback_set(
        publisher, [](mosquitto*, void* count, int) { ++*static_cast<std::atomic<int>*>(count); });
    mosquitto_connect(publisher, "127.0.0.1", brokerPort, 30);
    mosquitto_loop_start(publisher);
    for (int n = 0; n < kReadings; ++n) {
        const QByteArray topic = (QStringLiteral("zigbee2mqtt/") + device(n % kDevices)).toUtf8();
        const QByteArray payload =
            (QStringLiteral("{\"temperature\":") + value(kReadings, round, n) + u'}').toUtf8();
        mosquitto_publish(publisher, nullptr, topic.constData(), int(payload.size()), payload.constData(), 1,
                          false);
    }
    // Every message at the broker before the publisher goes.
    while (acknowledged < kReadings)
        QThread::msleep(1);
    mosquitto_disconnect(publisher);
    mosquitto_loop_stop(publisher, false);
    mosquitto_destroy(publisher);
}

void writeSettings(const QString& folder, quint16 sensorPort, quint16 brokerPort) {
    SSaveIni prefs(paths::join(folder, prefs::kFileName));
    prefs.setValue(prefs::kServerPort.section, prefs::kServerPort.key, QString::number(sensorPort), false);
    for (int i = 0; i < kDevices; ++i)
        prefs.setValue(prefs::kSectionDevices, device(i) + QStringLiteral(".dat-MAX"), QStringLiteral("8.0"),
                       false);
    prefs.save();
    SSaveIni connections(paths::join(folder, QStringLiteral("Verbindungen.ini")));
    connections.setValue(QStringLiteral("Alarm"), QStringLiteral("SMTP Server"),
                         QStringLiteral("smtp://127.0.0.1:") + QString::number(freePort()), false);
    connections.setValue(QStringLiteral("Alarm"), QString::fromUtf8("Empfänger"),
                         QStringLiteral("a@b.example"), false);
    connections.setValue(QStringLiteral("MQTT"), QStringLiteral("Broker"),
                         QStringLiteral("mqtt://127.0.0.1:") + QString::number(brokerPort), false);
    connections.setValue(QStringLiteral("MQTT"), QStringLiteral("Abonnements"),
                         QStringLiteral("zigbee2mqtt/+;Zigbee2MQTT"), false);
    connections.save();
}

std::size_t lines(const QString& folder) {
    std::size_t count = 0;
    for (int i = 0; i < kDevices; ++i) {
        QFile file(paths::join(folder, QStringLiteral("Serverdaten/") + device(i) + QStringLiteral(".dat")));
        if (file.open(QIODevice::ReadOnly))
            count += std::size_t(file.readAll().count('\n'));
    }
    return count;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!QFile::exists(QStringLiteral("/usr/sbin/mosquitto"))) {
        std::printf("mqtt vs tcp: mosquitto is not installed, nothing measured\n");
        return 1;
    }
    mosquitto_lib_init();
    QTemporaryDir brokerDir;
    const quint16 brokerPort = freePort();
    QFile config(brokerDir.filePath(QStringLiteral("mosquitto.conf")));
    config.open(QIODevice::WriteOnly);
    config.write(
        QStringLiteral("user root\nlistener %1 127.0.0.1\nallow_anonymous true\nmax_queued_messages 10000\n")
            .arg(brokerPort)
            .toUtf8());
    config.close();
    QProcess broker;
    broker.setStandardErrorFile(QProcess::nullDevice());
    broker.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), config.fileName()});
    broker.waitForStarted();
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, brokerPort);
        if (probe.waitForConnected(100))
            break;
        QThread::msleep(50);
    }

    std::vector<double> tcp;
    std::vector<double> mqtt;
    const auto run = [&](bool overMqtt, int round) {
        QTemporaryDir dir;
        const quint16 sensorPort = freePort();
        writeSettings(dir.path(), sensorPort, brokerPort);
        monitoring::SensorService service(dir.path());
        service.start();
        while (!service.mqtt() || !service.mqtt()->isConnected())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double ms = medianMs(1, [&] {
            std::atomic<bool> sent{false};
            std::thread client([&] {
                if (overMqtt)
                    feedMqtt(brokerPort, round);
                else
                    feedTcp(sensorPort, round);
                sent = true;
            });
            // Done when every reading is stored, not when the last one left the publisher.
            while (!sent || (overMqtt && service.mqtt()->readingCount() < kReadings))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            client.join();
        });
        if (lines(dir.path()) != std::size_t(kReadings))
            std::fprintf(stderr, "%s: %zu of %d readings stored\n", overMqtt ? "mqtt" : "tcp",
                         lines(dir.path()), kReadings);
        (overMqtt ? mqtt : tcp).push_back(ms);
    };
    run(false, 0); // one pair unmeasured: the disk may still be busy with the benchmark before
    run(true, 0);
    tcp.clear();
    mqtt.clear();
    for (int round = 0; round < kRuns; ++round) {
        run(round % 2 == 0, round);
        run(round % 2 != 0, round);
    }
    std::vector<double> sortedTcp = tcp;
    std::vector<double> sortedMqtt = mqtt;
    std::sort(sortedTcp.begin(), sortedTcp.end());
    std::sort(sortedMqtt.begin(), sortedMqtt.end());
    std::printf("readings/s into the service: tcp %.0f, mqtt %.0f\n",
                kReadings * 1000.0 / sortedTcp[sortedTcp.size() / 2],
                kReadings * 1000.0 / sortedMqtt[sortedMqtt.size() / 2]);
    // Time for the same readings: MQTT may take at most 1/0.9 of the time over TCP.
    printPairedRatio("mqtt vs tcp into the service, 400 readings", mqtt, tcp, 1.0 / 0.9);
    broker.terminate();
    broker.waitForFinished(5000);
    return 0;
}
