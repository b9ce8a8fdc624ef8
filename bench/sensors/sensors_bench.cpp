// Readings stored per second by the reading processor for 20 devices whose history files already
// hold 500,000 lines each, against a baseline that appends the same lines and rewrites a settings
// file of the same size atomically. Both make each reading durable before the next one; the plain
// append without that is printed too, for information.
#include "BenchSupport.h"

#include "settings/SSaveIni.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "sensors/SensorMessage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int kDevices = 20;
constexpr int kLinesEach = 500000;
constexpr int kBatch = 200; // readings per timed batch, ten per device
constexpr int kRounds = 7;

QString device(int i) { return QStringLiteral("Kühlraum %1").arg(i, 2, 10, QLatin1Char('0')); }

QString message(int i, int k) {
    return QStringLiteral("login#Thermometer#%1#%2#1.0#192.168.0.%3")
        .arg(device(i))
        .arg(4.0 + (k % 10) / 10.0)
        .arg(20 + i);
}

void fillHistory(const QString& path, int i) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block;
    for (int k = 0; k < kLinesEach; ++k) {
        block += QStringLiteral("07.03.2024#05:04###%1\n").arg(message(i, k)).toUtf8();
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
}

// The least any program must do per reading: append the line, rewrite the settings file.
void baseline(const QString& folder, const QString& prefsPath, const QByteArray& prefsBytes, int round,
              bool sync) {
    for (int n = 0; n < kBatch; ++n) {
        const int i = n % kDevices;
        const QString path = folder + device(i) + QStringLiteral(".dat");
        const QByteArray line = QStringLiteral("07.03.2024#05:04###%1\n").arg(message(i, round * kBatch + n)).toUtf8();
        if (sync) {
            atomicfile::append(path, line); // written and on the disk
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Append);
            file.write(line);
        }
        atomicfile::write(prefsPath, prefsBytes);
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Serverdaten/"));
    QDir().mkpath(data);
    for (int i = 0; i < kDevices; ++i)
        fillHistory(data + device(i) + QStringLiteral(".dat"), i);

    auto prefs = std::make_shared<SSaveIni>(dir.filePath(QStringLiteral("Prefs.ini")));
    for (int i = 0; i < kDevices; ++i) {
        prefs->setValue(QStringLiteral("Server Gerät"), device(i) + QStringLiteral(".dat-MIN"),
                        QStringLiteral("2"), false);
        prefs->setValue(QStringLiteral("Server Gerät"), device(i) + QStringLiteral(".dat-MAX"),
                        QStringLiteral("8"), false);
        prefs->setValue(QStringLiteral("Server Gerät"), device(i) + QStringLiteral(".dat-LAST"),
                        QStringLiteral("07.03.2024#05:04###") + message(i, 0), false);
    }
    prefs->save();
    const QByteArray prefsBytes = prefs->toBytes();
    const QString baselinePrefs = dir.filePath(QStringLiteral("Baseline.ini"));

    sensors::SensorReadings readings(
        data, [&] { return prefs; }, [] { return nullptr; }, {});
    int round = 0;
    std::vector<double> measured, durable, plain;
    for (int r = 0; r < kRounds; ++r, ++round) {
        plain.push_back(medianMs(1, [&] { baseline(data, baselinePrefs, prefsBytes, round, false); }));
        durable.push_back(medianMs(1, [&] { baseline(data, baselinePrefs, prefsBytes, round, true); }));
        measured.push_back(medianMs(1, [&] {
            for (int n = 0; n < kBatch; ++n)
                keep(readings.processSensorMessage(message(n % kDevices, round * kBatch + n)));
        }));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ms = median(measured);
    printRatio("sensor readings, 20 x 500,000 lines", ms, median(durable), 1.5);
    std::printf("%-44s %9.0f readings/s (durable baseline %.0f/s, plain append %.0f/s)\n",
                "sensor readings stored", kBatch * 1000.0 / ms, kBatch * 1000.0 / median(durable),
                kBatch * 1000.0 / median(plain));
    return ms <= 1.5 * median(durable) ? 0 : 1;
}
