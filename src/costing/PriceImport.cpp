/*
 * Turns the rows of a supplier's price list into new price records. guessColumns picks the name,
 * price and pack columns from the header words. read parses every row below the header and matches
 * its name to the raw materials. settle then decides for each row whether it can be taken. choose
 * and accept record a person's decision and rerun settle over all rows, because one row's choice
 * can give another row a duplicate problem or clear one. records builds the prices of the taken
 * rows, and problemLines sums up the rest.
 */
#include "costing/PriceImport.h"

#include "recipes/RecipeGraph.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace costing::priceimport {

namespace {
// Words of a header that say what a column holds, case-folded, the surest first.
const QStringList kNameWords{QStringLiteral("bezeichnung"), QStringLiteral("rohstoff"),
                             QStringLiteral("name"),        QStringLiteral("artikel"),
                             QStringLiteral("produkt"),     QStringLiteral("ware")};
const QStringList kPackWords{QStringLiteral("gebinde"), QStringLiteral("packung"), QStringLiteral("einheit"),
                             QStringLiteral("inhalt"),  QStringLiteral("menge"),   QStringLiteral("ve")};
const QStringList kPriceWords{QStringLiteral("preis"), QStringLiteral("eur"), QStringLiteral("€"),
                              QStringLiteral("netto")};
// A header with one of these counts, not names: "Artikelnr.", "Artikelnummer".
const QStringList kNumberWords{QStringLiteral("nr"), QStringLiteral("nummer"), QStringLiteral("id")};

// Words that say nothing about which raw material it is.
const QSet<QString> kNoise{QStringLiteral("type"), QStringLiteral("typ"),    QStringLiteral("kg"),
                           QStringLiteral("stk"),  QStringLiteral("stueck"), QStringLiteral("ca"),
                           QStringLiteral("und"),  QStringLiteral("mit"),    QStringLiteral("ml"),
                           QStringLiteral("ltr"),  QStringLiteral("sack"),   QStringLiteral("karton")};
// A suggestion at least this alike; below it a name matches nothing.
constexpr double kLeast = 0.3;
// The best suggestion must be this much more alike than the next, or the name is ambiguous.
constexpr double kLead = 1e-9;

// Tries the words in their order, and for each word the columns from left to right, so the surest
// word beats column position: with both "Artikel" and "Bezeichnung" present, the "Bezeichnung"
// column becomes the name. A header holding a counting word is never chosen: "Artikelnr." splits
// into "artikelnr", which ends in "nr" and so counts, though it also contains "artikel".
int columnOf(const QStringList& header, const QStringList& words, const QList<int>& taken) {
    // Keeps "€" inside words, since \w does not cover it and "€" is itself a price word.
    static const QRegularExpression split(QStringLiteral("[^\\w€]+"));
    for (const QString& word : words)
        for (int c = 0; c < header.size(); ++c) {
            if (taken.contains(c))
                continue;
            const QStringList cellWords = header[c].toCaseFolded().split(split, Qt::SkipEmptyParts);
            bool counts = false;
            bool found = false;
            for (const QString& w : cellWords) {
                counts = counts || kNumberWords.contains(w) || w.endsWith(QStringLiteral("nummer")) ||
                         (w.endsWith(QStringLiteral("nr")) && w.size() > 2);
                // Long words also inside another: "Einzelpreis", "Artikelbezeichnung".
                found = found || w == word || (word.size() >= 4 && w.contains(word));
            }
            if (found && !counts)
                return c;
        }
    return -1;
}

// The words of a name as they are compared: lower case, umlauts spelt out, letters and digits apart
// ("T550" is "t" and "550"), single letters and words that say nothing left out.
QStringList wordsOf(const QString& name) {
    // Umlauts are spelt out so that "Süßrahmbutter" and "Suessrahmbutter" give the same word.
    // Traced example: "Weizenmehl T550" gives "weizenmehl" and "550"; the "t" is dropped because
    // it is a single letter.
    QString text = name.toCaseFolded();
    text.replace(u'ä', QStringLiteral("ae"));
    text.replace(u'ö', QStringLiteral("oe"));
    text.replace(u'ü', QStringLiteral("ue"));
    text.replace(u'ß', QStringLiteral("ss"));
    QStringList words;
    QString word;
    bool digits = false;
    const auto end = [&] {
        if (word.size() > 1 && !kNoise.contains(word))
            words.append(word);
        word.clear();
    };
    for (QChar c : text) {
        if (!c.isLetterOrNumber()) {
            end();
            continue;
        }
        // A change between letters and digits closes the word, which splits "T550" even without a
        // blank.
        if (!word.isEmpty() && c.isDigit() != digits)
            end();
        digits = c.isDigit();
        word += c;
    }
    end();
    return words;
}

// Both words come from wordsOf and so have at least two characters each, so at(0) exists. Numbers
// match only when they are equal, so "25" is never found inside "250".
bool sameWord(const QString& a, const QString& b) {
    if (a == b)
        return true;
    // German joins words: "Süßrahmbutter" is butter, "Weizenvollkornmehl" is no "Weizenmehl".
    const bool letters = !a.at(0).isDigit() && !b.at(0).isDigit();
    const QString& shorter = a.size() < b.size() ? a : b;
    const QString& longer = a.size() < b.size() ? b : a;
    // "suessrahmbutter" contains "butter" and matches it. "weizenvollkornmehl" does not contain
    // "weizenmehl", so those two stay apart, while "mehl" with its four letters does match inside
    // either.
    return letters && shorter.size() >= 4 && longer.contains(shorter);
}

// How alike two names are, 0 to 1: the words they share against the words of both. Numbers alone
// ("550") make no likeness.
double likeness(const QStringList& a, const QStringList& b) {
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // Each word of b is paired at most once, greedily in the order of a's words.
    int shared = 0;
    bool word = false;
    std::vector<bool> used(std::size_t(b.size()), false);
    for (const QString& x : a)
        for (qsizetype j = 0; j < b.size(); ++j)
            if (!used[std::size_t(j)] && sameWord(x, b[j])) {
                used[std::size_t(j)] = true;
                ++shared;
                word = word || !x.at(0).isDigit();
                break;
            }
    // Twice the shared words over the word counts of both names. Example: "Butter 25 kg" gives
    // ["butter","25"] and "Süßrahmbutter" gives ["suessrahmbutter"]; they share one word, so 2×1/3
    // ≈ 0.67. When every shared word is a number, the result is 0.
    return word ? 2.0 * shared / double(a.size() + b.size()) : 0;
}

// Needs row.price and row.pack both set. settle calls it only after both were checked, and records
// calls it only for taken rows, whose problem is empty.
PriceRecord recordOf(const Row& row, const QDate& validFrom, const QString& supplier, const QString& savedAt,
                     const QString& savedBy) {
    PriceRecord record;
    record.material = row.material;
    record.validFrom = validFrom;
    record.price = *row.price;
    record.pack = *row.pack;
    record.unitKg = row.unitKg;
    record.supplier = supplier;
    record.savedAt = savedAt;
    record.savedBy = savedBy;
    return record;
}

// What a row needs once its raw material is chosen: a unit weight, a known price to compare with.
void settle(Import& import, const PriceFile& prices, const QDate& date) {
    QHash<QString, std::size_t> first; // nameKey of a chosen raw material → first row taking it
    // Every call starts each row afresh: unitKg, unchanged and problem are all recomputed. A
    // duplicate problem from an earlier pass therefore disappears once the other row is let go.
    for (std::size_t i = 0; i < import.rows.size(); ++i) {
        Row& row = import.rows[i];
        row.unitKg = 0;
        row.unchanged = false;
        // The checks run in this order, and only the first problem found is kept.
        if (!row.price)
            row.problem = QStringLiteral("Preis nicht lesbar (\"") + row.priceText + QStringLiteral("\")");
        else if (!row.pack)
            row.problem = QStringLiteral("Packung nicht lesbar (\"") + row.packText + QStringLiteral("\")");
        else if (*row.price > kMaxPrice)
            row.problem = QStringLiteral("Preis zu hoch");
        else
            row.problem.clear();
        // A row without a chosen raw material gets no further checks and keeps an empty problem.
        if (!row.problem.isEmpty() || row.material.isEmpty())
            continue;
        const PriceRecord* now = prices.current(row.material, date);
        if (needsUnitWeight(row.pack->unit)) {
            // The weight of a litre or a piece comes from the raw material's price of the same unit.
            const bool pieces = row.pack->unit == Unit::Piece;
            // The kilograms are taken only from a current price of the same kind. A piece weight
            // is never used for litres, and a litre weight is never used for pieces.
            if (now && now->unitKg > 0 && (now->pack.unit == Unit::Piece) == pieces)
                row.unitKg = now->unitKg;
            else
                row.problem = QStringLiteral("Gewicht fehlt: ") + unitWeightCaption(row.pack->unit) +
                              QStringLiteral(" (im Preis des Rohstoffs eingeben)");
        }
        // Whatever else the price file would refuse, such as a pack name with control characters.
        if (row.problem.isEmpty())
            recordOf(row, date, QString(), QString(), QStringLiteral("-")).complete(&row.problem);
        // Unchanged means the same euros per kilogram and the same pack. The per-kilogram prices
        // are compared at six decimals, after the list price is rounded as the file stores it.
        // Example: 84.00 € per 10 kg against a current 84.00 € per 10 kg is unchanged. 42.00 € per
        // 5 kg has the same price per kilogram but another amount, so it is saved.
        if (row.problem.isEmpty() && now) {
            const std::optional<double> before = now->perKg();
            PriceRecord offered = *now;
            offered.price = rounded(*row.price, kPriceDecimals);
            offered.pack = *row.pack;
            offered.unitKg = row.unitKg;
            row.unchanged = before && offered.perKg() &&
                            rounded(*offered.perKg(), 6) == rounded(*before, 6) &&
                            now->pack.amount == row.pack->amount && now->pack.unit == row.pack->unit;
        }
        // An unchanged price claims nothing: another row may give that raw material a new one.
        if (row.problem.isEmpty() && row.accepted && !row.unchanged) {
            // The first row in list order that takes a raw material keeps it, whichever row was
            // chosen first. Every later row gets a problem naming the file line of that first row.
            const QString key = recipes::nameKey(row.material);
            if (const auto it = first.constFind(key); it != first.cend())
                row.problem = QStringLiteral("Rohstoff schon in Zeile ") +
                              QString::number(import.rows[*it].line) + QStringLiteral(" gewählt");
            else
                first.insert(key, i);
        }
    }
}
} // namespace

