/*
 * Lays out the printed HACCP temperature report as pages of positioned items through a pageflow
 * Flow, which holds the current pages, the y position and the fonts. reportPages writes the title
 * block and then calls deviceSection for each device in the given order. Each section adds the
 * device's limits and their changes, a chart placeholder, the day table and the deviations table,
 * and the tables go through tableWithHeader. Each block first asks the flow to ensure room, so a
 * heading does not end up alone at the foot of a page. Footers are added only after the last page
 * exists, because they show the total page count.
 */
#include "haccp/HaccpPages.h"

#include "platform/Clock.h"
#include "sensors/SensorKeys.h"

#include <QHash>
#include <algorithm>

namespace haccp {
namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Rounds to one decimal place; for example, 3.14159 gives "3.1".
QString figure(double value) { return QString::asprintf("%.1f", value); }

QString limitText(const std::optional<double>& limit) {
    // A missing limit prints as "keiner".
    return limit ? figure(*limit) : QStringLiteral("keiner");
}

QString limitsLine(const DeviceLimits& limits) {
    return QStringLiteral("MIN %1   MAX %2%3")
        .arg(limitText(limits.lower), limitText(limits.upper),
             limits.switchedOff ? QStringLiteral("   ausgeschaltet") : QString());
}

QString changeValue(const LimitChange& change, const QString& value) {
    // The switched-off field prints "ja" for "1" and "nein" for anything else, including an empty
    // value; for other fields an empty value prints "keiner".
    if (change.what == sensors::kWhatSwitchedOff)
        return value == QStringLiteral("1") ? QStringLiteral("ja") : QStringLiteral("nein");
    return value.isEmpty() ? QStringLiteral("keiner") : value;
}

using pageflow::Flow;
using pageflow::Table;

// A table whose header row comes again on every page it runs onto, under `name`.
void tableWithHeader(Flow& flow, const QString& name, const QString& device, const QStringList& header,
                     const QList<QStringList>& rows) {
    const Table table = flow.table(header, rows);
    // The name, the header and a first row stay together.
    flow.ensure(flow.lineHeight(flow.bold) * 2 + flow.lineHeight(table.font));
    flow.line(name, flow.bold);
    flow.row(table, header, table.bold);
    // The continuation captures the local table by reference, so it must be cleared before this
    // function returns. Clearing it also keeps later lines from repeating this table's header on a
    // new page.
    flow.continuation = [&flow, &table, name, device] {
        flow.line(QStringLiteral("%1, %2 (Fortsetzung)").arg(device, name), flow.bold);
        flow.row(table, table.header, table.bold);
    };
    for (const QStringList& row : rows)
        flow.row(table, row, table.font);
    flow.continuation = nullptr;
}

void deviceSection(Flow& flow, const DeviceReport& report) {
    // The chart reserves 65 mm of height, and the last 3 mm of that stay empty below the picture's
    // box.
    const int chartHeight = 65 * flow.mm;
    const QString name = deviceName(report.device);
    // The heading stays with its limits, and with the chart when there is one.
    flow.ensure(flow.lineHeight(flow.heading) * 4 + (report.readings == 0 ? 0 : chartHeight));
    flow.gap();
    flow.line(QStringLiteral("Gerät: ") + name, flow.heading);
    flow.line(QStringLiteral("Grenzwerte zu Beginn: ") + limitsLine(report.limitsAtStart), flow.body);
    if (report.changes.isEmpty()) {
        flow.line(QStringLiteral("Keine Änderung der Grenzwerte im Zeitraum."), flow.body);
    } else {
        flow.line(QStringLiteral("Änderungen der Grenzwerte:"), flow.bold);
        for (const LimitChange& change : report.changes)
            flow.line(QStringLiteral("%1   %2 von %3 auf %4   durch %5")
                          .arg(stampText(change.when, true), change.what,
                               changeValue(change, change.oldValue), changeValue(change, change.newValue),
                               change.who),
                      flow.body, flow.left + 4 * flow.mm);
        flow.line(QStringLiteral("Grenzwerte am Ende: ") + limitsLine(report.limitsAtEnd), flow.body);
    }
    if (!report.unreadableHistory.isEmpty())
        flow.labelled(QStringLiteral("Verlauf: "), unreadableText(report.unreadableHistory), flow.body);
    if (!report.unreadableTrace.isEmpty())
        flow.labelled(sensors::kTraceFile + QStringLiteral(": "), unreadableText(report.unreadableTrace),
                      flow.body);
    if (report.readings == 0) {
        flow.line(QStringLiteral("Keine Messwerte im Zeitraum."), flow.body);
        return;
    }

    // Room for the whole chart is made before it is placed, because the picture item goes onto the
    // flow's last page at the current y and is never split.
    flow.ensure(chartHeight);
    printpage::Item chart;
    chart.kind = printpage::Item::Kind::Picture;
    chart.box = QRect(flow.left, flow.y, flow.right - flow.left, chartHeight - 3 * flow.mm);
    chart.text = report.device;
    flow.pages.last().append(chart);
    flow.y += chartHeight;

    QList<QStringList> days;
    for (const DayFigures& day : report.days) {
        if (day.readings == 0)
            days.append({day.day.toString(kDateFormat), QStringLiteral("0"), QStringLiteral("-"),
                         QStringLiteral("-"), QStringLiteral("-"), durationText(day.longestGapSecs)});
        else
            days.append({day.day.toString(kDateFormat), QString::number(day.readings), figure(day.lowest),
                         figure(day.highest), figure(day.mean), durationText(day.longestGapSecs)});
    }
    tableWithHeader(flow, QStringLiteral("Tageswerte"), name,
                    {QStringLiteral("Datum"), QStringLiteral("Messwerte"), QStringLiteral("Tiefster"),
                     QStringLiteral("Höchster"), QStringLiteral("Mittel"), QStringLiteral("Längste Lücke")},
                    days);

    flow.gap();
    if (report.deviations.isEmpty()) {
        flow.line(QStringLiteral("Keine Abweichungen im Zeitraum."), flow.bold);
    } else {
        QList<QStringList> rows;
        for (const Deviation& d : report.deviations) {
            // An invalid end means the deviation was still running when the period ended. The end
            // then reads "noch offen", and the duration gets "≥ " because it is only a lower
            // bound.
            const QString end = d.end.isValid() ? stampText(d.end) : QStringLiteral("noch offen");
            const QString duration = d.end.isValid() ? durationText(d.durationSecs)
                                                     : QStringLiteral("≥ ") + durationText(d.durationSecs);
            QString reason = d.reason.isEmpty() ? QStringLiteral("kein Grund angegeben") : d.reason;
            // The author of a reason is named only when a reason was actually given.
            if (!d.reason.isEmpty() && !d.reasonBy.isEmpty())
                reason += QStringLiteral(" (von %1)").arg(d.reasonBy);
            rows.append({stampText(d.start), end, duration, figure(d.extreme),
                         (d.above ? QStringLiteral("MAX ") : QStringLiteral("MIN ")) + figure(d.limit),
                         reason});
        }
        tableWithHeader(flow, QStringLiteral("Abweichungen"), name,
                        {QStringLiteral("Beginn"), QStringLiteral("Ende"), QStringLiteral("Dauer"),
                         QStringLiteral("Extremwert"), QStringLiteral("Grenze"), QStringLiteral("Grund")},
                        rows);
        // Only the last row is checked here; when its end is invalid, a closing line says it was
        // still open.
        if (!report.deviations.last().end.isValid())
            flow.line(QStringLiteral("Die letzte Abweichung dauerte am Ende des Zeitraums noch an."),
                      flow.body);
    }
    flow.gap();
    // The share is a fraction printed as a percentage with one decimal, so 0.987 gives "98.7 %".
    // Without a share, the line says it cannot be determined.
    flow.line(
        report.shareWithin
            ? QStringLiteral("Anteil der Zeit innerhalb der Grenzen: %1 %")
                  .arg(QString::asprintf("%.1f", *report.shareWithin * 100))
            : QStringLiteral("Anteil der Zeit innerhalb der Grenzen: nicht bestimmbar (nur ein Messwert)"),
        flow.bold);
}
} // namespace

