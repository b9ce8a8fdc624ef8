#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

// The mixing calculator's table: the room temperature row, the shown recipe's ingredients, an
// empty row and the target row. From the temperatures typed it computes the dough temperature, or
// the temperature the ingredients without one (the water) must have.
namespace watercalc {

// Kneading correction in degrees from "slow x fast" minutes: half the slow time plus the fast
// time; 0 without a lower-case "x".
double kneadingCorrection(const QString& kneadingTime);

// Row backgrounds. Grey and Peach mark the first two cells of a fresh table; the others colour
// the whole row.
enum class Shade { White, Grey, Peach, Computed, Result };

struct Row {
    QString name;
    QString weight;
    QString temperature;
    Shade shade = Shade::White;
};

class MixTable {
public:
    // Name and weight text of every ingredient row, as the recipe view shows them.
    using Ingredients = QList<QPair<QString, QString>>;
    explicit MixTable(const Ingredients& ingredients);

    int rowCount() const { return int(m_rows.size()); }
    const Row& row(int index) const { return m_rows.at(std::size_t(index)); }
    int targetRow() const { return rowCount() - 1; }

    // Rows with a "Gewicht" text open the temperature editor when clicked.
    bool canEdit(int index) const { return !row(index).weight.isEmpty(); }
    // Between the first and the last row, with a weight in kg.
    bool isWeighed(int index) const;
    bool isWaterRow(int index) const;

    // The editor wrote a temperature: commas become points, then the room temperature goes to every
    // weighed row but the water, the target asks for the water temperature, and anything else for
    // the dough temperature.
    void temperatureTyped(int index, const QString& text);
    // The editor closed on a row: its text is kept, nothing is computed.
    void temperatureLeft(int index, const QString& text);
    // New kneading time: computed temperatures go and are computed again with the new correction.
    void kneadingTimeChanged(const QString& kneadingTime);

    void doughCalculation();
    void waterCalculation();

private:
    void setTemperature(int index, const QString& text);
    Row& at(int index) { return m_rows.at(std::size_t(index)); }
    bool isMiddle(int index) const { return index > 0 && index < targetRow(); }

    std::vector<Row> m_rows;
    double m_correction = 0.0;
};

} // namespace watercalc
