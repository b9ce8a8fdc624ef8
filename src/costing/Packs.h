#pragma once
#include <QString>
#include <optional>

// What a price refers to: a pack such as "25 kg Sack", "10 l" or "30 Stück". Recipes weigh in grams,
// so a pack of litres or pieces needs the weight of one litre or one piece.
namespace costing {

enum class Unit { Kilogram, Gram, Litre, Millilitre, Piece };

struct Pack {
    double amount = 0; // of the unit, more than 0
    Unit unit = Unit::Kilogram;
    QString name; // "Sack", "Karton"; may be empty
    friend bool operator==(const Pack&, const Pack&) = default;
};

// The largest pack amount and price taken: beyond them a figure is a typing error.
inline constexpr double kMaxAmount = 1e6;
inline constexpr double kMaxPrice = 1e7;

// "25 kg Sack", "10 l", "30 Stück", "10 x 1 l Tetra", "kg" (one kilogram); "," or "." as decimal mark.
// Nothing for a text without a unit this reads ("Sack", "25", "3 Dosen").
std::optional<Pack> parsePack(const QString& text);
// "25 kg Sack" as parsePack reads it back.
QString packText(const Pack& pack);
// "kg", "g", "l", "ml", "Stück"
QString unitText(Unit unit);

// Litres and pieces weigh what one litre or one piece weighs; masses need nothing more.
bool needsUnitWeight(Unit unit);
// "kg je Liter", "kg je Stück"; empty for masses.
QString unitWeightCaption(Unit unit);

// Kilograms in one pack; nothing when the unit needs a weight of one unit and `unitKg` is none.
std::optional<double> packKilograms(const Pack& pack, double unitKg);

// A figure as the price file keeps it: "." as decimal mark, no more than `decimals` places, no
// trailing zeros ("84", "1.03", "0.055").
QString figureText(double value, int decimals);
// A figure rounded to `decimals` places, so that it reads back from figureText as the same number.
double rounded(double value, int decimals);
// A figure typed by a person or read from a list: "1,29", "1.29", " 84 ", "1,29 €"; nothing for
// anything else (an exponent, "12 kg", "1,2,3", a negative number).
std::optional<double> typedFigure(const QString& text);

} // namespace costing