QString reportTitle(const QString& workspace, const QDate& from, const QDate& to) {
    return QStringLiteral("HACCP %1 %2 bis %3")
        .arg(workspace, from.toString(kDateFormat), to.toString(kDateFormat));
}

QString deviceName(const QString& device) {
    // Only a trailing suffix is removed; a name without it is returned unchanged.
    return device.endsWith(sensors::kHistorySuffix) ? device.chopped(sensors::kHistorySuffix.size()) : device;
}

QString stampText(const QDateTime& time, bool seconds) {
    // The text from repeatedHourMark is appended to mark the hour that comes twice. Seconds are
    // shown only when asked for, as the limit-change lines do.
    return time.toString(seconds ? QStringLiteral("dd.MM.yyyy HH:mm:ss")
                                 : QStringLiteral("dd.MM.yyyy HH:mm")) +
           repeatedHourMark(time);
}

QString unreadableText(const UnreadableLines& lines) {
    QStringList parts;
    // Each entry is a date with a count of lines. The first arg fills in the count, and the second
    // fills in the singular or plural wording and the date. A count of 1 with an invalid date
    // gives "1 unlesbare Zeile ohne Datum".
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        parts.append(
            QStringLiteral("%1 %2 %3")
                .arg(it.value())
                .arg(it.value() == 1 ? QStringLiteral("unlesbare Zeile") : QStringLiteral("unlesbare Zeilen"),
                     it.key().isValid() ? QStringLiteral("am ") + it.key().toString(kDateFormat)
                                        : QStringLiteral("ohne Datum")));
    return parts.join(QStringLiteral(", "));
}

