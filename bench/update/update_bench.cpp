// What the update host costs the start: the version check and the firmware list together, against
// a host on 127.0.0.1 that answers (the baseline), a closed port, and a server that accepts the
// connection and never answers. A dead host must cost the start at most about 2 seconds.
#include "BenchSupport.h"
#include "settings/SSaveIni.h"
#include "settings/Connections.h"
#include "update/DownloadFile.h"
#include "update/StartupCheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Each dead-host case is held to 2,000 ms in report.
constexpr double kBoundMs = 2000;

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Accepts every connection on 127.0.0.1 and keeps it open without a byte in reply.
class SilentServer {
public:
    // Port 0 lets the system pick a port, read back with getsockname; the thread accepts
    // connections and only stores their descriptors, so clients connect but never get a byte.
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int peer = ::accept(m_socket, nullptr, nullptr);
                // accept fails once the destructor shuts down and closes the listening socket;
                // m_stop also stops a connection accepted after the stop.
                if (peer < 0 || m_stop)
                    break;
                m_held.push_back(peer);
            }
        });
    }
    // Order matters: shutdown unblocks accept, join waits for the thread, and only then are the
    // held descriptors closed, since the thread appends to m_held until it ends.
    ~SilentServer() {
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
        for (int peer : m_held)
            ::close(peer);
    }
    quint16 port = 0;

private:
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_held;
    std::thread m_thread;
};

// The host address is written and saved under folder, so the next startCost run, given only
// folder, sees it.
void configure(const QString& folder, const QString& address) {
    using namespace connections;
    SSaveIni store(folder + kFileName);
    store.setValue(kUpdateHost.section, kUpdateHost.key, address, false);
    store.save();
}

// One start's requests to the host, as the main window makes them.
double startCost(const QString& folder, int runs) {
    // A fresh StartupCheck each run, so nothing carries from one run to the next; both requests
    // are timed together as one start.
    return medianMs(runs, [&] {
        update::StartupCheck check;
        keep(check.newerVersion(folder, QStringLiteral("Version: 1.0.0.0\n")));
        keep(check.downloadFirmwareList(folder, folder + QStringLiteral("UpdateController.ini")));
    });
}

// Prints the comparison with the baseline, then ok or OVER against 2,000 ms.
void report(const char* name, double measured, double baseline) {
    printReport(name, measured, baseline);
    std::printf("%-44s %9.3f ms of %.0f ms %s\n", "  bound for a dead host", measured, kBoundMs,
                measured <= kBoundMs ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir served;
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    // The served version equals the one startCost passes, 1.0.0.0.
    QFile version(served.path() + QStringLiteral("/version.txt"));
    version.open(QIODevice::WriteOnly);
    version.write("Version: 1.0.0.0\n");
    version.close();
    QFile firmware(served.path() + QStringLiteral("/UpdateController.ini"));
    firmware.open(QIODevice::WriteOnly);
    firmware.write("[Thermometer]\nVersion=1.2\nURL=http://127.0.0.1/fw.bin\n");
    firmware.close();

    const quint16 httpPort = freePort();
    QProcess http;
    http.setStandardOutputFile(QProcess::nullDevice());
    http.setStandardErrorFile(QProcess::nullDevice());
    http.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                QStringLiteral("127.0.0.1"), QString::number(httpPort), QStringLiteral("--directory"),
                served.path()});
    // The host is up once it serves the firmware list.
    const QString probe = QStringLiteral("http://127.0.0.1:%1/UpdateController.ini").arg(httpPort);
    QDeadlineTimer deadline(15000);
    // If the process does not start, up is false and the loop is skipped; otherwise it retries
    // every 50 ms until the probe download succeeds or 15 s pass.
    bool up = http.waitForStarted();
    while (up && !update::downloadFile(probe, folder + QStringLiteral("probe.ini"))) {
        up = !deadline.hasExpired();
        QThread::msleep(50);
    }
    if (!up) {
        std::printf("cannot start the HTTP host on 127.0.0.1\n");
        return 1;
    }

    configure(folder, QStringLiteral("http://127.0.0.1:%1").arg(httpPort));
    // Three untimed runs first; the baseline is the median of nine.
    startCost(folder, 3); // warm-up
    const double baseline = startCost(folder, 9);

    // A port just released by freePort, where nothing is expected to listen, so connections are
    // refused.
    configure(folder, QStringLiteral("http://127.0.0.1:%1").arg(freePort()));
    report("update start, port closed", startCost(folder, 5), baseline);

    SilentServer silent;
    // The silent server accepts, so the requests wait for replies that never come.
    configure(folder, QStringLiteral("http://127.0.0.1:%1").arg(silent.port));
    report("update start, server silent", startCost(folder, 3), baseline);

    // main returns 0 even when a case prints OVER.
    http.kill();
    http.waitForFinished();
    return 0;
}