// Order matters: the name column is picked first, then price and pack only from the columns left
// over. So a header "Preis je Einheit" becomes the price column and cannot also be the pack.
Columns guessColumns(const QStringList& header) {
    Columns c;
    c.name = columnOf(header, kNameWords, {});
    c.price = columnOf(header, kPriceWords, {c.name});
    c.pack = columnOf(header, kPackWords, {c.name, c.price});
    return c;
}

Match matchName(const QString& name, const QStringList& materials, QStringList* candidates) {
    // Exact means an equal nameKey; the first such material wins and is the only candidate.
    const QString key = recipes::nameKey(name);
    for (const QString& material : materials)
        if (recipes::nameKey(material) == key) {
            if (candidates)
                *candidates = {material};
            return Match::Exact;
        }
    const QStringList words = wordsOf(name);
    std::vector<std::pair<double, QString>> scored;
    for (const QString& material : materials) {
        const double score = likeness(words, wordsOf(material));
        // A material less alike than kLeast is no candidate at all.
        if (score >= kLeast)
            scored.emplace_back(score, material);
    }
    // The sort is stable, so equal scores keep the order of `materials`.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // candidates is cleared even when nothing scores, so no earlier list stays behind.
    if (candidates) {
        candidates->clear();
        for (const auto& [score, material] : scored)
            candidates->append(material);
    }
    if (scored.empty())
        return Match::None;
    // When the two best scores are equal apart from rounding, the name is ambiguous rather than
    // suggested.
    if (scored.size() > 1 && scored[0].first - scored[1].first <= kLead)
        return Match::Ambiguous;
    return Match::Suggested;
}

