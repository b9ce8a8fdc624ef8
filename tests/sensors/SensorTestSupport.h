#pragma once
#include "platform/Clock.h"
#include "sensors/SensorMessage.h"
#include "settings/SSaveIni.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace sensortest {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs the event loop until `done` holds or the time is up; true when it holds. The loop sleeps
// while nothing happens and looks at `done` after every event batch and every millisecond.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    if (done())
        return true;
    QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    tick.start();
    loop.exec();
    return done();
}

// A sensor talking to a server on 127.0.0.1 from this thread (from another local address where
// a test needs one): every wait runs the event loop.
class Sensor {
public:
    explicit Sensor(quint16 port, const char* from = "127.0.0.1") {
        m_socket.bind(QHostAddress(QString::fromLatin1(from)));
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        pumpUntil(
            [this] {
                return m_socket.state() == QAbstractSocket::ConnectedState ||
                       m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            3000);
        m_connected = m_socket.state() == QAbstractSocket::ConnectedState;
    }
    bool connected() const { return m_connected; }
    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Everything received once `bytes` have arrived or the wait is over.
    QByteArray reply(int bytes) {
        pumpUntil(
            [&] {
                m_received += m_socket.readAll();
                return m_received.size() >= bytes;
            },
            3000);
        return std::exchange(m_received, QByteArray());
    }
    QByteArray pending() {
        QCoreApplication::processEvents();
        m_received += m_socket.readAll();
        return std::exchange(m_received, QByteArray());
    }
    bool closedByServer() {
        return pumpUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, 30000);
    }
    // A message and the four bytes of its answer.
    QByteArray say(const QByteArray& message) {
        send(message);
        return reply(4);
    }
    QByteArray say(const QString& message) { return say(message.toUtf8()); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_connected = false;
};

// One message on a connection of its own.
inline QByteArray sendReading(quint16 port, const QByteArray& message) {
    Sensor sensor(port);
    return sensor.connected() ? sensor.say(message) : QByteArray("no connection");
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A data folder, a preferences file and a firmware list in a temporary folder, with the clock
// fixed at a known moment and the surface calls recorded.
struct ReadingsFixture {
    TempDir dir;
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(5, 4, 30))};
    std::shared_ptr<SSaveIni> prefs = std::make_shared<SSaveIni>(dir.file(QStringLiteral("Prefs.ini")));
    std::shared_ptr<SSaveIni> firmware =
        std::make_shared<SSaveIni>(dir.file(QStringLiteral("UpdateController.ini")));
    QList<int> icons;
    QStringList statusTexts;
    QStringList messageLines;
    int lampStops = 0;
    // Limit questions the rules asked for, and the reasons that answer them (none: kept for later).
    QList<std::pair<QString, bool>> asked;
    std::deque<std::optional<QString>> answers;
    sensors::SensorReadings readings{dir.file(QStringLiteral("Serverdaten")), [this] { return prefs; },
                                     [this] { return firmware; }, surface()};

    ReadingsFixture() { Clock::install(&clock); }
    ~ReadingsFixture() { Clock::install(nullptr); }

    sensors::SensorSurface surface() {
        sensors::SensorSurface surface;
        surface.stopLampAnimation = [this] { ++lampStops; };
        surface.setLampIcon = [this](int slot) { icons.append(slot); };
        surface.setStatusLine = [this](const QString& text) { statusTexts.append(text); };
        surface.appendMessageLine = [this](const QString& line) { messageLines.append(line); };
        surface.askReason = [this](const QString& device, bool upper) -> std::optional<QString> {
            asked.append({device, upper});
            if (answers.empty())
                return std::nullopt;
            std::optional<QString> answer = answers.front();
            answers.pop_front();
            return answer;
        };
        return surface;
    }
    QString history(const QString& device) const {
        return QString::fromUtf8(readFile(readings.historyPath(device)));
    }
    QString deviceValue(const QString& key) const {
        QString value;
        prefs->getValue(QStringLiteral("Server Gerät"), key, value);
        return value;
    }
    void setDeviceValue(const QString& key, const QString& value) {
        prefs->setValue(QStringLiteral("Server Gerät"), key, value, true);
    }
};

} // namespace sensortest
