/*
 * Draws a device's readings over whole days, with the limits in force drawn as dashed lines and
 * red marks where a column goes beyond them. setReadings and setLimitSteps store their data, and
 * updateRange derives the time span (m_from, m_to) and the value span (m_low, m_high) before
 * asking for a repaint. Each paint fills m_columns in drawValues and resets m_marks. drawMarks
 * then reads those columns, so it has to come after drawValues.
 */
#include "sensors/ReadingsChart.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kMinutesPerDay = 24 * 60;
const QColor kValueColour(30, 70, 160);
const QColor kUpperColour(200, 30, 30);
const QColor kLowerColour(20, 120, 200);
const QColor kMarkColour(230, 0, 0);
const QColor kGridColour(225, 225, 225);

// 1, 2 or 5 times a power of ten, so that about `count` steps cover `span`.
double niceStep(double span, int count) {
    // Span 7.3 over 4 steps: raw 1.825, power 1, step 2. Raw 0.3: power 0.1, and 0.1 and 0.2 are
    // too small, so the step is 0.5. The chart's value span is never below 1, so the logarithm
    // always gets a positive number.
    const double raw = span / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power)
            return factor * power;
    return 10 * power;
}

// Steps below 1 are 0.2 or 0.5 and so on, which one decimal shows.
QString valueText(double value, double step) { return QString::number(value, 'f', step < 1 ? 1 : 0); }

QDate dayOf(qint64 minute) { return QDateTime::fromSecsSinceEpoch(minute * 60, Qt::UTC).date(); }
} // namespace