Import read(const csv::Table& table, const Columns& columns, const QStringList& materials,
            const PriceFile& prices, const QDate& date) {
    Import import;
    for (const QString& problem : table.problems)
        import.problems.append(problem);
    if (table.rows.isEmpty()) {
        import.problems.append(QStringLiteral("Die Datei enthält keine Zeilen"));
        return import;
    }
    // Without usable columns no row is read, and only the table's own problems are returned.
    if (!columns.complete())
        return import;
    import.decimalMark = csv::decimalMarkOf(table, {columns.price});
    // Row 0 is the header.
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const csv::Row& cells = table.rows[r];
        Row row;
        row.line = cells.line;
        row.name = cells.cells.value(columns.name).simplified();
        row.priceText = cells.cells.value(columns.price).trimmed();
        // Without a pack column, every price is read as the price of one kilogram.
        row.packText = columns.pack >= 0 ? cells.cells.value(columns.pack).trimmed() : QStringLiteral("1 kg");
        if (row.name.isEmpty() && row.priceText.isEmpty())
            continue; // a row between groups of the list
        QString priceText = row.priceText;
        // A trailing "€" or "EUR", in any case, is cut off: "12,50 EUR" becomes "12,50".
        for (const QString& currency : {QStringLiteral("€"), QStringLiteral("EUR")})
            if (priceText.endsWith(currency, Qt::CaseInsensitive))
                priceText = priceText.chopped(currency.size()).trimmed();
        row.price = csv::number(priceText, import.decimalMark);
        // A negative price counts as unreadable.
        if (row.price && *row.price < 0)
            row.price.reset();
        row.pack = parsePack(row.packText);
        row.match = matchName(row.name, materials, &row.candidates);
        // A suggestion sets the material but leaves the row unaccepted. Ambiguous and unmatched
        // rows get no material.
        if (row.match == Match::Exact || row.match == Match::Suggested)
            row.material = row.candidates.value(0);
        row.accepted = row.match == Match::Exact;
        import.rows.push_back(row);
    }
    settle(import, prices, date);
    return import;
}

