/*
 * Gathers the figures for the HACCP report and prints it or saves it as a PDF. deviceReports reads
 * the limit trace and the stored limits, then builds each device's report from its history file on
 * the thread pool. printReport lays out the pages with the printer's own text widths and draws
 * each chart into the box its page item reserves. Progress is reported in steps, first one per
 * device and then one per page. A false answer from the progress callback while the figures are
 * gathered stops the work with no result.
 */
#include "haccp/HaccpPrint.h"

#include "platform/Paths.h"
#include "platform/PrintDevice.h"
#include "sensors/HistoryTable.h"
#include "sensors/LimitTrace.h"
#include "sensors/ReadingsChart.h"
#include "sensors/SensorKeys.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

namespace haccpprint {
namespace {
constexpr QSizeF kA4Mm(210.0, 297.0);

QString dataFolder(const Request& request) {
    return paths::join(request.programFolder, sensors::kDataFolder);
}

QByteArray historyBytes(const Request& request, const QString& device) {
    QFile file(paths::join(dataFolder(request), device));
    // A file that cannot be opened yields empty bytes rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<double> storedLimit(const SSaveIni& prefs, const QString& key) {
    QString value;
    prefs.getValue(prefs::kSectionDevices, key, value);
    return sensors::limitValue(value);
}

// The viewer's chart of the period's readings with each limit drawn as long as it was in force,
// laid out at a screen-like size and scaled into the box, so that its lettering keeps its proportions.
void drawChart(PrintDevice& device, const QRect& box, const QList<sensors::HistoryReading>& readings,
               const QList<ReadingsChart::LimitStep>& limits) {
    ReadingsChart chart;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    chart.setFont(font);
    const int width = 1800;
    // The chart is laid out 1800 pixels wide with the box's aspect ratio, but at least 200 pixels
    // high; a box of 1000 by 500 gives 1800 by 900. The qMax(1, ...) avoids a division by zero for
    // an empty box.
    chart.resize(width, qMax(200, width * box.height() / qMax(1, box.width())));
    chart.setReadings(readings);
    chart.setLimitSteps(limits);
    device.drawScaled(box, chart.size(), [&chart](QPainter& painter) {
        // The chart area is filled white first, so the picture has a white background on the page.
        painter.fillRect(chart.rect(), Qt::white);
        chart.paint(painter);
    });
}
} // namespace

std::optional<QList<haccp::DeviceReport>> deviceReports(const Request& request, const SSaveIni& prefs,
                                                        bool chartReadings, const Progress& progress) {
    const sensors::LimitTrace trace = sensors::readLimitChanges(dataFolder(request));
    // The store is read here; each device's file is read and worked through on the thread pool,
    // and the reports are taken in order.
    std::atomic<bool> cancelled = false;
    QList<QFuture<haccp::DeviceReport>> running;
    for (const QString& device : request.devices) {
        // The limits in force now come from the preferences. The device counts as switched off
        // only when its setting is exactly "1".
        const haccp::DeviceLimits now{
            storedLimit(prefs, device + sensors::kMinSuffix),
            storedLimit(prefs, device + sensors::kMaxSuffix),
            sensors::storedDeviceSetting(prefs, device, sensors::kSwitchedOffSuffix) == QStringLiteral("1")};
        // The task captures request, trace and cancelled by reference. This works because the
        // function waits on every future, through result or waitForFinished, before it returns. A
        // task that starts after a cancel returns an empty report without reading its file.
        running.append(QtConcurrent::run([&request, &trace, &cancelled, device, now, chartReadings] {
            if (cancelled)
                return haccp::DeviceReport();
            return haccp::deviceReport(device, historyBytes(request, device), now, trace, request.from,
                                       request.to, chartReadings);
        }));
    }
    QList<haccp::DeviceReport> reports;
    for (QFuture<haccp::DeviceReport>& report : running) {
        // Results are taken in the order of request.devices, so the reports line up with it
        // whatever order the tasks finish in.
        reports.append(report.result());
        if (progress && !progress(int(reports.size()), int(running.size()))) {
            cancelled = true;
            for (QFuture<haccp::DeviceReport>& other : running)
                other.waitForFinished();
            return std::nullopt;
        }
    }
    return reports;
}

std::optional<recipeprint::Outcome> printReport(const Request& request, const SSaveIni& prefs,
                                                const QDateTime& now, const Progress& progress) {
    // Steps: the figures of each device, then the pages.
    const int devices = int(request.devices.size());
    int total = devices;
    // total starts as the device count and is raised to devices plus pages once the pages are
    // known, so the same step lambda reports both phases.
    const auto step = [&](int done) { return !progress || progress(done, total); };
    std::optional<QList<haccp::DeviceReport>> reports =
        deviceReports(request, prefs, true, [&](int done, int) { return step(done); });
    if (!reports)
        return std::nullopt;

    // This is the number of minutes since the epoch at the period's first midnight, read as UTC; a
    // limit step with no valid time starts there.
    const qint64 fromMinute = QDateTime(request.from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() / 60;
    QHash<QString, const haccp::DeviceReport*> byDevice;
    for (const haccp::DeviceReport& report : *reports)
        byDevice.insert(report.device, &report);
    const auto drawChartOf = [&](PrintDevice& printer, const printpage::Item& item) {
        // An item whose text names no gathered report is skipped, which leaves its box empty.
        const haccp::DeviceReport* report = byDevice.value(item.text);
        if (!report)
            return;
        QList<ReadingsChart::LimitStep> steps;
        for (const auto& [when, limits] : haccp::limitSteps(*report))
            // Counted like the readings: local time read as if it were UTC.
            steps.append({when.isValid()
                              ? QDateTime(when.date(), when.time(), Qt::UTC).toSecsSinceEpoch() / 60
                              : fromMinute,
                          {limits.lower, limits.upper}});
        drawChart(printer, item.box, report->chartReadings, steps);
    };

    // The limit changes are read again here for the header's trace lines that name no device.
    const sensors::LimitTrace trace = sensors::readLimitChanges(dataFolder(request));
    const haccp::ReportHeader header{request.workspace,
                                     request.from,
                                     request.to,
                                     now,
                                     request.madeBy.isEmpty() ? sensors::systemAccount() : request.madeBy,
                                     haccp::unreadableWithoutDevice(trace, request.from)};
    const QString title = haccp::reportTitle(request.workspace, request.from, request.to);
    QString pdfName = title + QStringLiteral(".pdf");
    // Slashes, backslashes and control characters become '_' so the title can serve as a file
    // name; a workspace "A/B" gives "HACCP A_B ...".
    for (QChar& c : pdfName)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';

    return recipeprint::printOrSaveAs(pdfName, request.programFolder, kA4Mm, false, [&](PrintDevice& device) {
        if (!device.isValid() || !device.begin(title))
            return false;
        // The pages are laid out with the printer's own text widths, so wrapping and column widths
        // match what is printed.
        const QList<printpage::Items> pages = haccp::reportPages(
            header, *reports, device.paper(), [&device](const QString& text, const printpage::Font& font) {
                return device.textWidth(text, font);
            });
        total = devices + int(pages.size());
        for (qsizetype n = 0; n < pages.size(); ++n) {
            // If a new page cannot be started, the job is ended and the callback reports failure.
            if (n > 0 && !device.newPage()) {
                device.end();
                return false;
            }
            // On each page, charts are drawn before the texts.
            for (const printpage::Item& item : pages[n])
                if (item.kind == printpage::Item::Kind::Picture)
                    drawChartOf(device, item);
            device.drawTexts(pages[n]);
            // The job runs to its end once started; the steps only keep the window answering.
            step(devices + int(n) + 1);
        }
        return device.end();
    });
}

QString messageLine(const recipeprint::Outcome& outcome) {
    return recipeprint::messageLine(outcome, QStringLiteral("HACCP-Bericht"));
}

} // namespace haccpprint
