/*
 * Checks the CSV reader on bytes as spreadsheet programs save them. read() picks the separator and
 * the encoding, unquotes cells and trims blanks outside quotes. It also records the file line each
 * row starts on and lists problems. number() parses a value with the file's decimal mark,
 * decimalMarkOf() picks that mark from chosen columns of a read table, and count() accepts only
 * whole numbers from zero up.
 */
#include "platform/Csv.h"
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Reduces the rows to their cells, so a whole table compares in one check.
QList<QStringList> cellsOf(const csv::Table& table) {
    QList<QStringList> cells;
    for (const csv::Row& row : table.rows)
        cells.append(row.cells);
    return cells;
}
} // namespace

TEST(Csv, ReadsWhatSpreadsheetProgramsSave) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QChar separator;
        bool windows1252;
        QList<QStringList> cells;
    };
    // Each case gives the bytes and what the reader must make of them: the cells, the separator,
    // and whether the bytes were read as Windows-1252. No case may leave a problem.
    const QList<Case> cases = {
        {"semicolons, UTF-8 with mark, CR LF",
         "\xEF\xBB\xBFRezept;Einwage;St\xC3\xBC"
         "ck\r\nBr\xC3\xB6tchen;60 g;120\r\n",
         u';',
         false,
         {{s("Rezept"), s("Einwage"), s("Stück")}, {s("Brötchen"), s("60 g"), s("120")}}},
        {"Windows-1252 from an older program",
         "Rezept;St\xFC"
         "ck\nBr\xF6tchen;12\n",
         u';',
         true,
         {{s("Rezept"), s("Stück")}, {s("Brötchen"), s("12")}}},
        {"commas, quoted cells with separators, quotes and a line break",
         "Name,Gebinde,Preis\n\"Butter, S\xC3\xBC\xC3\x9Frahm\",\"10 kg\",\"51,90\"\n\"Ei "
         "\"\"L\"\"\",\"30\nSt\xC3\xBC"
         "ck\",4.20\n",
         u',',
         false,
         {{s("Name"), s("Gebinde"), s("Preis")},
          {s("Butter, Süßrahm"), s("10 kg"), s("51,90")},
          {s("Ei \"L\""), s("30\nStück"), s("4.20")}}},
        {"empty lines and a last line without its end",
         "a;b\n\n;\nc;d",
         u';',
         false,
         {{s("a"), s("b")}, {QString(), QString()}, {s("c"), s("d")}}},
        {"blanks around cells go, inside quotes they stay",
         " a ; \" b \" \n",
         u';',
         false,
         {{s("a"), s(" b ")}}},
    };
    for (const Case& c : cases) {
        const csv::Table table = csv::read(c.bytes);
        EXPECT_EQ(cellsOf(table), c.cells) << c.name;
        EXPECT_EQ(table.separator, c.separator) << c.name;
        EXPECT_EQ(table.windows1252, c.windows1252) << c.name;
        EXPECT_TRUE(table.problems.isEmpty()) << c.name;
    }
}

TEST(Csv, LinesCountFromTheFileAndAnOpenQuoteIsNamed) {
    const csv::Table table = csv::read("Rezept;Stück\n\"Laib\nrund\";3\nZopf;4\n\"Stollen;2\n");
    ASSERT_EQ(table.rows.size(), 4);
    EXPECT_EQ(table.rows[1].line, 2);
    EXPECT_EQ(table.rows[2].line, 4);
    EXPECT_EQ(table.rows[3].line, 5);
    EXPECT_EQ(table.problems, QStringList{s("Zeile 5: Anführungszeichen nicht geschlossen")});
}

TEST(Csv, NumbersWithTheMarkOfTheirFile) {
    struct Case {
        const char* text;
        QChar mark;
        std::optional<double> value;
    };
    // A thousands separator of the other mark is accepted. A mark the file does not use, a unit,
    // two commas, a misplaced group and a currency sign all give no value.
    const QList<Case> cases = {
        {"1,29", u',', 1.29},           {"1.29", u'.', 1.29},           {" 51,90 ", u',', 51.9},
        {"1.234,5", u',', 1234.5},      {"1,234.5", u'.', 1234.5},      {"12", u',', 12.0},
        {"-0,5", u',', -0.5},           {"1,29", u'.', std::nullopt},   {"12 kg", u',', std::nullopt},
        {"1,2,3", u',', std::nullopt},  {"1.23,4", u',', std::nullopt}, {"", u',', std::nullopt},
        {"€ 3,10", u',', std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csv::number(s(c.text), c.mark), c.value) << c.text << " with " << char(c.mark.unicode());

    // The mark is judged from column 1 only. A comma there gives ','. A column mixing 0.89 and 1,5
    // gives '.', and so does a comma-separated file.
    EXPECT_EQ(csv::decimalMarkOf(csv::read("Name;Preis\nMehl;0,89\nSalz;1\n"), {1}), u',');
    EXPECT_EQ(csv::decimalMarkOf(csv::read("Name;Preis\nMehl;0.89\nSalz;1,5\n"), {1}), u'.');
    EXPECT_EQ(csv::decimalMarkOf(csv::read("Name,Preis\nMehl,0.89\n"), {1}), u'.');
}

TEST(Csv, CountsAreWholeAndNotBelowZero) {
    EXPECT_EQ(csv::count(s("12")), 12);
    EXPECT_EQ(csv::count(s(" 0 ")), 0);
    // Fractions, signs, units, empty text, exponents and a fourteen-digit number all give no
    // count.
    for (const char* text : {"12,5", "-3", "12 Stück", "", "1e3", "99999999999999"})
        EXPECT_FALSE(csv::count(s(text)).has_value()) << text;
}
