#pragma once
#include "view/Scaling.h"

#include <QList>
#include <QString>
#include <QStringList>

// The columns that the ingredient list shows beside "Rohstoff" and "Gewicht" when the baker asks
// for them: baker's percentages with the dough yield row, and the weights per mixer batch. All of
// them come from the scaled weights that the "Gewicht" column shows.
namespace ingredientcolumns {

// What the baker switched on ("/PROZENT", "/KESSEL").
struct Choice {
    bool percent = false;
    double mixerKg = 0.0; // 0: no mixer
};

struct Column {
    QString header;
    QStringList cells;  // one per ingredient line
    QString doughYield; // its cell in the dough yield row
};

struct Extras {
    QList<Column> columns;
    bool doughYieldRow = false; // a last row "TA" follows the ingredient lines
    QString message;            // the batch line for the message area, or empty
};

Extras extras(const std::vector<Rezeptur>& ingredients, const scaling::Scaled& scaled, const Choice& choice);

// "Rohstoff" and "Gewicht"; the extra columns follow them.
inline constexpr int kFixedColumns = 2;

// Marks the dough yield row's first cell (an item data role), so a printout can tell it from an
// ingredient of that name.
inline constexpr int kDoughYieldRole = Qt::UserRole + 18;

} // namespace ingredientcolumns
