/*
 * Tests the supplier price-list import. A CSV table is read, its columns are guessed from the
 * header row, and each row is matched to a known raw material. The person then accepts or chooses
 * matches, and only taken rows are turned into PriceRecords. The fixture loads one Windows-1252
 * list against a fixed material list and a PriceFile that already holds three prices. The import's
 * row state (match, candidates, material, accepted, problem, unchanged) is changed only through
 * accept and choose, each given a row index, the existing prices and today's date. records then
 * collects the taken rows in list order.
 */
#include "costing/PriceImport.h"
#include "costing/CostingTestSupport.h"
#include "platform/Cp1252.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace costing;
using namespace costing::priceimport;
using costingtest::s;
using costingtest::Workspace;

namespace {

// A supplier's list as an older spreadsheet program saves it: Windows-1252, ";", "," as decimal mark.
const char* const kList = "Art.-Nr.;Bezeichnung;Gebinde;Preis EUR\r\n"
                          "1001;Weizenmehl Type 550;25 kg Sack;17,50\r\n"
                          "1002;Süßrahmbutter 82 %;10 kg Karton;100,80\r\n"
                          "1003;Weizenmehl;25 kg Sack;16,90\r\n"
                          "1004;Dinkelmehl 630;25 kg Sack;24,00\r\n"
                          "1005;Vollmilch 3,5 %;10 l;9,45\r\n"
                          "1006;Eier Gr. M;30 Stück;4,95\r\n"
                          "1007;Hefe;500 g;1,2,0\r\n"
                          "1008;Salz;Eimer;3,00\r\n";

// SetUp encodes the list back to Windows-1252 and reads it. It asserts that the reader detected
// that encoding before building the Import that every test shares.
class PriceImports : public ::testing::Test {
protected:
    void SetUp() override {
        // These existing prices decide whether an exact match is unchanged, and where the milk's
        // litre weight comes from.
        prices.add(Workspace::price(s("Weizenmehl Type 550"), 17.50, s("25 kg Sack")));
        prices.add(Workspace::price(s("Butter"), 84.00, s("10 kg Karton")));
        prices.add(Workspace::price(s("Milch"), 9.27, s("10 l"), 1.03));
        table = csv::read(cp1252::encode(s(kList)));
        ASSERT_TRUE(table.windows1252);
        import = read(table, guessColumns(table.rows[0].cells), materials, prices, costingtest::kToday);
    }
    // Returns the first row with exactly this name. If none exists it records a failure and falls
    // back to the first row, so the test can keep running.
    const Row& row(const char* name) const {
        for (const Row& r : import.rows)
            if (r.name == s(name))
                return r;
        ADD_FAILURE() << name;
        return import.rows.front();
    }
    // Turns the reference returned by row into an index by pointer difference. This only works
    // because row returns an element of import.rows itself.
    std::size_t indexOf(const char* name) const { return std::size_t(&row(name) - import.rows.data()); }

    // Two materials share the word Weizenmehl and differ only in their type number, which makes
    // the ambiguous case possible.
    const QStringList materials{s("Weizenmehl Type 550"),
                                s("Weizenmehl Type 1050"),
                                s("Butter"),
                                s("Milch"),
                                s("Eier"),
                                s("Hefe"),
                                s("Salz"),
                                s("Wasser")};
    PriceFile prices;
    csv::Table table;
    Import import;
};

} // namespace

// Header words pick the name, pack and price columns. A header without a pack column gives -1 for
// pack.
TEST_F(PriceImports, ColumnsAreGuessedFromTheHeaderAndTheCommaDecimalReadsRight) {
    const Columns columns = guessColumns(table.rows[0].cells);
    EXPECT_EQ(columns.name, 1);
    EXPECT_EQ(columns.pack, 2);
    EXPECT_EQ(columns.price, 3);
    EXPECT_EQ(guessColumns({s("Artikelnummer"), s("Artikel"), s("Einzelpreis")}).name, 1);
    EXPECT_EQ(guessColumns({s("Artikelnummer"), s("Artikel"), s("Einzelpreis")}).price, 2);
    EXPECT_EQ(guessColumns({s("Artikelnummer"), s("Artikel"), s("Einzelpreis")}).pack, -1);
    EXPECT_EQ(import.decimalMark, u',');
    // The header row is not counted, so the eight data rows become eight import rows.
    ASSERT_EQ(import.rows.size(), 8u);
    // The comma decimal is read correctly, and the row keeps its file line number.
    EXPECT_EQ(*row("Süßrahmbutter 82 %").price, 100.80);
    EXPECT_EQ(row("Süßrahmbutter 82 %").line, 3);
}

