#include "haccp/HaccpPages.h"

#include "sensors/SensorKeys.h"

namespace haccp {
namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kStampFormat = QStringLiteral("dd.MM.yyyy HH:mm");

QString figure(double value) { return QString::asprintf("%.1f", value); }

QString limitText(const std::optional<double>& limit) { return limit ? figure(*limit) : QStringLiteral("keiner"); }

QString limitsLine(const DeviceLimits& limits) {
    return QStringLiteral("MIN %1   MAX %2").arg(limitText(limits.lower), limitText(limits.upper));
}

QString changeValue(const LimitChange& change, const QString& value) {
    if (change.what == kWhatSwitchedOff)
        return value == QStringLiteral("1") ? QStringLiteral("ja") : QStringLiteral("nein");
    return value.isEmpty() ? QStringLiteral("keiner") : value;
}

// Lays out lines top to bottom and starts a new page when the next block does not fit.
class Flow {
public:
    explicit Flow(const printpage::Paper& paper)
        : mm(paper.pixelsPerMm()), left(15 * mm), right(paper.widthPx - 15 * mm),
          bottom(paper.heightPx - 18 * mm), body{qMax(1, int(3.6 * mm)), 400}, bold{body.heightPx, 600},
          title{qMax(1, 6 * mm), 600}, heading{qMax(1, int(4.6 * mm)), 600} {
        pages.append(printpage::Items());
        y = 15 * mm;
    }

    int lineHeight(const printpage::Font& font) const { return font.heightPx * 3 / 2; }

    void ensure(int height) {
        if (y + height > bottom) {
            pages.append(printpage::Items());
            y = 15 * mm;
        }
    }
    void line(const QString& text, const printpage::Font& font, int x = -1) {
        ensure(lineHeight(font));
        pages.last().append(printpage::text(x < 0 ? left : x, y, text, font));
        y += lineHeight(font);
    }
    // A row of cells at the given shares of the width.
    // A row of cells at the given shares of the width; the last cell wraps at blanks.
    void row(const QStringList& cells, const QList<double>& at, const printpage::Font& font) {
        const int lastX = left + int(at[cells.size() - 1] * (right - left));
        const QStringList last = wrap(cells.last(), int((right - lastX) / (0.58 * font.heightPx)));
        ensure(lineHeight(font) * int(last.size()));
        for (qsizetype i = 0; i + 1 < cells.size(); ++i)
            pages.last().append(printpage::text(left + int(at[i] * (right - left)), y, cells[i], font));
        for (const QString& part : last) {
            pages.last().append(printpage::text(lastX, y, part, font));
            y += lineHeight(font);
        }
    }
    static QStringList wrap(const QString& text, int columns) {
        QStringList lines;
        QString current;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
            for (QString rest = word; !rest.isEmpty();) {
                const QString piece = rest.left(qMax(1, columns));
                rest = rest.mid(piece.size());
                if (!current.isEmpty() && current.size() + 1 + piece.size() > columns) {
                    lines.append(current);
                    current.clear();
                }
                current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + piece;
            }
        }
        if (!current.isEmpty() || lines.isEmpty())
            lines.append(current);
        return lines;
    }
    void gap(double lines = 0.5) { y += int(lineHeight(body) * lines); }

    const int mm;
    const int left;
    const int right;
    const int bottom;
    const printpage::Font body, bold, title, heading;
    int y = 0;
    QList<printpage::Items> pages;
};

const QList<double> kDayColumns = {0.0, 0.16, 0.30, 0.44, 0.58, 0.72};
const QList<double> kDeviationColumns = {0.0, 0.19, 0.38, 0.49, 0.60, 0.70};

