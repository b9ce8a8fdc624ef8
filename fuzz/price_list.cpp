// A supplier's price list as imported: any bytes read as a table, columns guessed, rows matched
// against raw materials; a row that is taken gives a price the price file keeps.
#include "FuzzSupport.h"
#include "costing/PriceImport.h"

using namespace fuzzsupport;
using namespace costing;

namespace {
const QDate kToday(2026, 12, 13);

const PriceFile& prices() {
    static const PriceFile file = [] {
        PriceFile f;
        f.parse("\xEF\xBB\xBF[]\nStand:=\"20261201050000\";\n[Milch]\n1 Ab:=\"2026-10-01\";\n"
                "1 Gespeichert:=\"20261001070000\";\n1 Packung:=\"10 l Kanne\";\n1 Preis:=\"9.27\";\n"
                "1 Von:=\"Anna\";\n1 kg je Einheit:=\"1.03\";\n");
        return f;
    }();
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const csv::Table table = csv::read(bytesOf(data, size));
    if (table.rows.isEmpty())
        return 0;
    const QStringList materials{QStringLiteral("Milch"), QStringLiteral("Weizenmehl Type 550"),
                                QStringLiteral("Weizenmehl Type 1050"), QStringLiteral("Süßrahmbutter")};
    const priceimport::Columns columns = priceimport::guessColumns(table.rows.front().cells);
    if (!columns.complete())
        return 0;
    priceimport::Import import = priceimport::read(table, columns, materials, prices(), kToday);
    // What a person does in the dialog: every row given its first candidate and accepted.
    for (std::size_t i = 0; i < import.rows.size(); ++i) {
        const priceimport::Row& row = import.rows[i];
        require(row.match != priceimport::Match::Exact || row.taken() || !row.problem.isEmpty() ||
                    row.unchanged,
                "an exact match not taken");
        if (!row.candidates.isEmpty())
            priceimport::choose(import, i, row.candidates.front(), prices(), kToday);
        priceimport::accept(import, i, true, prices(), kToday);
    }
    (void)priceimport::problemLines(import);
    PriceFile file = prices();
    for (const PriceRecord& record :
         priceimport::records(import, kToday, QStringLiteral("Lieferant"), QStringLiteral("20261213053000"),
                              QStringLiteral("Anna"))) {
        require(materials.contains(record.material), "a price for a raw material nobody chose");
        require(record.complete(), "an incomplete price taken");
        require(file.add(record), "a taken price the file refuses");
    }
    PriceFile again;
    require(again.parse(file.bytes(QStringLiteral("20261213053000"))) == PriceFile::Status::Ok,
            "imported prices written as damaged");
    return 0;
}
