#include "haccp/HaccpPages.h"

#include "platform/Clock.h"
#include "sensors/SensorKeys.h"

#include <QHash>
#include <algorithm>

namespace haccp {
namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString figure(double value) { return QString::asprintf("%.1f", value); }

QString limitText(const std::optional<double>& limit) {
    return limit ? figure(*limit) : QStringLiteral("keiner");
}

QString limitsLine(const DeviceLimits& limits) {
    return QStringLiteral("MIN %1   MAX %2%3")
        .arg(limitText(limits.lower), limitText(limits.upper),
             limits.switchedOff ? QStringLiteral("   ausgeschaltet") : QString());
}

QString changeValue(const LimitChange& change, const QString& value) {
    if (change.what == sensors::kWhatSwitchedOff)
        return value == QStringLiteral("1") ? QStringLiteral("ja") : QStringLiteral("nein");
    return value.isEmpty() ? QStringLiteral("keiner") : value;
}

// The columns of a table: where each starts, in the font that lets the last one keep a useful
// width. The last column wraps.
struct Table {
    QStringList header;
    QList<int> x;
    printpage::Font font;
    printpage::Font bold;
};

// Lays out lines top to bottom and starts a new page when the next block does not fit.
class Flow {
public:
    Flow(const printpage::Paper& paper, const TextWidth& measure)
        : measure(measure), mm(paper.pixelsPerMm()), left(15 * mm), right(paper.widthPx - 15 * mm),
          bottom(paper.heightPx - 18 * mm), body{qMax(1, int(3.6 * mm)), 400}, bold{body.heightPx, 600},
          title{qMax(1, 6 * mm), 600}, heading{qMax(1, int(4.6 * mm)), 600} {
        pages.append(printpage::Items());
        y = top();
    }

    int top() const { return 15 * mm; }
    // Tables repeat the same figures many times: each text is measured once per font.
    int width(const QString& text, const printpage::Font& font) const {
        const QString key =
            QString::number(font.heightPx) + u'/' + QString::number(font.weight) + u'/' + text;
        auto found = widths.constFind(key);
        if (found == widths.cend())
            found = widths.insert(key, measure(text, font));
        return *found;
    }
    int lineHeight(const printpage::Font& font) const { return font.heightPx * 3 / 2; }

    void ensure(int height) {
        if (y + height <= bottom || y == top())
            return;
        pages.append(printpage::Items());
        y = top();
        // A table goes on under its header.
        if (continuation) {
            const std::function<void()> repeat = std::move(continuation);
            repeat();
            continuation = repeat;
        }
    }

    // A text from `x` to the right edge, wrapped at blanks.
    void line(const QString& text, const printpage::Font& font, int x = -1) {
        x = x < 0 ? left : x;
        for (const QString& part : wrap(text, right - x, font)) {
            ensure(lineHeight(font));
            pages.last().append(printpage::text(x, y, part, font));
            y += lineHeight(font);
        }
    }

    // "Label: text", the text wrapped under itself.
    void labelled(const QString& label, const QString& text, const printpage::Font& font) {
        const int x = left + width(label, font);
        const QStringList parts = wrap(text, right - x, font);
        ensure(lineHeight(font));
        pages.last().append(printpage::text(left, y, label, font));
        for (const QString& part : parts) {
            ensure(lineHeight(font));
            pages.last().append(printpage::text(x, y, part, font));
            y += lineHeight(font);
        }
    }

    // Column starts from the widest text of each column; the font steps down while the last column
    // would be narrower than a fifth of the line.
    Table table(const QStringList& header, const QList<QStringList>& rows) {
        Table table{header, {}, body, bold};
        for (const double step : {1.0, 0.9, 0.8, 0.7}) {
            table.font = {qMax(1, int(body.heightPx * step)), body.weight};
            table.bold = {table.font.heightPx, bold.weight};
            table.x = {left};
            for (qsizetype column = 0; column + 1 < header.size(); ++column) {
                int widest = width(header[column], table.bold);
                for (const QStringList& row : rows)
                    widest = std::max(widest, width(row[column], table.font));
                table.x.append(table.x.last() + widest + 3 * mm);
            }
            if (right - table.x.last() >= (right - left) / 5)
                break;
        }
        return table;
    }

    void row(const Table& table, const QStringList& cells, const printpage::Font& font) {
        const int lastX = table.x.last();
        const QStringList last = wrap(cells.last(), right - lastX, font);
        ensure(lineHeight(font) * int(last.size()));
        for (qsizetype i = 0; i + 1 < cells.size(); ++i)
            pages.last().append(printpage::text(table.x[i], y, cells[i], font));
        for (const QString& part : last) {
            pages.last().append(printpage::text(lastX, y, part, font));
            y += lineHeight(font);
        }
    }