void deviceSection(Flow& flow, const DeviceReport& report) {
    const int chartHeight = 65 * flow.mm;
    // The heading stays with what follows it: the chart, or the one line of a device without readings.
    flow.ensure(flow.lineHeight(flow.heading) * 4 + (report.readings == 0 ? 0 : chartHeight));
    flow.gap();
    flow.line(QStringLiteral("Gerät: ") + deviceName(report.device), flow.heading);
    if (report.readings == 0) {
        flow.line(QStringLiteral("Keine Messwerte im Zeitraum."), flow.body);
        return;
    }
    flow.line(QStringLiteral("Grenzwerte zu Beginn: ") + limitsLine(report.limitsAtStart), flow.body);
    if (report.changes.isEmpty()) {
        flow.line(QStringLiteral("Keine Änderung der Grenzwerte im Zeitraum."), flow.body);
    } else {
        flow.line(QStringLiteral("Änderungen der Grenzwerte:"), flow.bold);
        for (const LimitChange& change : report.changes)
            flow.line(QStringLiteral("%1   %2 von %3 auf %4   durch %5")
                          .arg(change.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), change.what,
                               changeValue(change, change.oldValue), changeValue(change, change.newValue),
                               change.who),
                      flow.body, flow.left + 4 * flow.mm);
        flow.line(QStringLiteral("Grenzwerte am Ende: ") + limitsLine(report.limitsAtEnd), flow.body);
    }

    flow.ensure(chartHeight);
    printpage::Item chart;
    chart.kind = printpage::Item::Kind::Picture;
    chart.box = QRect(flow.left, flow.y, flow.right - flow.left, chartHeight - 3 * flow.mm);
    chart.text = report.device;
    flow.pages.last().append(chart);
    flow.y += chartHeight;

    flow.line(QStringLiteral("Tageswerte"), flow.bold);
    flow.row({QStringLiteral("Datum"), QStringLiteral("Messwerte"), QStringLiteral("Tiefster"),
              QStringLiteral("Höchster"), QStringLiteral("Mittel"), QStringLiteral("Längste Lücke")},
             kDayColumns, flow.bold);
    for (const DayFigures& day : report.days) {
        if (day.readings == 0)
            flow.row({day.day.toString(kDateFormat), QStringLiteral("0"), QStringLiteral("-"), QStringLiteral("-"),
                      QStringLiteral("-"), durationText(day.longestGapSecs)},
                     kDayColumns, flow.body);
        else
            flow.row({day.day.toString(kDateFormat), QString::number(day.readings), figure(day.lowest),
                      figure(day.highest), figure(day.mean), durationText(day.longestGapSecs)},
                     kDayColumns, flow.body);
    }

    flow.gap();
    if (report.deviations.isEmpty()) {
        flow.line(QStringLiteral("Keine Abweichungen im Zeitraum."), flow.bold);
    } else {
        flow.line(QStringLiteral("Abweichungen"), flow.bold);
        flow.row({QStringLiteral("Beginn"), QStringLiteral("Ende"), QStringLiteral("Dauer"), QStringLiteral("Extremwert"),
                  QStringLiteral("Grenze"), QStringLiteral("Grund")},
                 kDeviationColumns, flow.bold);
        for (const Deviation& d : report.deviations) {
            const QString end = d.end.isValid() ? d.end.toString(kStampFormat) : QStringLiteral("noch offen");
            const QString duration = d.end.isValid() ? durationText(d.durationSecs)
                                                     : QStringLiteral("≥ ") + durationText(d.durationSecs);
            flow.row({d.start.toString(kStampFormat), end, duration, figure(d.extreme),
                      (d.above ? QStringLiteral("MAX ") : QStringLiteral("MIN ")) + figure(d.limit),
                      d.reason.isEmpty() ? QStringLiteral("kein Grund angegeben") : d.reason},
                     kDeviationColumns, flow.body);
        }
        if (!report.deviations.last().end.isValid())
            flow.line(QStringLiteral("Die letzte Abweichung dauerte am Ende des Zeitraums noch an."), flow.body);
    }
    flow.gap();
    flow.line(report.shareWithin
                  ? QStringLiteral("Anteil der Zeit innerhalb der Grenzen: %1 %")
                        .arg(QString::asprintf("%.1f", *report.shareWithin * 100))
                  : QStringLiteral("Anteil der Zeit innerhalb der Grenzen: nicht bestimmbar (nur ein Messwert)"),
              flow.bold);
}
} // namespace

QString reportTitle(const QString& workspace, const QDate& from, const QDate& to) {
    return QStringLiteral("HACCP %1 %2 bis %3").arg(workspace, from.toString(kDateFormat), to.toString(kDateFormat));
}

QString deviceName(const QString& device) {
    return device.endsWith(sensors::kHistorySuffix) ? device.chopped(sensors::kHistorySuffix.size()) : device;
}

QList<printpage::Items> reportPages(const ReportHeader& header, const QList<DeviceReport>& devices,
                                    const printpage::Paper& paper) {
    Flow flow(paper);
    flow.line(QStringLiteral("HACCP-Temperaturbericht"), flow.title);
    flow.gap();
    QStringList names;
    for (const DeviceReport& report : devices)
        names.append(deviceName(report.device));
    flow.line(QStringLiteral("Arbeitsbereich: ") + header.workspace, flow.body);
    flow.line(QStringLiteral("Zeitraum: %1 bis %2").arg(header.from.toString(kDateFormat), header.to.toString(kDateFormat)),
              flow.body);
    flow.line(QStringLiteral("Geräte: ") + names.join(QStringLiteral(", ")), flow.body);
    flow.line(QStringLiteral("Erstellt am: ") + header.madeOn.toString(kStampFormat), flow.body);
    flow.line(QStringLiteral("Erstellt von: ") + header.madeBy, flow.body);
    flow.line(QStringLiteral("Zeiten in Ortszeit (Europe/Berlin), Werte in °C."), flow.body);
    for (const DeviceReport& report : devices)
        deviceSection(flow, report);
    flow.gap(2);
    flow.line(QStringLiteral("Geprüft: ________________   Datum: ________________"), flow.bold);

    // Page numbers once the count is known.
    const int count = int(flow.pages.size());
    for (int n = 0; n < count; ++n)
        flow.pages[n].append(printpage::text(flow.left, paper.heightPx - 12 * flow.mm,
                                             QStringLiteral("%1 – Seite %2 von %3")
                                                 .arg(reportTitle(header.workspace, header.from, header.to))
                                                 .arg(n + 1)
                                                 .arg(count),
                                             printpage::Font{qMax(1, 3 * flow.mm), 400}));
    return flow.pages;
}

} // namespace haccp