ReadingsChart::ReadingsChart(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void ReadingsChart::setReadings(QList<sensors::HistoryReading> readings) {
    m_readings = std::move(readings);
    updateRange();
}

// One step from minute 0 holds for the whole chart.
void ReadingsChart::setLimits(const sensors::Limits& limits) { setLimitSteps({{0, limits}}); }

void ReadingsChart::setLimitSteps(QList<LimitStep> steps) {
    // An empty list gets one step without limits, so that limitsAt and paint always find a first
    // step.
    if (steps.isEmpty())
        steps.append(LimitStep());
    // The sort is stable, so among steps of the same minute the last one given wins in limitsAt.
    // The earlier ones get no width in paint.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const LimitStep& a, const LimitStep& b) { return a.minute < b.minute; });
    m_steps = std::move(steps);
    updateRange();
}

const sensors::Limits& ReadingsChart::limitsAt(qint64 minute) const {
    // A minute before every step gets the first step's limits, matching paint, which draws the
    // first step from the left edge.
    const LimitStep* found = &m_steps.first();
    for (const LimitStep& step : m_steps)
        if (step.minute <= minute)
            found = &step;
    return found->limits;
}

int ReadingsChart::columnOf(qint64 minute, const QRect& plot) const {
    const qint64 clamped = std::clamp(minute, m_from, m_to);
    // From 0 to 1440 over 720 columns, minute 360 lands 180 columns right of the left edge.
    // Minutes outside the range stick to an edge.
    return plot.left() + int((clamped - m_from) * plot.width() / std::max<qint64>(1, m_to - m_from));
}

void ReadingsChart::updateRange() {
    if (!m_readings.isEmpty()) {
        // The first and last readings are taken as the earliest and latest, so the list must come
        // oldest first, as History gives it. Minute 1000 starts the chart at 0, and a last reading
        // at minute 2000 ends it at 2880, so whole days show and m_to always exceeds m_from.
        m_from = m_readings.first().minute - m_readings.first().minute % kMinutesPerDay;
        m_to = m_readings.last().minute - m_readings.last().minute % kMinutesPerDay + kMinutesPerDay;
        const auto [low, high] =
            std::minmax_element(m_readings.begin(), m_readings.end(),
                                [](const sensors::HistoryReading& a, const sensors::HistoryReading& b) {
                                    return a.value < b.value;
                                });
        m_low = low->value;
        m_high = high->value;
        // The limits stay in sight, so that the distance to them shows.
        for (const LimitStep& step : m_steps)
            for (const auto& limit : {step.limits.lower, step.limits.upper})
                if (limit) {
                    m_low = std::min(m_low, *limit);
                    m_high = std::max(m_high, *limit);
                }
        // Values from 20 to 30 get a margin of 0.8 on each side. Equal values still get 0.5 each
        // way, so m_high minus m_low never reaches zero in rowIn. Without readings, the spans keep
        // their earlier values, and paint shows its message instead.
        const double margin = std::max(0.5, (m_high - m_low) * 0.08);
        m_low -= margin;
        m_high += margin;
    }
    update();
}

QSize ReadingsChart::sizeHint() const { return {600, fontMetrics().height() * 14}; }

QSize ReadingsChart::minimumSizeHint() const { return {200, fontMetrics().height() * 7}; }

QRect ReadingsChart::plotArea() const {
    const QFontMetrics metrics = fontMetrics();
    // Room on the left for the widest value figure; the top holds the legend and the bottom holds
    // the dates.
    const int left = metrics.horizontalAdvance(QStringLiteral("-888.8")) + metrics.averageCharWidth() * 2;
    const int top = metrics.height() * 2;
    const int bottom = metrics.height() * 2;
    const int right = metrics.averageCharWidth() * 2;
    return rect().adjusted(left, top, -right, -bottom);
}

int ReadingsChart::rowOf(double value) const { return rowIn(plotArea(), value); }

int ReadingsChart::rowIn(const QRect& plot, double value) const {
    // m_low lands on the bottom row and m_high on the top row.
    return plot.bottom() - int(std::lround((value - m_low) / (m_high - m_low) * (plot.height() - 1)));
}

void ReadingsChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void ReadingsChart::paint(QPainter& painter) {
    painter.setFont(font());
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect plot = plotArea();
    m_columns.clear();
    m_marks = 0;
    // Plots narrower or lower than 10 pixels show the message as well.
    if (m_readings.isEmpty() || plot.width() < 10 || plot.height() < 10) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Keine Messwerte für die Grafik"));
        return;
    }
    drawAxes(painter, plot);
    drawValues(painter, plot);
    // Limits over the values, marks over everything.
    // Each limit as far as it was in force.
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        // A step reaches from its own column to the next step's column, and the last one reaches
        // to the right edge. Steps that meet in one column, or that both lie before or after the
        // range, get no width and are skipped.
        const int left = i == 0 ? plot.left() : columnOf(m_steps[i].minute, plot);
        const int right = i + 1 < m_steps.size() ? columnOf(m_steps[i + 1].minute, plot) : plot.right();
        if (right <= left)
            continue;
        const sensors::Limits& limits = m_steps[i].limits;
        if (limits.upper)
            drawLimit(painter, plot, left, right, *limits.upper, kUpperColour, QStringLiteral("MAX"));
        if (limits.lower)
            drawLimit(painter, plot, left, right, *limits.lower, kLowerColour, QStringLiteral("MIN"));
    }
    drawMarks(painter, plot);
    drawLegend(painter, plot);
}