    // Words as far as they fit; a word wider than the line is cut where it must be.
    QStringList wrap(const QString& text, int available, const printpage::Font& font) const {
        const auto fits = [&](const QString& candidate) { return width(candidate, font) <= available; };
        if (fits(text))
            return {text};
        QStringList lines;
        QString current;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
            const QString joined = current.isEmpty() ? word : current + u' ' + word;
            if (fits(joined)) {
                current = joined;
                continue;
            }
            if (!current.isEmpty())
                lines.append(current);
            current.clear();
            for (QString rest = word; !rest.isEmpty();) {
                qsizetype take = rest.size();
                while (take > 1 && !fits(rest.left(take)))
                    --take;
                if (take == rest.size()) {
                    current = rest;
                    break;
                }
                lines.append(rest.left(take));
                rest = rest.mid(take);
            }
        }
        if (!current.isEmpty() || lines.isEmpty())
            lines.append(current);
        return lines;
    }

    void gap(double lines = 0.5) { y += int(lineHeight(body) * lines); }

    const TextWidth& measure;
    mutable QHash<QString, int> widths;
    const int mm;
    const int left;
    const int right;
    const int bottom;
    const printpage::Font body, bold, title, heading;
    int y = 0;
    QList<printpage::Items> pages;
    // Drawn at the top of a page that a table runs onto.
    std::function<void()> continuation;
};

// A table whose header row comes again on every page it runs onto, under `name`.
void tableWithHeader(Flow& flow, const QString& name, const QString& device, const QStringList& header,
                     const QList<QStringList>& rows) {
    const Table table = flow.table(header, rows);
    // The name, the header and a first row stay together.
    flow.ensure(flow.lineHeight(flow.bold) * 2 + flow.lineHeight(table.font));
    flow.line(name, flow.bold);
    flow.row(table, header, table.bold);
    flow.continuation = [&flow, &table, name, device] {
        flow.line(QStringLiteral("%1, %2 (Fortsetzung)").arg(device, name), flow.bold);
        flow.row(table, table.header, table.bold);
    };
    for (const QStringList& row : rows)
        flow.row(table, row, table.font);
    flow.continuation = nullptr;
}

void deviceSection(Flow& flow, const DeviceReport& report) {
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
            const QString end = d.end.isValid() ? stampText(d.end) : QStringLiteral("noch offen");
            const QString duration = d.end.isValid() ? durationText(d.durationSecs)
                                                     : QStringLiteral("≥ ") + durationText(d.durationSecs);
            QString reason = d.reason.isEmpty() ? QStringLiteral("kein Grund angegeben") : d.reason;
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
        if (!report.deviations.last().end.isValid())
            flow.line(QStringLiteral("Die letzte Abweichung dauerte am Ende des Zeitraums noch an."),
                      flow.body);
    }
    flow.gap();
    flow.line(
        report.shareWithin
            ? QStringLiteral("Anteil der Zeit innerhalb der Grenzen: %1 %")
                  .arg(QString::asprintf("%.1f", *report.shareWithin * 100))
            : QStringLiteral("Anteil der Zeit innerhalb der Grenzen: nicht bestimmbar (nur ein Messwert)"),
        flow.bold);
}
} // namespace

int estimatedWidth(const QString& text, const printpage::Font& font) {
    return int(text.size() * font.heightPx * 0.6);
}

QString reportTitle(const QString& workspace, const QDate& from, const QDate& to) {
    return QStringLiteral("HACCP %1 %2 bis %3")
        .arg(workspace, from.toString(kDateFormat), to.toString(kDateFormat));
}

QString deviceName(const QString& device) {
    return device.endsWith(sensors::kHistorySuffix) ? device.chopped(sensors::kHistorySuffix.size()) : device;
}

QString stampText(const QDateTime& time, bool seconds) {
    return time.toString(seconds ? QStringLiteral("dd.MM.yyyy HH:mm:ss")
                                 : QStringLiteral("dd.MM.yyyy HH:mm")) +
           repeatedHourMark(time);
}

QString unreadableText(const UnreadableLines& lines) {
    QStringList parts;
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
    const printpage::Font small{qMax(1, 3 * flow.mm), 400};
    for (int n = 0; n < count; ++n) {
        const QString footer = QStringLiteral("%1 – Seite %2 von %3")
                                   .arg(reportTitle(header.workspace, header.from, header.to))
                                   .arg(n + 1)
                                   .arg(count);
        flow.pages[n].append(printpage::text(flow.left, paper.heightPx - 12 * flow.mm,
                                             flow.wrap(footer, flow.right - flow.left, small).first(),
                                             small));
    }
    return flow.pages;
}

} // namespace haccp
