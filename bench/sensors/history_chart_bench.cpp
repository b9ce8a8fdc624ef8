// A year of readings every five minutes (105,120 lines) in the log viewer: reading the history into
// day rows and chart points, and painting the chart at full-HD width. The baseline is the least any
// viewer must do: read the file and split it into lines; painting is measured against it too.
#include "BenchSupport.h"

#include "sensors/HistoryTable.h"
#include "sensors/ReadingsChart.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kühlraum 1.dat"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QDateTime when(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < 365 * 288; ++i, when = when.addSecs(300))
            file.write(
                QStringLiteral("%1#%2###login#Thermometer#Kühlraum 1#%3#1.2#192.168.0.31\n")
                    .arg(when.toString(QStringLiteral("dd.MM.yyyy")), when.toString(QStringLiteral("HH:mm")))
                    .arg(4.0 + (i % 37) / 10.0)
                    .toUtf8());
    }

    // Each figure and its baseline in turns: work beside the benchmark meets both alike.
    const auto readAndSplit = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        keep(text.split(u'\n'));
    };
    sensors::History history;
    const auto [reading, baseline] = alternatingMedianMs(
        7, [&] { history = sensors::readHistory(path); }, readAndSplit);
    printRatio("log viewer: read a year of history", reading, baseline, 4.0);

    ReadingsChart chart;
    chart.resize(1900, 400);
    chart.setReadings(history.readings);
    chart.setLimits({2.0, 8.0});
    QImage picture(chart.size(), QImage::Format_ARGB32_Premultiplied);
    const auto [painting, splitting] = alternatingMedianMs(
        7, [&] { chart.render(&picture); }, readAndSplit);
    printRatio("log viewer: paint a year on the chart", painting, splitting, 0.5);
    std::printf("   (%lld readings on %lld columns)\n", static_cast<long long>(history.readings.size()),
                static_cast<long long>(chart.drawnColumns().size()));

    // Years of readings every minute, about 50 MB: what the viewer does before its first rows show,
    // against no more than reading the file.
    const QString big = dir.filePath(QStringLiteral("Gefrierraum.dat"));
    {
        QFile file(big);
        file.open(QIODevice::WriteOnly);
        QDateTime when(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
        QByteArray block;
        for (int i = 0; i < 810753; ++i, when = when.addSecs(60)) {
            block += QStringLiteral("%1###login#Thermometer#Gefrierraum Süd#%2#1.2#192.168.0.32\n")
                         .arg(when.toString(QStringLiteral("dd.MM.yyyy#HH:mm")))
                         .arg(-18.0 + (i % 41) / 10.0)
                         .toUtf8();
            if (block.size() > (1 << 20)) {
                file.write(block);
                block.clear();
            }
        }
        file.write(block);
    }
    const auto [bigReading, bareRead] = alternatingMedianMs(
        5, [&] { history = sensors::readHistory(big); },
        [&] {
            QFile file(big);
            file.open(QIODevice::ReadOnly);
            keep(file.readAll());
        });
    printRatio("log viewer: rows of a 50 MB history", bigReading, bareRead, 4.0);
    std::printf("   (%lld bytes, %lld days, %.0f ms)\n", static_cast<long long>(QFileInfo(big).size()),
                static_cast<long long>(history.rows.size()), bigReading);
    return 0;
}
