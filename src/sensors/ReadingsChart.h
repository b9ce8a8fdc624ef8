#pragma once
#include "sensors/ReadingsEnvelope.h"

#include <QWidget>

// The readings of one device over the days of its history: the values, the MIN and MAX limits as
// lines and every reading beyond a limit marked. At most one column of values per pixel.
class ReadingsChart : public QWidget {
    Q_OBJECT
public:
    explicit ReadingsChart(QWidget* parent = nullptr);

    void setReadings(QList<sensors::HistoryReading> readings);
    void setLimits(const sensors::Limits& limits);
    // Limits that changed over the shown days: each in force from its minute (in the readings'
    // count) until the next one; the first also before it.
    struct LimitStep {
        qint64 minute = 0;
        sensors::Limits limits;
    };
    void setLimitSteps(QList<LimitStep> steps);
    // The limits in force at the end.
    const sensors::Limits& limits() const { return m_steps.last().limits; }
    qsizetype readingCount() const { return m_readings.size(); }

    // The area the values are drawn in, and the columns and marks of the last painting.
    QRect plotArea() const;
    const QList<sensors::EnvelopeColumn>& drawnColumns() const { return m_columns; }
    int drawnMarks() const { return m_marks; }
    // The pixel row of a value in the plot area.
    int rowOf(double value) const;

    // Draws the chart at its size with any painter: a printed page gets lines and texts, not a picture.
    void paint(QPainter& painter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawAxes(QPainter& painter, const QRect& plot) const;
    void drawLimit(QPainter& painter, const QRect& plot, int left, int right, double value,
                   const QColor& colour, const QString& caption) const;
    const sensors::Limits& limitsAt(qint64 minute) const;
    int rowIn(const QRect& plot, double value) const;
    int columnOf(qint64 minute, const QRect& plot) const;
    void drawValues(QPainter& painter, const QRect& plot);
    void drawMarks(QPainter& painter, const QRect& plot);
    void drawLegend(QPainter& painter, const QRect& plot) const;
    void updateRange();

    QList<sensors::HistoryReading> m_readings;
    QList<LimitStep> m_steps{LimitStep()};
    qint64 m_from = 0; // first minute of the first day
    qint64 m_to = 0;   // first minute after the last day
    double m_low = 0;
    double m_high = 1;
    QList<sensors::EnvelopeColumn> m_columns;
    int m_marks = 0;
};
