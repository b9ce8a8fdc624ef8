#pragma once
#include "costing/PriceFile.h"
#include "platform/Csv.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <vector>

// A supplier's price list (a table with a header line) read against the raw materials of a
// workspace: which columns hold name, pack and price, and which raw material each row stands for.
// A name that equals a raw material's (case and blanks aside) is taken; any other row is taken only
// once a person has accepted a raw material for it.
namespace costing::priceimport {

struct Columns {
    int name = -1;
    int pack = -1; // -1: the prices are per kilogram
    int price = -1;
    bool complete() const {
        return name >= 0 && price >= 0 && name != price && name != pack && pack != price;
    }
};
// Columns whose header reads like a name ("Artikel", "Bezeichnung"), a pack ("Gebinde",
// "Packung", "Einheit") or a price ("Preis", "EUR", "€"); -1 where none does.
Columns guessColumns(const QStringList& header);

enum class Match { Exact, Suggested, Ambiguous, None };

struct Row {
    int line = 0; // where the row starts in the file
    QString name; // as the list writes it
    QString packText;
    QString priceText;
    std::optional<Pack> pack;
    std::optional<double> price;
    Match match = Match::None;
    QStringList candidates; // raw materials it may stand for, the likeliest first
    QString material;       // the raw material chosen for it; empty: none
    bool accepted = false;  // taken when saved; an exact match is, anything else once a person says so
    double unitKg = 0;      // a litre's or a piece's weight, from the raw material's price now
    bool unchanged = false; // the same price for the same pack as now: nothing to save
    QString problem;        // why it cannot be taken; empty when it can
    // Whether saving takes it.
    bool taken() const { return accepted && problem.isEmpty() && !unchanged && !material.isEmpty(); }
};

struct Import {
    std::vector<Row> rows;
    QChar decimalMark = u'.';
    QStringList problems; // of the file as a whole, with their lines
};

// Reads the rows below the header with the chosen columns and matches their names to `materials`.
// `prices` and `date` tell what a raw material costs now, for unchanged prices and unit weights.
Import read(const csv::Table& table, const Columns& columns, const QStringList& materials,
            const PriceFile& prices, const QDate& date);

// A person's choice for a row: a raw material (empty: none), and whether it is taken.
void choose(Import& import, std::size_t row, const QString& material, const PriceFile& prices,
            const QDate& date);
void accept(Import& import, std::size_t row, bool accepted, const PriceFile& prices, const QDate& date);

// The new prices of every row that is taken.
std::vector<PriceRecord> records(const Import& import, const QDate& validFrom, const QString& supplier,
                                 const QString& savedAt, const QString& savedBy);

// The raw materials a list's name may stand for, the likeliest first, and how it matches.
Match matchName(const QString& name, const QStringList& materials, QStringList* candidates);

// "Zeile 7: Preis nicht lesbar (\"1,2,9\")" and the like: the rows that cannot be taken, and those
// nobody chose a raw material for, for the dialog's summary.
QStringList problemLines(const Import& import);

} // namespace costing::priceimport
