// Readings per second through the sensor service (server, history files, alarm rules) against the
// window's server (the same station without alarms), both fed by 20 sensors over TCP on 127.0.0.1
// from a thread of their own; and the resident memory of `mehlora --sensoren` serving 20 devices.
#include "BenchSupport.h"

#include "monitoring/SensorService.h"
#include "platform/Paths.h"
#include "sensors/SensorStation.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kDevices = 20;
constexpr int kReadings = 400; // per timed run, spread over the devices (each one fsynced twice)
constexpr int kRuns = 15;

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0); // free on every address, as the server listens on all
    return probe.serverPort();
}

// Each sensor from an address of its own: the server keeps one connection per address.
int connectTo(quint16 port, int sensor) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 10 + sensor);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        ::usleep(20000);
    }
    ::close(fd);
    return -1;
}

// 20 sensors, each answered before it sends again; true when every reading got its "OK".
bool feed(quint16 port, int readings, int round) {
    std::vector<int> sensors;
    for (int i = 0; i < kDevices; ++i)
        sensors.push_back(connectTo(port, i));
    bool ok = true;
    for (int n = 0; n < readings && ok; ++n) {
        const int i = n % kDevices;
        const QByteArray message = QStringLiteral("login#Thermometer#Kühlraum %1#%2#1.0")
                                       .arg(i, 2, 10, QLatin1Char('0'))
                                       .arg(4.0 + ((round * readings + n) % 10) / 10.0)
                                       .toUtf8();
        ok = ::send(sensors[i], message.constData(), size_t(message.size()), 0) == message.size();
        char reply[4];
        size_t got = 0;
        while (ok && got < sizeof reply) {
            const ssize_t r = ::recv(sensors[i], reply + got, sizeof reply - got, 0);
            ok = r > 0;
            got += r > 0 ? size_t(r) : 0;
        }
    }
    for (int fd : sensors)
        ::close(fd);
    return ok;
}

// Runs the event loop until the sensors of another thread are done.
double timedFeed(quint16 port, int round) {
    return medianMs(1, [&] {
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread client([&] {
            ok = feed(port, kReadings, round);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        client.join();
        if (!ok)
            std::fprintf(stderr, "a reading was not answered\n");
    });
}

void writeSettings(const QString& folder, quint16 port) {
    SSaveIni prefs(paths::join(folder, prefs::kFileName));
    prefs.setValue(prefs::kServerStart.section, prefs::kServerStart.key, QStringLiteral("1"), false);
    prefs.setValue(prefs::kServerPort.section, prefs::kServerPort.key, QString::number(port), false);
    for (int i = 0; i < kDevices; ++i)
        prefs.setValue(prefs::kSectionDevices,
                       QStringLiteral("Kühlraum %1.dat-MAX").arg(i, 2, 10, QLatin1Char('0')),
                       QStringLiteral("8.0"), false);
    prefs.save();
    // Alarms on, to a mail server that is not there: the rules run for every reading.
    SSaveIni connections(paths::join(folder, QStringLiteral("Verbindungen.ini")));
    connections.setValue(QStringLiteral("Alarm"), QStringLiteral("SMTP Server"),
                         QStringLiteral("smtp://127.0.0.1:") + QString::number(freePort()), false);
    connections.setValue(QStringLiteral("Alarm"), QString::fromUtf8("Empfänger"),
                         QStringLiteral("a@b.example"), false);
    connections.save();
}

double residentMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    std::vector<double> window;
    std::vector<double> service;
    const auto windowRun = [&](int run) {
        QTemporaryDir dir;
        const quint16 port = freePort();
        writeSettings(dir.path(), port);
        auto prefs = std::make_shared<SSaveIni>(paths::join(dir.path(), prefs::kFileName));
        prefs->load();
        auto firmware =
            std::make_shared<SSaveIni>(paths::join(dir.path(), QStringLiteral("UpdateController.ini")));
        sensors::SensorStation station(
            paths::join(dir.path(), QStringLiteral("Serverdaten")), [prefs] { return prefs; },
            [firmware] { return firmware; }, {});
        station.start(port);
        window.push_back(timedFeed(port, run));
    };
    const auto serviceRun = [&](int run) {
        QTemporaryDir dir;
        const quint16 port = freePort();
        writeSettings(dir.path(), port);
        monitoring::SensorService station(dir.path());
        station.start();
        service.push_back(timedFeed(port, run));
    };
    // One pair unmeasured: the disk may still be busy with what the benchmark before left behind.
    windowRun(0);
    serviceRun(0);
    window.clear();
    service.clear();
    // Each goes first in every other run: the disk's pace drifts over a run of fsyncs.
    for (int run = 0; run < kRuns; ++run) {
        if (run % 2 == 0) {
            windowRun(run);
            serviceRun(run);
        } else {
            serviceRun(run);
            windowRun(run);
        }
    }
    std::vector<double> sortedWindow = window;
    std::vector<double> sortedService = service;
    std::sort(sortedWindow.begin(), sortedWindow.end());
    std::sort(sortedService.begin(), sortedService.end());
    std::printf("readings/s: window server %.0f, service %.0f\n",
                kReadings * 1000.0 / sortedWindow[sortedWindow.size() / 2],
                kReadings * 1000.0 / sortedService[sortedService.size() / 2]);
    // Time for the same readings: the service may take at most 1/0.9 of the window's time.
    printPairedRatio("service vs window server, 400 readings", service, window, 1.0 / 0.9);

    const QString program = QStringLiteral(MEHLORA_EXECUTABLE);
    if (program.isEmpty())
        return 0;
    QTemporaryDir dir;
    const quint16 port = freePort();
    writeSettings(dir.path(), port);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("--sensoren"), dir.path()});
    process.waitForStarted();
    double rss = -1;
    std::atomic<bool> done{false};
    std::thread client([&] {
        feed(port, 400, 0);
        done = true;
    });
    client.join();
    rss = residentMegabytes(process.processId());
    process.terminate();
    process.waitForFinished(10000);
    std::printf("%-44s %9.1f MB / %9.1f MB = %5.2fx (limit 1.0x) %s\n", "service resident memory, 20 devices",
                rss, 40.0, rss / 40.0, rss >= 0 && rss <= 40.0 ? "ok" : "OVER");
    return 0;
}