void ReadingsChart::drawAxes(QPainter& painter, const QRect& plot) const {
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::WindowText);

    // Values: a grid line per step with its figure on the left.
    const double step = niceStep(m_high - m_low, std::max(2, plot.height() * 2 / (metrics.height() * 3)));
    // About one grid line for every one and a half text lines, and at least two steps. Values
    // start at the first multiple of the step at or above m_low. Adding the step piles up small
    // errors, so a figure within half a step of zero is written as 0 rather than as a tiny or
    // negative number.
    for (double value = std::ceil(m_low / step) * step; value <= m_high; value += step) {
        const int y = rowIn(plot, value);
        painter.setPen(kGridColour);
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(text);
        const QRect label(0, y - metrics.height() / 2, plot.left() - metrics.averageCharWidth(),
                          metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         valueText(std::abs(value) < step / 2 ? 0 : value, step));
    }

    // Days: as many as their dates fit beside each other.
    const int days = int((m_to - m_from) / kMinutesPerDay);
    const double dayWidth = double(plot.width()) / days;
    const int labelWidth =
        metrics.horizontalAdvance(QStringLiteral("88.88.8888")) + metrics.averageCharWidth() * 2;
    // The first interval whose width holds a date wins. When none fits, the last candidate of the
    // loop stays.
    int every = 1;
    for (const int candidate : {1, 2, 7, 14, 28, 56, 91, 182, 364, 728})
        if ((every = candidate) * dayWidth >= labelWidth)
            break;
    const QString format = days > 300 ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.");
    int freeFrom = 0; // a date never covers the one before it
    for (int day = 0; day <= days; day += every) {
        const int x = plot.left() + int(std::lround(day * dayWidth));
        painter.setPen(kGridColour);
        painter.drawLine(x, plot.top(), x, plot.bottom());
        // The line at the last day is the right edge, and no date starts there.
        if (day == days)
            break;
        painter.setPen(text);
        const QString date = dayOf(m_from + day * kMinutesPerDay).toString(format);
        const int width = metrics.horizontalAdvance(date);
        // A date narrower than its day is centred in it, and it is kept inside the widget. A date
        // that would overlap the one before is left out.
        const int left = std::clamp(x + std::max(0, int(dayWidth) - width) / 2, 0, this->width() - width);
        if (left < freeFrom)
            continue;
        painter.drawText(left, plot.bottom() + metrics.ascent() + metrics.descent() / 2 + 2, date);
        freeFrom = left + width + metrics.averageCharWidth();
    }
    painter.setPen(text);
    // Shrunk by one so that the frame falls on the plot's last column and row.
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