// Only an exact match is accepted without asking. A suggestion names one material but waits for a
// person, an ambiguous name lists all candidates and picks none, and no match leaves both empty.
TEST_F(PriceImports, NamesMatchExactlyByASuggestionAmbiguouslyOrNotAtAll) {
    const struct {
        const char* name;
        Match match;
        QStringList candidates;
        const char* material;
        bool accepted;
    } expected[] = {
        {"Weizenmehl Type 550", Match::Exact, {s("Weizenmehl Type 550")}, "Weizenmehl Type 550", true},
        {"Süßrahmbutter 82 %", Match::Suggested, {s("Butter")}, "Butter", false},
        {"Weizenmehl", Match::Ambiguous, {s("Weizenmehl Type 550"), s("Weizenmehl Type 1050")}, "", false},
        {"Dinkelmehl 630", Match::None, {}, "", false},
        {"Vollmilch 3,5 %", Match::Suggested, {s("Milch")}, "Milch", false},
        {"Eier Gr. M", Match::Suggested, {s("Eier")}, "Eier", false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const Row& r = row(e.name);
        EXPECT_EQ(r.match, e.match);
        EXPECT_EQ(r.candidates, e.candidates);
        EXPECT_EQ(r.material, s(e.material));
        EXPECT_EQ(r.accepted, e.accepted);
    }
    // "Weizenmehl 550" leads for the type it names, not for 1050.
    QStringList candidates;
    EXPECT_EQ(matchName(s("Weizenmehl 550"), materials, &candidates), Match::Suggested);
    EXPECT_EQ(candidates.value(0), s("Weizenmehl Type 550"));
    // Exact matching ignores surrounding blanks and case.
    EXPECT_EQ(matchName(s("  weizenmehl type 1050 "), materials, &candidates), Match::Exact);
    // A single compound word shares no whole word with any material, so nothing is suggested.
    EXPECT_EQ(matchName(s("Weizenvollkornmehl"), materials, &candidates), Match::None);
}

// Shows that records only returns rows a person took, or exact matches whose price differs from
// the current one. It also checks that accept and choose keep one row per material and carry the
// litre weight over.
TEST_F(PriceImports, NothingIsTakenWithoutAMatchAPersonAccepted) {
    // Before anyone said a word: the exact wheat is unchanged, the exact yeast has no readable price.
    EXPECT_TRUE(row("Weizenmehl Type 550").unchanged);
    EXPECT_EQ(row("Hefe").problem, s("Preis nicht lesbar (\"1,2,0\")"));
    EXPECT_EQ(row("Salz").problem, s("Packung nicht lesbar (\"Eimer\")"));
    // At this point every row is unaccepted, unchanged or faulty, so nothing is taken yet.
    EXPECT_TRUE(records(import, costingtest::kToday, s("Mühle"), s("20261213100000"), s("Anna")).empty());
    // The milk suggestion is not listed as a problem. The eggs are, because no stored price for
    // them supplies a weight per piece.
    EXPECT_EQ(
        problemLines(import),
        QStringList({s("Zeile 4: Weizenmehl: mehrdeutig, kein Rohstoff gewählt"),
                     s("Zeile 5: Dinkelmehl 630: kein passender Rohstoff"),
                     s("Zeile 7: Eier Gr. M: Gewicht fehlt: kg je Stück (im Preis des Rohstoffs eingeben)"),
                     s("Zeile 8: Hefe: Preis nicht lesbar (\"1,2,0\")"),
                     s("Zeile 9: Salz: Packung nicht lesbar (\"Eimer\")")}));

    // The owner confirms the butter and the milk and picks the type for the plain wheat.
    accept(import, indexOf("Süßrahmbutter 82 %"), true, prices, costingtest::kToday);
    accept(import, indexOf("Vollmilch 3,5 %"), true, prices, costingtest::kToday);
    // choose sets a material directly, which resolves the ambiguous row to the named type.
    choose(import, indexOf("Weizenmehl"), s("Weizenmehl Type 1050"), prices, costingtest::kToday);
    // Butter once more for the spelt is refused: one price per raw material and list.
    choose(import, indexOf("Dinkelmehl 630"), s("Butter"), prices, costingtest::kToday);
    EXPECT_EQ(row("Dinkelmehl 630").problem, s("Rohstoff schon in Zeile 3 gewählt"));

    const std::vector<PriceRecord> taken =
        records(import, costingtest::kToday, s("Mühle"), s("20261213100000"), s("Anna"));
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].material, s("Butter"));
    EXPECT_EQ(taken[0].price, 100.80);
    // The pack is parsed from the row's pack text, so "10 kg Karton" becomes 10 kilograms named
    // Karton.
    EXPECT_EQ(taken[0].pack, (Pack{10, Unit::Kilogram, s("Karton")}));
    EXPECT_EQ(taken[0].savedBy, s("Anna"));
    EXPECT_EQ(taken[0].supplier, s("Mühle"));
    EXPECT_EQ(taken[0].validFrom, costingtest::kToday);
    EXPECT_EQ(taken[1].material, s("Weizenmehl Type 1050"));
    EXPECT_EQ(taken[1].price, 16.90);
    // The milk keeps the weight of a litre its price had.
    EXPECT_EQ(taken[2].material, s("Milch"));
    // The row's own text carries no weight, so the 1.03 kg per litre comes from the milk price
    // already stored.
    EXPECT_EQ(taken[2].unitKg, 1.03);
    // Every record returned must pass PriceFile::add, so records yields only complete prices.
    for (const PriceRecord& r : taken)
        EXPECT_TRUE(prices.add(r)) << r.material.toStdString();
    // 100.80 € for 10 kg gives 10.08 €/kg.
    EXPECT_NEAR(*prices.current(s("Butter"), costingtest::kToday)->perKg(), 10.08, 1e-12);

    // Taking a choice back takes the row out again.
    accept(import, indexOf("Süßrahmbutter 82 %"), false, prices, costingtest::kToday);
    EXPECT_FALSE(row("Süßrahmbutter 82 %").taken());
}

