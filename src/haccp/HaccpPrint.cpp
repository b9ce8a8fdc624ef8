#include "haccp/HaccpPrint.h"

#include "haccp/LimitTrace.h"
#include "platform/Paths.h"
#include "platform/PrintDevice.h"
#include "sensors/HistoryTable.h"
#include "sensors/ReadingsChart.h"
#include "sensors/SensorKeys.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QFile>
#include <QHash>
#include <QPainter>

namespace haccpprint {
namespace {
constexpr QSizeF kA4Mm(210.0, 297.0);

QString dataFolder(const Request& request) {
    return paths::join(request.programFolder, sensors::kDataFolder);
}

QByteArray historyBytes(const Request& request, const QString& device) {
    QFile file(paths::join(dataFolder(request), device));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<double> storedLimit(const SSaveIni& prefs, const QString& key) {
    QString value;
    prefs.getValue(prefs::kSectionDevices, key, value);
    return sensors::limitValue(value);
}

// The viewer's chart of the period's readings with each limit drawn as long as it was in force,
// drawn at a screen-like size and scaled into the box, so that its lettering keeps its proportions.
QImage chartImage(const QList<sensors::HistoryReading>& readings,
                  const QList<ReadingsChart::LimitStep>& limits, const QSize& box) {
    ReadingsChart chart;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    chart.setFont(font);
    const int width = 1800;
    chart.resize(width, qMax(200, width * box.height() / qMax(1, box.width())));
    chart.setReadings(readings);
    chart.setLimitSteps(limits);
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.render(&painter);
    return image;
}
} // namespace

QList<haccp::DeviceReport> deviceReports(const Request& request, const SSaveIni& prefs) {
    const QList<haccp::LimitChange> changes = haccp::readLimitChanges(dataFolder(request));
    QList<haccp::DeviceReport> reports;
    for (const QString& device : request.devices) {
        const haccp::DeviceLimits now{storedLimit(prefs, device + sensors::kMinSuffix),
                                      storedLimit(prefs, device + sensors::kMaxSuffix)};
        reports.append(haccp::deviceReport(device, historyBytes(request, device), now, changes, request.from,
                                           request.to));
    }
    return reports;
}

recipeprint::Outcome printReport(const Request& request, const SSaveIni& prefs, const QDateTime& now) {
    const QList<haccp::DeviceReport> reports = deviceReports(request, prefs);
    // The chart takes the viewer's readings of the period's days.
    const qint64 fromMinute = QDateTime(request.from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() / 60;
    const qint64 toMinute = QDateTime(request.to.addDays(1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() / 60;
    QHash<QString, QList<sensors::HistoryReading>> chartReadings;
    QHash<QString, QList<ReadingsChart::LimitStep>> chartLimits;
    for (const haccp::DeviceReport& report : reports) {
        if (report.readings == 0)
            continue;
        QList<sensors::HistoryReading> readings;
        for (const sensors::HistoryReading& reading :
             sensors::historyOf(historyBytes(request, report.device)).readings)
            if (reading.minute >= fromMinute && reading.minute < toMinute)
                readings.append(reading);
        chartReadings.insert(report.device, readings);
        QList<ReadingsChart::LimitStep> steps;
        for (const auto& [when, limits] : haccp::limitSteps(report))
            // Counted like the readings: local time read as if it were UTC.
            steps.append({when.isValid()
                              ? QDateTime(when.date(), when.time(), Qt::UTC).toSecsSinceEpoch() / 60
                              : fromMinute,
                          {limits.lower, limits.upper}});
        chartLimits.insert(report.device, steps);
    }
    const haccp::ReportHeader header{request.workspace, request.from, request.to, now, haccp::actingUser()};
    const QString title = haccp::reportTitle(request.workspace, request.from, request.to);
    QString pdfName = title + QStringLiteral(".pdf");
    for (QChar& c : pdfName)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';

    return recipeprint::printOrSaveAs(pdfName, request.programFolder, kA4Mm, false, [&](PrintDevice& device) {
        if (!device.isValid() || !device.begin(title))
            return false;
        const QList<printpage::Items> pages = haccp::reportPages(header, reports, device.paper());
        for (qsizetype n = 0; n < pages.size(); ++n) {
            if (n > 0 && !device.newPage()) {
                device.end();
                return false;
            }
            for (const printpage::Item& item : pages[n]) {
                if (item.kind == printpage::Item::Kind::Picture)
                    device.draw(item, chartImage(chartReadings.value(item.text), chartLimits.value(item.text),
                                                 item.box.size()));
                else
                    device.draw(item);
            }
        }
        return device.end();
    });
}

QString messageLine(const recipeprint::Outcome& outcome) {
    return recipeprint::messageLine(outcome, QStringLiteral("HACCP-Bericht"));
}

} // namespace haccpprint