void ReadingsChart::drawLimit(QPainter& painter, const QRect& plot, int left, int right, double value,
                              const QColor& colour, const QString& caption) const {
    const int y = rowIn(plot, value);
    QPen pen(colour, 2, Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(left + 1, y, right - 1, y);
    const QFontMetrics metrics = fontMetrics();
    const QString text = caption + u' ' + QString::number(value, 'f', 1);
    const int width = metrics.horizontalAdvance(text);
    // Above the line, or below it when the line runs along the top.
    const int base = y - metrics.descent() - 2 < plot.top() + metrics.height() ? y + metrics.ascent() + 2
                                                                               : y - metrics.descent() - 2;
    // On white, so that it stays readable over dense values; at the right end of its stretch, and
    // left out where the stretch is too short to carry it.
    const QRect box(right - width - metrics.averageCharWidth() * 2, base - metrics.ascent(),
                    width + metrics.averageCharWidth(), metrics.height());
    // The caption sits at the right end of its stretch. It is left out when it does not fit
    // between the stretch's ends.
    if (box.left() < left)
        return;
    painter.fillRect(box, Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

void ReadingsChart::drawValues(QPainter& painter, const QRect& plot) {
    m_columns = sensors::envelope(m_readings, m_from, m_to, plot.width());
    // Readings further apart than three hours are not joined: the sensor was silent.
    const double columnsPerMinute = double(plot.width()) / double(m_to - m_from);
    // At 720 columns over seven days (10080 minutes), three hours take 180 × 0.0714 columns, about
    // 12.9, so columns up to 13 apart are joined. The gap never drops below one column.
    const int join = std::max(1, int(std::ceil(180 * columnsPerMinute)));
    // Dots are drawn only when there are fewer than one column per six pixels, so they do not
    // merge.
    const bool dots = m_columns.size() * 6 < plot.width();

    // One call for all lines and one for all dots: a printed page takes each call as a path of its own.
    QList<QLineF> lines;
    lines.reserve(m_columns.size() * 2);
    QPainterPath dotPath;
    dotPath.setFillRule(Qt::WindingFill);
    const sensors::EnvelopeColumn* previous = nullptr;
    for (const sensors::EnvelopeColumn& column : m_columns) {
        const int x = plot.left() + column.x;
        // The join runs from the previous column's last value to this column's first value. A
        // column of several readings also gets a vertical stroke from low to high.
        if (previous && column.x - previous->x <= join)
            lines.append(QLineF(QPointF(plot.left() + previous->x, rowIn(plot, previous->last)),
                                QPointF(x, rowIn(plot, column.first))));
        if (column.count > 1)
            lines.append(QLineF(QPointF(x, rowIn(plot, column.low)), QPointF(x, rowIn(plot, column.high))));
        if (dots)
            dotPath.addEllipse(QPointF(x, rowIn(plot, column.first)), 2.5, 2.5);
        previous = &column;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kValueColour, 1.5));
    painter.drawLines(lines);
    if (dots) {
        painter.setBrush(kValueColour);
        painter.drawPath(dotPath);
        painter.setBrush(Qt::NoBrush);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void ReadingsChart::drawMarks(QPainter& painter, const QRect& plot) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kMarkColour, 1.5));
    painter.setBrush(kMarkColour);
    const double radius = std::max(3.0, fontMetrics().height() / 5.0);
    QPainterPath marks;
    marks.setFillRule(Qt::WindingFill);
    for (const sensors::EnvelopeColumn& column : m_columns) {
        const int x = plot.left() + column.x;
        // The limits in force at the column's time.
        const sensors::Limits& limits =
            limitsAt(m_from + qint64(column.x) * (m_to - m_from) / std::max(1, plot.width()));
        if (limits.upper && column.high > *limits.upper) {
            marks.addEllipse(QPointF(x, rowIn(plot, column.high)), radius, radius);
            // A column can add two marks, one above MAX and one below MIN.
            ++m_marks;
        }
        if (limits.lower && column.low < *limits.lower) {
            marks.addEllipse(QPointF(x, rowIn(plot, column.low)), radius, radius);
            ++m_marks;
        }
    }
    painter.drawPath(marks);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void ReadingsChart::drawLegend(QPainter& painter, const QRect& plot) const {
    const QFontMetrics metrics = fontMetrics();
    // Centres the legend text in the space above the plot.
    const int base = (plot.top() - metrics.height()) / 2 + metrics.ascent();
    const int line = metrics.averageCharWidth() * 3;
    int x = plot.left();
    const auto entry = [&](const QPen& pen, const QString& text, bool dot) {
        painter.setPen(pen);
        const int y = base - metrics.ascent() / 3;
        if (dot) {
            painter.setBrush(pen.color());
            painter.drawEllipse(QPoint(x + line / 2, y), 4, 4);
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.drawLine(x, y, x + line, y);
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(x + line + metrics.averageCharWidth(), base, text);
        // Each entry moves the next one right by its symbol, its text and a gap.
        x += line + metrics.averageCharWidth() * 4 + metrics.horizontalAdvance(text);
    };
    entry(QPen(kValueColour, 2), QStringLiteral("Messwerte (%1)").arg(m_readings.size()), false);
    const bool upper =
        std::any_of(m_steps.begin(), m_steps.end(), [](const LimitStep& s) { return bool(s.limits.upper); });
    const bool lower =
        std::any_of(m_steps.begin(), m_steps.end(), [](const LimitStep& s) { return bool(s.limits.lower); });
    // MIN and MAX enter the legend when any step has them, even when they lie outside the shown
    // days.
    if (upper)
        entry(QPen(kUpperColour, 2, Qt::DashLine), QStringLiteral("MAX"), false);
    if (lower)
        entry(QPen(kLowerColour, 2, Qt::DashLine), QStringLiteral("MIN"), false);
    if (upper || lower)
        entry(QPen(kMarkColour), QStringLiteral("außerhalb der Grenzen"), true);
}