QList<printpage::Items> reportPages(const ReportHeader& header, const QList<DeviceReport>& devices,
                                    const printpage::Paper& paper, const TextWidth& width) {
    Flow flow(paper, width);
    flow.line(QStringLiteral("HACCP-Temperaturbericht"), flow.title);
    flow.gap();
    // The device names are collected first, so the title block can list every device before any
    // section starts.
    QStringList names;
    for (const DeviceReport& report : devices)
        names.append(deviceName(report.device));
    flow.line(QStringLiteral("Arbeitsbereich: ") + header.workspace, flow.body);
    flow.line(QStringLiteral("Zeitraum: %1 bis %2")
                  .arg(header.from.toString(kDateFormat), header.to.toString(kDateFormat)),
              flow.body);
    flow.labelled(QStringLiteral("Geräte: "), names.join(QStringLiteral(", ")), flow.body);
    flow.line(QStringLiteral("Erstellt am: ") + stampText(header.madeOn), flow.body);
    flow.line(QStringLiteral("Erstellt von: ") + header.madeBy, flow.body);
    flow.line(
        QStringLiteral("Zeiten in Ortszeit (Europe/Berlin), Werte in °C. In der Stunde, die Ende Oktober "
                       "zweimal kommt, steht MESZ für die erste und MEZ für die zweite Runde."),
        flow.body);
    flow.line(QStringLiteral("Die Zeit bis zum nächsten Messwert zählt im Zustand des Messwerts davor, auch "
                             "ohne Messung; die längste Lücke je Tag steht in den Tageswerten."),
              flow.body);
    if (!header.unreadableTrace.isEmpty())
        flow.labelled(sensors::kTraceFile + QStringLiteral(", ohne lesbares Gerät: "),
                      unreadableText(header.unreadableTrace), flow.body);
    for (const DeviceReport& report : devices)
        deviceSection(flow, report);
    flow.gap(2);
    flow.line(QStringLiteral("Geprüft: ________________   Datum: ________________"), flow.bold);

    // Page numbers once the count is known.
    const int count = int(flow.pages.size());
    // The footer font is 3 mm high but at least one pixel, so a very coarse paper still gets a
    // usable size.
    const printpage::Font small{qMax(1, 3 * flow.mm), 400};
    for (int n = 0; n < count; ++n) {
        const QString footer = QStringLiteral("%1 – Seite %2 von %3")
                                   .arg(reportTitle(header.workspace, header.from, header.to))
                                   .arg(n + 1)
                                   .arg(count);
        // Each footer sits 12 mm above the paper's bottom edge. It is wrapped to the printable
        // width and only its first line is kept, so a long title never runs past the width or onto
        // a second line.
        flow.pages[n].append(printpage::text(flow.left, paper.heightPx - 12 * flow.mm,
                                             flow.wrap(footer, flow.right - flow.left, small).first(),
                                             small));
    }
    return flow.pages;
}

} // namespace haccp
