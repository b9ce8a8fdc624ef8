#pragma once
#include "settings/SSaveIni.h"
#include "platform/Clock.h"
#include "sensors/SensorMessage.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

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

// One sensor message to the server on 127.0.0.1 and the first four bytes of its reply.
inline QByteArray sendReading(quint16 port, const QByteArray& message) {
    QTcpSocket sensor;
    sensor.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    pumpUntil(
        [&] {
            return sensor.state() == QAbstractSocket::ConnectedState ||
                   sensor.state() == QAbstractSocket::UnconnectedState;
        },
        3000);
    if (sensor.state() != QAbstractSocket::ConnectedState)
        return "no connection";
    sensor.write(message);
    QByteArray reply;
    pumpUntil(
        [&] {
            reply += sensor.readAll();
            return reply.size() >= 4;
        },
        3000);
    return reply;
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
