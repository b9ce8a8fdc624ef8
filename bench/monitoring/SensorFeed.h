#pragma once
// Sensors over TCP for the monitoring benchmarks: 20 cold rooms, each from an address of its own.
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace sensorfeed {
constexpr int kDevices = 20;

inline QString device(int i) { return QStringLiteral("Kühlraum %1").arg(i, 2, 10, QLatin1Char('0')); }
inline QString value(int readings, int round, int n) {
    return QString::number(4.0 + ((round * readings + n) % 10) / 10.0);
}

inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0); // free on every address, as the server listens on all
    return probe.serverPort();
}

// Each sensor from an address of its own: the server keeps one connection per address.
inline int connectTo(quint16 port, int sensor) {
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
inline bool feed(quint16 port, int readings, int round) {
    std::vector<int> sensors;
    for (int i = 0; i < kDevices; ++i)
        sensors.push_back(connectTo(port, i));
    bool ok = true;
    for (int n = 0; n < readings && ok; ++n) {
        const int i = n % kDevices;
        const QByteArray message = (QStringLiteral("login#Thermometer#") + device(i) + u'#' +
                                    value(readings, round, n) + QStringLiteral("#1.0"))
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

} // namespace sensorfeed
