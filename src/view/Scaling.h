#pragma once
#include "recipes/RecipeRecords.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The arithmetic of the recipe view: scaling, piece counts, amounts from pieces.
// Everything is 32-bit float, as the figures on screen have always been computed.
namespace scaling {

// "%.3f kg" of grams × factor ÷ 1000, or empty for a line without weight text.
struct Scaled {
    QStringList weightCells;      // one per ingredient line
    QStringList pieceCells;       // one per weighing line: "%.1f", empty when no piece count can be formed
    std::vector<float> kilograms; // one per ingredient line, 0 for a line without weight text
    float totalKg = 0.0f;
};
Scaled scale(const std::vector<Rezeptur>& ingredients, const std::vector<RezeptEinwage>& weighings,
             float generalTolerance, float factor);

// The total of `scale` without the cells: the same float sums in the same order.
float scaledTotalKg(const std::vector<Rezeptur>& ingredients, float factor);

// Weight of one piece including its allowance, in grams.
float pieceWeight(const RezeptEinwage& weighing, float unitGrams, float generalTolerance);

// "%.3f kg" of whole grams, as the lists show a weight.
QString kgText(float kilograms);

// What a text in the amount field asks for.
struct AmountRequest {
    enum class Kind { Scale, CountRows, Nothing };
    Kind kind = Kind::Nothing;
    float factor = 1.0f;
};
// The largest dough the view scales to, in kg.
inline constexpr double kMaxAmountKg = 1e9;
// `baseTotal` in kg; `ingredients` for the n:w form. A form that would divide by zero or scale beyond
// kMaxAmountKg asks for nothing.
AmountRequest parseAmount(const QString& typed, const std::vector<Rezeptur>& ingredients, float baseTotal);

// Sum of pieces × (unit + allowance) ÷ 1000 over the weighing rows, from the "Menge" and
// "Einwaage" cell texts.
float amountFromPieces(const std::vector<RezeptEinwage>& weighings, const QStringList& pieceTexts,
                       const QStringList& unitTexts, float generalTolerance);

// The weighing rows as the view lists them: the lines that read as weighing lines, each with its
// unit weight as written (the "Einwaage" cell).
struct WeighingRows {
    std::vector<RezeptEinwage> weighings;
    QStringList unitTexts;
};
WeighingRows weighingRows(const QStringList& weighingLines);

// An amount as the view writes it into the amount field, from where it is read to scale.
QString amountFieldText(float kilograms);

// The figures the view shows once `amountText` stands in the amount field; nothing when that text
// asks for no scaling. `baseTotal` is the recipe's own total in kg.
std::optional<Scaled> scaleToAmount(const QString& amountText, const std::vector<Rezeptur>& ingredients,
                                    const std::vector<RezeptEinwage>& weighings, float generalTolerance,
                                    float baseTotal);

// The notes with every "line#multiplier" replaced by the line's pieces × multiplier ÷ 1000.
QString calculateNotes(const QString& notes, const QStringList& pieceTexts);

// The plus-minus calculator: "12+8-5" gives 15; a leading sign is skipped.
int plusMinus(const QString& expression);

// Upper-cases a to z and turns every "," into ".", as amounts are read.
QString normaliseAmount(const QString& typed);

} // namespace scaling
