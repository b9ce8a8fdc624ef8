// Readings per second through the sensor service (server, history files, alarm rules) against the
// window's server (the same station without alarms), both fed by 20 sensors over TCP on 127.0.0.1
// from a thread of their own; and the resident memory of `mehlora --sensoren` serving 20 devices.
#include "BenchSupport.h"
#include "SensorFeed.h"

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
using namespace sensorfeed;
constexpr int kReadings = 400; // per timed run, spread over the devices (each one fsynced twice)
constexpr int kRuns = 15;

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
        prefs.setValue(prefs::kSectionDevices, device(i) + QStringLiteral(".dat-MAX"), QStringLiteral("8.0"),
                       false);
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
