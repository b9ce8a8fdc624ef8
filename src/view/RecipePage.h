#pragma once
#include "platform/PrintPage.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// The printed page of the shown recipe, as a list of text and picture items.
namespace recipepage {

// The controls of the recipe view as they stood when printing was asked for.
struct Snapshot {
    struct Ingredient {
        QString name;
        QString weight;
        QStringList extra; // the cells of the extra columns
    };
    struct Weighing {
        QString description;
        QString pieces; // typed by the user; empty when none
        QString unit;
    };
    QString title; // the recipe box's text, also the document name
    QList<Ingredient> ingredients;
    // Captions of the columns shown beside the weights (baker's percentages, per mixer batch) and the
    // dough yield row below the ingredients; printed on wide paper only.
    QStringList extraHeaders;
    std::optional<Ingredient> doughYield;
    QString total;
    QList<Weighing> weighings;
    QStringList allergenLines; // "Allergene: …" and what belongs to it, printed below the total
    QString notes;       // the notes area as shown, with the calculator's results
    QString picturePath; // the recipe's own picture, empty when it has none
};

// Paper of 80 mm or less is a receipt roll: no picture, no logo, long note lines wrapped.
inline constexpr int kNarrowMaxMm = 80;
inline bool isWide(const printpage::Paper& paper) { return paper.widthMm > kNarrowMaxMm; }

// The print logo's size in device pixels, copied 1:1.
inline constexpr QSize kLogoSize(400, 200);
// Where the weights and the extra columns start, in mm from the left margin.
inline constexpr int kWeightMm = 50;
inline constexpr int kFirstExtraMm = 76;
inline constexpr int kExtraStepMm = 22;

// Characters of a note line on a receipt roll.
inline constexpr int kNarrowColumns = 39;
// Characters of an allergen line on wide paper: it stays left of the picture.
inline constexpr int kWideAllergenColumns = 42;

// A note line in pieces of at most kNarrowColumns characters, cut before the last blank among
// them; the blank starts the next piece. Without a usable blank the piece is cut at the limit.
QStringList narrowPieces(const QString& line);
// The same for any number of characters.
QStringList pieces(const QString& line, int columns);

// `pictureSize` is the size of the loaded picture, empty when there is none.
printpage::Items layout(const Snapshot& snapshot, const printpage::Paper& paper, const QSize& pictureSize);

} // namespace recipepage