// A UTF-8 list with a byte-order mark, comma separators and point decimals is read. Without a pack
// column every price is taken as per kilogram.
TEST_F(PriceImports, AListInUtf8WithCommasAndPointsAndWithoutPackColumnIsPerKilogram) {
    // The blank line and the row with an empty name yield no import rows, which leaves two.
    const csv::Table utf8 = csv::read(QByteArray("\xEF\xBB\xBF") +
                                      s("Rohstoff,Preis je kg\nButter,\"8.90\"\nMilch,1.10\n\n,\n").toUtf8());
    const Columns columns = guessColumns(utf8.rows[0].cells);
    EXPECT_EQ(columns.pack, -1);
    const Import perKg = read(utf8, columns, materials, prices, costingtest::kToday);
    ASSERT_EQ(perKg.rows.size(), 2u);
    EXPECT_EQ(perKg.decimalMark, u'.');
    EXPECT_EQ(perKg.rows[0].pack, (Pack{1, Unit::Kilogram, QString()}));
    EXPECT_EQ(*perKg.rows[0].price, 8.90);
    // Butter is an exact match and 8.90 €/kg differs from the stored 84 € per 10 kg, that is 8.40
    // €/kg, so the row is taken without anyone accepting it.
    EXPECT_TRUE(perKg.rows[0].taken());
    // With these columns no row is read at all.
    EXPECT_TRUE(read(utf8, Columns{0, -1, 0}, materials, prices, costingtest::kToday).rows.empty());
    // An empty file produces a single import-level problem instead of rows.
    EXPECT_EQ(read(csv::read(QByteArray()), columns, materials, prices, costingtest::kToday).problems,
              QStringList{s("Die Datei enthält keine Zeilen")});

    // A pack name with control characters cannot be kept in the price file: the row says so and is
    // not taken, rather than being counted as taken and lost on saving.
    const csv::Table control =
        csv::read(QByteArray("Bezeichnung;Gebinde;Preis\nButter;10 kg K\x04rton;100,80\n"));
    // The row still matches exactly, but its pack text contains a control character. The row
    // reports a missing pack and stays out of records.
    const Import odd =
        read(control, guessColumns(control.rows[0].cells), materials, prices, costingtest::kToday);
    ASSERT_EQ(odd.rows.size(), 1u);
    EXPECT_EQ(odd.rows[0].match, Match::Exact);
    EXPECT_TRUE(odd.rows[0].problem.startsWith(s("Packung fehlt"))) << odd.rows[0].problem.toStdString();
    EXPECT_FALSE(odd.rows[0].taken());
    EXPECT_TRUE(records(odd, costingtest::kToday, s("Berg"), s("20261213100000"), s("Anna")).empty());
}