void choose(Import& import, std::size_t row, const QString& material, const PriceFile& prices,
            const QDate& date) {
    // A row index out of range changes nothing. An empty material also unaccepts the row; any
    // other choice accepts it at once.
    if (row >= import.rows.size())
        return;
    import.rows[row].material = material;
    import.rows[row].accepted = !material.isEmpty();
    settle(import, prices, date);
}

void accept(Import& import, std::size_t row, bool accepted, const PriceFile& prices, const QDate& date) {
    if (row >= import.rows.size())
        return;
    import.rows[row].accepted = accepted && !import.rows[row].material.isEmpty();
    settle(import, prices, date);
}

// validFrom is the date given here, which need not be the date settle compared prices with.
std::vector<PriceRecord> records(const Import& import, const QDate& validFrom, const QString& supplier,
                                 const QString& savedAt, const QString& savedBy) {
    std::vector<PriceRecord> result;
    for (const Row& row : import.rows) {
        if (!row.taken())
            continue;
        result.push_back(recordOf(row, validFrom, supplier, savedAt, savedBy));
    }
    return result;
}

// Problems of the file as a whole come first. A row that has a material but is not accepted, or an
// unchanged row, gets no line.
QStringList problemLines(const Import& import) {
    QStringList lines = import.problems;
    for (const Row& row : import.rows) {
        const QString lead = QStringLiteral("Zeile ") + QString::number(row.line) + QStringLiteral(": ") +
                             row.name + QStringLiteral(": ");
        if (!row.problem.isEmpty())
            lines.append(lead + row.problem);
        else if (row.material.isEmpty() && row.match == Match::Ambiguous)
            lines.append(lead + QStringLiteral("mehrdeutig, kein Rohstoff gewählt"));
        else if (row.material.isEmpty())
            lines.append(lead + QStringLiteral("kein passender Rohstoff"));
    }
    return lines;
}

} // namespace costing::priceimport
