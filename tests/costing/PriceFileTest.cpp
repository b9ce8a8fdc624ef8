/*
 * Checks how supplier pack and price texts are parsed, and how PriceFile stores, orders, validates
 * and restores price histories and selling prices. The first test covers the free functions
 * parsePack, packText, packKilograms and typedFigure. The other tests build a PriceFile either in
 * memory or through a Workspace price file, then compare the bytes it writes and the records it
 * reads back. Records are added with add, selling prices are set with setSale, and the file is
 * written with save. That save is expected to produce exactly the section-and-key text shown
 * further down.
 */
#include "costing/PriceFile.h"
#include "costing/CostingTestSupport.h"
#include "support/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>

using namespace costing;
using costingtest::s;
using costingtest::Workspace;

// Each case is parsed once, then round-tripped through packText, then converted to kilograms.
// Refused texts stop after the first check, so their kilogram field is never read.
TEST(Packs, WhatSuppliersWriteReadsAsAmountUnitAndName) {
    const struct {
        const char* text;
        std::optional<Pack> pack;
        // Holds the expected packKilograms result, set only where the text parses.
        std::optional<double> kilograms; // with 1.03 kg per litre, 0.055 kg per piece
    } cases[] = {
        {"25 kg Sack", Pack{25, Unit::Kilogram, s("Sack")}, 25},
        {"10 l", Pack{10, Unit::Litre, QString()}, 10.3},
        {"30 Stück", Pack{30, Unit::Piece, QString()}, 1.65},
        {"30Stk. Lage", Pack{30, Unit::Piece, s("Lage")}, 1.65},
        {"500 g Beutel", Pack{500, Unit::Gram, s("Beutel")}, 0.5},
        {"1,5 Liter Flasche", Pack{1.5, Unit::Litre, s("Flasche")}, 1.545},
        {"10 x 1 l Tetra Pak", Pack{10, Unit::Litre, s("Tetra Pak")}, 10.3},
        {"250 ml", Pack{250, Unit::Millilitre, QString()}, 0.2575},
        {" kg ", Pack{1, Unit::Kilogram, QString()}, 1},
        {"Sack", std::nullopt, std::nullopt},
        {"25", std::nullopt, std::nullopt},
        {"3 Dosen", std::nullopt, std::nullopt},
        {"0 kg", std::nullopt, std::nullopt},
        {"-5 kg", std::nullopt, std::nullopt},
        {"1,2,3 kg", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    // Worked values: 10 l at 1.03 gives 10.3 kg, 30 pieces at 0.055 gives 1.65 kg, 250 ml gives
    // 0.25 × 1.03 = 0.2575 kg, and "10 x 1 l" collapses to one pack of 10 litres.
    for (const auto& c : cases) {
        // SCOPED_TRACE attaches the input text to any failure inside this iteration.
        SCOPED_TRACE(c.text);
        const std::optional<Pack> pack = parsePack(s(c.text));
        EXPECT_EQ(pack, c.pack);
        if (!pack)
            continue;
        // Printing a parsed pack and parsing it again must give the same pack, so the stored form
        // survives a save and load.
        EXPECT_EQ(parsePack(packText(*pack)), pack) << packText(*pack).toStdString();
        // Pieces get 0.055 kg and the other units that need a weight get 1.03. Units that are
        // already a mass get 0, which must not matter to them.
        const double unitKg = pack->unit == Unit::Piece ? 0.055 : needsUnitWeight(pack->unit) ? 1.03 : 0;
        // value() throws if no weight could be derived, so this line also asserts that the chosen
        // unitKg was enough.
        EXPECT_NEAR(packKilograms(*pack, unitKg).value(), *c.kilograms, 1e-12);
        // A litre or a piece without its weight has none.
        EXPECT_EQ(packKilograms(*pack, 0).has_value(), !needsUnitWeight(pack->unit));
    }
    // typedFigure accepts either decimal mark, surrounding blanks and a trailing euro sign. With
    // both marks, as in "1.234,56", the point groups thousands. Exponents, units, repeated commas,
    // negatives and empty text give no value.
    const struct {
        const char* text;
        std::optional<double> value;
    } figures[] = {{"1,29", 1.29}, {"1.29", 1.29}, {" 84 ", 84},  {"1,29 €", 1.29}, {"1.234,56", 1234.56},
                   {"1e3", {}},    {"12 kg", {}},  {"1,2,3", {}}, {"-1,29", {}},    {"", {}}};
    for (const auto& f : figures)
        EXPECT_EQ(typedFigure(s(f.text)), f.value) << f.text;
}

// The third record has a different case and a trailing blank. It still lands in the Butter section
// as entry 2, so material names are compared trimmed and case-insensitively.
TEST(PriceFile, TheFileKeepsEveryPriceWithWhoSavedItAndReadsBackTheSame) {
    Workspace ws;
    ws.prices({Workspace::price(s("Butter"), 84.00, s("10 kg Karton")),
               Workspace::price(s("Milch"), 9.27, s("10 l"), 1.03),
               Workspace::price(s("butter "), 100.8, s("10 kg Karton"), 0, QDate(2026, 12, 15),
                                s("20261213090000"))});
    // Loading the file that ws.prices wrote must succeed before it is extended and saved again.
    PriceFile file;
    ASSERT_EQ(file.load(ws.priceFile()), PriceFile::Status::Ok);
    SalePrice sale{s("Brot"), 3.2, 7, s("Laib"), s("20261213091500"), s("Anna")};
    file.setSale(sale);
    // The save time becomes the stamp in the unnamed first section and is written as year, month,
    // day, hour, minute and second digits.
    ASSERT_TRUE(file.save(ws.priceFile(), QDateTime(QDate(2026, 12, 13), QTime(9, 15))));
    // The expected bytes start with a UTF-8 byte-order mark. Sections appear in name order, with
    // recipe sales under the "Rezept: " prefix. Each price entry is numbered, its keys are sorted,
    // and the weight key is written only when a unit weight is set.
    EXPECT_EQ(QString::fromUtf8(ws.dir.read(s("KW-Rezepte/Backstube/Preise.ini"))),
              s("\xEF\xBB\xBF[]\n"
                "Stand:=\"20261213091500\";\n"
                "[Butter]\n"
                "1 Ab:=\"2026-11-01\";\n"
                "1 Gespeichert:=\"20261101080000\";\n"
                "1 Lieferant:=\"Mühle Korn\";\n"
                "1 Packung:=\"10 kg Karton\";\n"
                "1 Preis:=\"84\";\n"
                "1 Von:=\"Bäckermeister\";\n"
                "2 Ab:=\"2026-12-15\";\n"
                "2 Gespeichert:=\"20261213090000\";\n"
                "2 Lieferant:=\"Mühle Korn\";\n"
                "2 Packung:=\"10 kg Karton\";\n"
                "2 Preis:=\"100.8\";\n"
                "2 Von:=\"Bäckermeister\";\n"
                "[Milch]\n"
                "1 Ab:=\"2026-11-01\";\n"
                "1 Gespeichert:=\"20261101080000\";\n"
                "1 Lieferant:=\"Mühle Korn\";\n"
                "1 Packung:=\"10 l\";\n"
                "1 Preis:=\"9.27\";\n"
                "1 Von:=\"Bäckermeister\";\n"
                "1 kg je Einheit:=\"1.03\";\n"
                "[Rezept: Brot]\n"
                "Geändert:=\"20261213091500\";\n"
                "MwSt:=\"7\";\n"
                "Stück:=\"Laib\";\n"
                "Verkaufspreis:=\"3.2\";\n"
                "Von:=\"Anna\";\n"));

    // A second, independent PriceFile shows that everything written can be read back.
    PriceFile again;
    ASSERT_EQ(again.load(ws.priceFile()), PriceFile::Status::Ok);
    // The lookup is case-insensitive, so the upper-case name finds the Butter history saved above.
    EXPECT_EQ(again.history(s("BUTTER")), file.history(s("Butter")));
    EXPECT_EQ(again.history(s("Milch")), file.history(s("Milch")));
    EXPECT_EQ(*again.sale(s("brot")), sale);
    EXPECT_EQ(again.materials(), QStringList({s("Butter"), s("Milch")}));
    // stampOf reads the save stamp directly from the raw bytes without a full load.
    EXPECT_EQ(stampOf(ws.dir.read(s("KW-Rezepte/Backstube/Preise.ini"))), s("20261213091500"));
    // The history line shows the date day-first and the price per kg to three decimals: 9.27 € /
    // (10 l × 1.03 kg) = 0.900 €/kg.
    EXPECT_EQ(again.history(s("Milch"))[0].historyLine(),
              s("ab 01.11.2026: 9.27 € je 10 l zu 1.03 kg je Liter (0.900 €/kg), Mühle Korn, gespeichert "
                "01.11.2026 08:00 von Bäckermeister"));
}

// Records are added out of date order on purpose. current must choose the latest valid-from date
// not after the day, and break ties on that date by the later saved stamp.
TEST(PriceFile, ThePriceThatHoldsOnADayIsTheLatestFromThenOnSavedLast) {
    PriceFile file;
    // ASSERT_TRUE inside a void lambda only returns from the lambda, so a failed add is reported
    // but the test goes on.
    const auto add = [&](double euros, QDate from, const char* savedAt) {
        ASSERT_TRUE(file.add(Workspace::price(s("Butter"), euros, s("10 kg"), 0, from, s(savedAt))));
    };
    add(90.0, QDate(2027, 1, 1), "20261213090000");
    add(84.0, QDate(2026, 11, 1), "20261101080000");
    add(100.8, QDate(2026, 12, 1), "20261130070000");
    add(96.0, QDate(2026, 12, 1), "20261202070000"); // a correction of the same day, saved later
    // add still reports success for an exact duplicate, but the history counts only four entries
    // after five adds.
    add(96.0, QDate(2026, 12, 1), "20261202070000"); // the same price again is no new one
    const struct {
        QDate day;
        std::optional<double> price;
    } days[] = {{QDate(2026, 10, 31), {}},  {QDate(2026, 11, 1), 84.0},  {QDate(2026, 11, 30), 84.0},
                {QDate(2026, 12, 1), 96.0}, {QDate(2026, 12, 31), 96.0}, {QDate(2027, 1, 1), 90.0}};
    // Before the earliest valid-from date no price holds. From the same-day correction onwards the
    // later-saved 96.0 wins over 100.8.
    for (const auto& d : days) {
        // The leading blank and lower case show that current trims and ignores case like history
        // does.
        const PriceRecord* now = file.current(s(" butter"), d.day);
        EXPECT_EQ(now ? std::optional<double>(now->price) : std::nullopt, d.price)
            << d.day.toString().toStdString();
    }
    // history is ordered by valid-from date, so the earliest price is at the front and the latest
    // at the back.
    const std::vector<PriceRecord> history = file.history(s("Butter"));
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history.front().price, 84.0);
    EXPECT_EQ(history.back().price, 90.0);
    // 96.0 € for a 10 kg pack gives 9.6 €/kg.
    EXPECT_NEAR(*file.current(s("Butter"), QDate(2026, 12, 13))->perKg(), 9.6, 1e-12);
}

// complete reports the first problem it finds in the given string, and add refuses every record
// that complete rejects.
TEST(PriceFile, APriceWithoutPackWeightDateOrUserIsRefused) {
    PriceFile file;
    // A litre pack saved with unit weight 0 has no kilogram value, so the record is incomplete.
    PriceRecord milk = Workspace::price(s("Milch"), 9.27, s("10 l"), 0);
    QString problem;
    EXPECT_FALSE(milk.complete(&problem));
    EXPECT_EQ(problem, s("Gewicht fehlt: kg je Liter"));
    EXPECT_FALSE(file.add(milk));
    milk.unitKg = 1.03;
    EXPECT_TRUE(milk.complete());
    // Each case starts from the completed milk record and spoils exactly one field, so the
    // expected message belongs to that field alone.
    const struct {
        const char* what;
        std::function<void(PriceRecord&)> spoil;
        const char* problem;
    } spoilt[] = {
        {"no user", [](PriceRecord& r) { r.savedBy.clear(); }, "Nicht angemeldet"},
        {"no date", [](PriceRecord& r) { r.validFrom = QDate(); }, "Datum fehlt"},
        {"no name", [](PriceRecord& r) { r.material = s("  "); }, "Kein Rohstoff gewählt"},
        {"two lines", [](PriceRecord& r) { r.material = s("Milch\nfrisch"); }, "Kein Rohstoff gewählt"},
        {"a recipe's section", [](PriceRecord& r) { r.material = s("Rezept: Brot"); },
         "Kein Rohstoff gewählt"},
        {"no pack", [](PriceRecord& r) { r.pack.amount = 0; },
         "Packung fehlt, z. B. \"25 kg Sack\", \"10 l\" oder \"30 Stück\""},
        {"negative", [](PriceRecord& r) { r.price = -1; }, "Preis fehlt"},
    };
    // r is a fresh copy on each pass, so one spoilt field never leaks into the next case.
    for (const auto& c : spoilt) {
        PriceRecord r = milk;
        c.spoil(r);
        EXPECT_FALSE(r.complete(&problem)) << c.what;
        EXPECT_EQ(problem, s(c.problem)) << c.what;
        EXPECT_FALSE(file.add(r)) << c.what;
    }
    // None of the refused adds left a material behind.
    EXPECT_TRUE(file.materials().isEmpty());
    // A weight left over from litres is no part of a price in kilograms: it is dropped, not kept.
    PriceRecord kilos = milk;
    kilos.pack.unit = Unit::Kilogram;
    EXPECT_FALSE(kilos.complete(&problem));
    EXPECT_EQ(problem, s("Ein Gewicht je Einheit gibt es nur für Liter und Stück"));
    ASSERT_TRUE(file.add(kilos));
    EXPECT_EQ(file.history(s("Milch")).at(0).unitKg, 0.0);
}

// The file is written through the workspace and then cut by hand. This proves that loading names
// each unreadable section, keeps the readable ones, and that a later save copies the damaged bytes
// aside.
TEST(PriceFile, ADamagedFileNamesWhatItCannotReadAndIsKeptAsideBeforeASave) {
    Workspace ws;
    ws.prices({Workspace::price(s("Butter"), 84.00, s("10 kg Karton")),
               Workspace::price(s("Hefe"), 1.20, s("500 g"))});
    // bytes is also the expected content of the side file checked at the end.
    QByteArray bytes = ws.dir.read(s("KW-Rezepte/Backstube/Preise.ini"));
    // Butter's price loses who saved it; a recipe's selling price loses its VAT.
    bytes.replace("1 Von:=\"Bäckermeister\";\n[Hefe]", "[Hefe]");
    // The appended recipe section has no VAT key, which makes that section unreadable too.
    bytes += "[Rezept: Brot]\nGeändert:=\"20261213091500\";\nVerkaufspreis:=\"3.2\";\nVon:=\"Anna\";\n";
    const QString path = ws.dir.write(s("KW-Rezepte/Backstube/Preise.ini"), bytes);

    PriceFile file;
    // Damaged is returned while the readable sections stay loaded, so load is not all-or-nothing.
    ASSERT_EQ(file.load(path), PriceFile::Status::Damaged);
    EXPECT_EQ(file.unreadable(), QStringList({s("Butter"), s("Rezept: Brot")}));
    // A history cut short counts as no price at all, never as an older one.
    EXPECT_EQ(file.current(s("Butter"), costingtest::kToday), nullptr);
    EXPECT_NE(file.current(s("Hefe"), costingtest::kToday), nullptr);
    // damagedLine puts the path and the unreadable section names into one user-facing message.
    EXPECT_EQ(file.damagedLine(path), s("Preise: ") + path +
                                          s(" ist beschädigt, nicht lesbar: Butter, Rezept: Brot; lesbare "
                                            "Preise gelten, die Datei bleibt unverändert"));
    // The three cuts are a value cut off without its closing quote, bytes that are not valid
    // UTF-8, and a line without the key form. Each must make parse report Damaged.
    for (const char* cut :
         {"[Butter]\n1 Ab:=\"2026-11-01", "\xFF\xFE", "[Hefe]\n1 Ab:=\"2026-11-01\";\nkaputt\n"}) {
        PriceFile other;
        EXPECT_EQ(other.parse(QByteArray(cut)), PriceFile::Status::Damaged) << cut;
    }

    // A save never leaves less: the damaged bytes stay beside the new file.
    ASSERT_TRUE(file.add(Workspace::price(s("Zucker"), 22.0, s("25 kg Sack"))));
    // Saving over a damaged file first copies the loaded bytes to a side file named after the save
    // time.
    ASSERT_TRUE(file.save(path, QDateTime(QDate(2026, 12, 13), QTime(9, 30))));
    // keptAside returns the path of that copy inside the workspace folder.
    EXPECT_EQ(file.keptAside(), ws.folder() + s("Preise 2026-12-13 09-30-00.beschädigt"));
    EXPECT_EQ(ws.dir.read(s("KW-Rezepte/Backstube/Preise 2026-12-13 09-30-00.beschädigt")), bytes);
    // The new file holds only what was readable plus the new record. The unreadable Butter section
    // is gone from it and kept only in the side copy.
    PriceFile saved;
    ASSERT_EQ(saved.load(path), PriceFile::Status::Ok);
    EXPECT_EQ(saved.materials(), QStringList({s("Hefe"), s("Zucker")}));
}
