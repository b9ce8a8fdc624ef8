/*
 * Tests recipefile, which writes and reads .mlr recipe files. A file is a fixed series of lines
 * ending in CRLF and is written one byte per character. The read tests cover where tags count,
 * damaged or truncated input, and splitting of long lines. The remaining tests cover parsing
 * weighing and ingredient lines, the general tolerance, adding a base recipe's weights by
 * position, and the save stamp.
 */
#include "recipes/RecipeFile.h"

#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace recipefile;

namespace {
const QDateTime kSavedAt(QDate(2024, 3, 7), QTime(5, 4, 9));

QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

// From the expected bytes, the lines are: "MLR", "Angelegt#<saved by>#<time>", the base recipe,
// "#Einwage#", "#Rezept#", "#Toleranz#<tolerance>", "#Notiz#" and "#Notiz ende#". The weighing,
// ingredient and note blocks would go between these tags and are empty here.
TEST(RecipeFileWrite, EmptyRecipeIsExactlyEightLines) {
    RecipeTexts texts;
    texts.savedBy = s("Meister");
    texts.toleranceText = s("2");
    EXPECT_EQ(recipeBytes(texts, kSavedAt),
              QByteArray("MLR\r\nAngelegt#Meister#2024.03.07 05:04:09\r\n\r\n#Einwage#\r\n#Rezept#\r\n"
                         "#Toleranz#2\r\n#Notiz#\r\n#Notiz ende#\r\n"));
}

// Blocks are normalised so that each line ends in CRLF. A missing final break is added, an
// existing one is not doubled, an LF becomes CRLF, and inner empty lines are kept. A character
// with a single-byte form is written as that byte, while the Ω has none and becomes '?'.
TEST(RecipeFileWrite, BlocksGetExactlyOneFinalLineBreakAndUmlautsAreSingleBytes) {
    RecipeTexts texts;
    texts.savedBy = s("Jörg");
    texts.baseRecipe = s("Weizenteig");
    texts.weighingText = s("Brötchen#60#3\r\nSeele#80");             // no final line break
    texts.ingredientText = s("Mehl Type 550#1000\r\n\r\nSalz#20\n"); // LF and an empty line
    texts.toleranceText = s("1.5");
    texts.notesText = s("Teigtemperatur 24 °C\r\nGare: 1 Std Ω\r\n");
    EXPECT_EQ(recipeBytes(texts, kSavedAt),
              QByteArray("MLR\r\nAngelegt#J\xF6rg#2024.03.07 05:04:09\r\nWeizenteig\r\n#Einwage#\r\n"
                         "Br\xF6tchen#60#3\r\nSeele#80\r\n#Rezept#\r\nMehl Type 550#1000\r\n\r\nSalz#20\r\n"
                         "#Toleranz#1.5\r\n#Notiz#\r\nTeigtemperatur 24 \xB0"
                         "C\r\nGare: 1 Std ?\r\n"
                         "#Notiz ende#\r\n"));
}

// The round trip gives back the lines without their breaks. The tolerance keeps its comma as text,
// but generalTolerance() stops reading at the comma and returns 3.0.
TEST(RecipeFileWrite, WrittenFileReadsBackTheSameLines) {
    TempDir dir;
    RecipeTexts texts;
    texts.savedBy = s("Bäcker");
    texts.weighingText = s("Brezel#80#5\n#120#5");
    texts.ingredientText = s("Teig\n\nMehl#1000\nSalz#20#x");
    texts.toleranceText = s("3,5");
    texts.notesText = s("Zeile 1\n\nZeile 3 mit ß");
    const QString path = dir.file(s("Brezel.mlr"));
    ASSERT_TRUE(writeRecipeFile(path, texts, kSavedAt));

    const ReadResult read = readRecipeFile(path);
    ASSERT_EQ(read.status, ReadResult::Status::Ok);
    const RecipeFileData& data = read.data;
    EXPECT_EQ(data.savedBy, s("Bäcker"));
    EXPECT_EQ(data.savedAt, s("2024.03.07 05:04:09"));
    EXPECT_EQ(data.baseRecipe, QString());
    EXPECT_EQ(data.weighingLines, QStringList({s("Brezel#80#5"), s("#120#5")}));
    EXPECT_EQ(data.ingredientLines, QStringList({s("Teig"), QString(), s("Mehl#1000"), s("Salz#20#x")}));
    EXPECT_EQ(data.toleranceText, s("3,5"));
    EXPECT_EQ(data.notesLines, QStringList({s("Zeile 1"), QString(), s("Zeile 3 mit ß")}));
    EXPECT_FLOAT_EQ(data.generalTolerance(), 3.0f);
    // readSaveStamp keeps only the digits of the stored time.
    EXPECT_EQ(readSaveStamp(path), s("20240307050409"));

    // Writing into a folder that does not exist fails.
    EXPECT_FALSE(writeRecipeFile(dir.file(s("fehlt/Brezel.mlr")), texts, kSavedAt));
}

// A line break in any one-line field makes writeRecipeFile refuse the whole write, and no file is
// created. The member pointer runs the same check over each field in turn.
TEST(RecipeFileWrite, ALineBreakInAOneLineFieldIsRefusedAndNothingWritten) {
    TempDir dir;
    const QString path = dir.file(s("Brezel.mlr"));
    RecipeTexts texts;
    texts.savedBy = s("Meister");
    texts.notesText = s("Gare 1 Std");
    for (QString RecipeTexts::*field :
         {&RecipeTexts::toleranceText, &RecipeTexts::baseRecipe, &RecipeTexts::savedBy}) {
        RecipeTexts broken = texts;
        broken.*field = s("1.5\r\n");
        EXPECT_FALSE(writeRecipeFile(path, broken, kSavedAt));
        EXPECT_FALSE(QFile::exists(path));
    }
    // oneLine drops the trailing CRLF.
    EXPECT_EQ(oneLine(s("1.5\r\n")), s("1.5"));
}

// A missing file gives CannotOpen and the stamp "FILE_OPEN_ERROR". The first line must be exactly
// "MLR": a different case, an added blank, an empty line or a byte order mark each give NotRecipe
// and "MLR_ERROR".
TEST(RecipeFileRead, OutcomesForMissingAndForeignFiles) {
    TempDir dir;
    EXPECT_EQ(readRecipeFile(dir.file(s("fehlt.mlr"))).status, ReadResult::Status::CannotOpen);
    EXPECT_EQ(readSaveStamp(dir.file(s("fehlt.mlr"))), s("FILE_OPEN_ERROR"));
    for (const char* first : {"mlr", " MLR", "MLR ", "Mlr", "", "\xEF\xBB\xBFMLR"}) {
        dir.write(s("x.mlr"), QByteArray(first) + "\r\nAngelegt#a#2024.01.01 00:00:00\r\n");
        EXPECT_EQ(readRecipeFile(dir.file(s("x.mlr"))).status, ReadResult::Status::NotRecipe) << first;
        EXPECT_EQ(readSaveStamp(dir.file(s("x.mlr"))), s("MLR_ERROR")) << first;
    }
}

// Lines may end in LF alone. savedBy runs up to the last '#' of line two, and the next line is the
// base recipe. The line after that takes the place of the weighing tag whatever it says. A
// repeated "#Rezept#" inside the ingredients is data, and tags inside the notes are data until
// "#Notiz ende#". Anything after that line is ignored.
TEST(RecipeFileRead, TagsCountOnlyWhereTheGrammarExpectsThem) {
    const ReadResult read = readRecipe("MLR\nAngelegt#a#b#2024.01.01 10:00:00\nGrund\n#Was auch immer#\n"
                                       "Brot#500\n#Rezept#\nMehl#1\n#Rezept#\n#Toleranz#2.5 %\n#Notiz#\n"
                                       "#Einwage#\n#Toleranz#\n#Notiz ende#\nangehängt\n");
    ASSERT_EQ(read.status, ReadResult::Status::Ok);
    EXPECT_EQ(read.data.savedBy, s("a#b")); // up to the last "#"
    EXPECT_EQ(read.data.baseRecipe, s("Grund"));
    EXPECT_EQ(read.data.weighingLines, QStringList({s("Brot#500")}));
    EXPECT_EQ(read.data.ingredientLines, QStringList({s("Mehl#1"), s("#Rezept#")}));
    EXPECT_EQ(read.data.notesLines, QStringList({s("#Einwage#"), s("#Toleranz#")}));
    // "2.5 %" reads as 2.5, because reading stops at the blank.
    EXPECT_FLOAT_EQ(read.data.generalTolerance(), 2.5f);
}

TEST(RecipeFileRead, DamagedFilesEndTheirSectionAndNeverHang) {
    struct Case {
        QByteArray bytes;
        int weighings, ingredients, notes;
    };
    // Each case is cut off partway through, and whatever was read still counts with status Ok. In
    // the last case the NUL bytes replace two '@' characters, and the NUL cuts its line short.
    const Case cases[] = {
        {"MLR", 0, 0, 0},
        {"MLR\r\nAngelegt", 0, 0, 0},
        {"MLR\r\nAngelegt#x#t\r\n\r\n#Einwage#\r\nA#1\r\nB#2", 2, 0, 0},
        {"MLR\r\nAngelegt#x#t\r\n\r\n#Einwage#\r\n#Rezept#\r\nMehl#1", 0, 1, 0},
        {"MLR\r\nAngelegt#x#t\r\n\r\n#Einwage#\r\n#Rezept#\r\n#Toleranz#\r\n#Notiz#\r\nn1\r\nn2", 0, 0, 2},
        {QByteArray("MLR\r\nA@ngelegt#x#t\r\n\r\n#Einwage#\r\nA@B#1\r\n").replace('@', '\0'), 1, 0, 0},
    };
    for (const Case& c : cases) {
        const ReadResult read = readRecipe(c.bytes);
        ASSERT_EQ(read.status, ReadResult::Status::Ok) << c.bytes.constData();
        EXPECT_EQ(read.data.weighingLines.size(), c.weighings) << c.bytes.constData();
        EXPECT_EQ(read.data.ingredientLines.size(), c.ingredients) << c.bytes.constData();
        EXPECT_EQ(read.data.notesLines.size(), c.notes) << c.bytes.constData();
    }
    // A NUL ends the line's text, as the C buffer did.
    EXPECT_EQ(readRecipe(cases[5].bytes).data.weighingLines.first(), s("A"));
}

// A line longer than 1023 bytes is split. The 1502-byte line becomes 1023 bytes plus 479 (477 x's
// and "#5"). A line of exactly 1023 bytes gets no empty piece after it.
TEST(RecipeFileRead, LongLinesAreSplitAt1023Bytes) {
    const QByteArray longName(1500, 'x');
    const QByteArray exact(1023, 'y');
    const ReadResult read = readRecipe("MLR\r\nAngelegt#a#t\r\n\r\n#Einwage#\r\n#Rezept#\r\n" + longName +
                                       "#5\r\n" + exact + "\r\n#Toleranz#1\r\n#Notiz#\r\n#Notiz ende#\r\n");
    ASSERT_EQ(read.status, ReadResult::Status::Ok);
    ASSERT_EQ(read.data.ingredientLines.size(), 3);
    EXPECT_EQ(read.data.ingredientLines[0].size(), 1023);
    EXPECT_EQ(read.data.ingredientLines[1], QString(477, u'x') + s("#5"));
    EXPECT_EQ(read.data.ingredientLines[2].size(), 1023); // exactly full: no extra empty line
    EXPECT_EQ(read.data.toleranceText, s("1"));
}

// Fields are split at '#' and empty fields are skipped, so "Semmel##60###4" gives 60 g and 4 %. An
// empty name becomes one blank, and the name keeps its spaces. Numbers are read from the start of
// a field: "500g" gives 500, "1,5" gives 1 and "x" gives 0.
TEST(RecipeLines, WeighingLines) {
    struct Case {
        const char* line;
        const char* name;
        int grams, tolerance;
    };
    const Case cases[] = {
        {"#120#5", " ", 120, 5},
        {"Brezel#80", "Brezel", 80, 0},
        {"Brezel", "Brezel", 0, 0},
        {"Semmel##60###4", "Semmel", 60, 4},
        {" Zopf #500g#2#9", " Zopf ", 500, 2},
        {"Laib#1,5#x", "Laib", 1, 0},
        {"#", " ", 0, 0},
    };
    for (const Case& c : cases) {
        const auto weighing = parseWeighingLine(s(c.line));
        ASSERT_TRUE(weighing) << c.line;
        EXPECT_EQ(weighing->name, s(c.name)) << c.line;
        EXPECT_EQ(weighing->grams, c.grams) << c.line;
        EXPECT_EQ(weighing->tolerancePercent, c.tolerance) << c.line;
        // The optional second argument receives the unit text, which is the second field or empty
        // when there is none.
        QString unit;
        parseWeighingLine(s(c.line), &unit);
        EXPECT_EQ(unit, weighingFields(s(c.line)).value(1)) << c.line;
    }
    // An empty line gives no weighing.
    EXPECT_FALSE(parseWeighingLine(QString()));

    RecipeFileData data;
    data.weighingLines = QStringList({s("A#1"), QString(), s("B#2")});
    EXPECT_EQ(data.weighings().size(), 2u); // empty weighing lines are dropped
}

// The name ends at the first '#', and the weight text is everything after it, including any later
// '#'. grams is read from the start of the weight text. A line with no '#' is a heading with an
// empty weight text.
TEST(RecipeLines, IngredientLines) {
    const Rezeptur salt = parseIngredientLine(s("Salz#20#x"));
    EXPECT_EQ(salt.name, s("Salz"));
    EXPECT_EQ(salt.weightText, s("20#x"));
    EXPECT_EQ(salt.grams, 20);
    const Rezeptur heading = parseIngredientLine(s("Vorteig"));
    EXPECT_EQ(heading.name, s("Vorteig"));
    EXPECT_TRUE(heading.weightText.isEmpty());
    const Rezeptur empty = parseIngredientLine(QString());
    EXPECT_TRUE(empty.name.isEmpty() && empty.weightText.isEmpty() && empty.grams == 0);
}

// The general tolerance accepts only '.' as its decimal point and allows a leading blank.
TEST(RecipeLines, ToleranceText) {
    for (auto [text, expected] :
         {std::pair{"1.5", 1.5f}, {"1,5", 1.0f}, {"", 0.0f}, {"abc", 0.0f}, {" 3", 3.0f}}) {
        RecipeFileData data;
        data.toleranceText = s(text);
        EXPECT_FLOAT_EQ(data.generalTolerance(), expected) << text;
    }
}

// Line i of the derived recipe adds the grams of line i of the base, and the derived line keeps
// its own name. For example, Hefe gives -5 + 20 = 15, and the base's "700", which has no '#',
// gives 700 + 10 = 710. A sum of 0 shows no weight text, and a heading paired with a heading stays
// empty. An empty derived line is skipped even though the base's Salz line stands opposite it. The
// base's seventh line has no partner and is dropped.
TEST(BaseRecipe, DerivedWeightsAreDifferencesPairedByPosition) {
    RecipeFileData base;
    base.ingredientLines = QStringList(
        {s("Mehl#500"), s("Wasser#300"), s("Teig"), s("Salz#10"), s("Hefe#20"), s("700"), s("Zucker#50")});
    RecipeFileData derived;
    derived.ingredientLines = QStringList(
        {s("Mehl Type 550#0"), s("Wasser#-300"), s("Teig"), QString(), s("Hefe#-5"), s("Butter#10")});
    std::vector<Rezeptur> lines = derived.ingredients();
    applyBaseRecipe(lines, base);
    ASSERT_EQ(lines.size(), 6u); // base lines beyond the derived ones are not shown
    EXPECT_EQ(lines[0].name, s("Mehl Type 550"));
    EXPECT_EQ(lines[0].weightText, s("500"));
    EXPECT_EQ(lines[0].grams, 500);
    EXPECT_EQ(lines[1].weightText, QString()); // a sum of 0 shows no weight
    EXPECT_EQ(lines[1].grams, 0);
    EXPECT_EQ(lines[2].weightText, QString()); // heading over heading
    EXPECT_TRUE(lines[3].name.isEmpty());      // an empty derived line is never changed
    EXPECT_EQ(lines[3].grams, 0);
    EXPECT_EQ(lines[4].grams, 15);
    EXPECT_EQ(lines[5].grams, 710); // a base line without "#" is read whole
}

// Mehl gives 500 + 10 = 510. The second line has no base line opposite it and keeps its text "5#g"
// and its 5 g.
TEST(BaseRecipe, DerivedLinesBeyondTheBaseKeepTheirValues) {
    RecipeFileData base;
    base.ingredientLines = QStringList({s("Mehl#500")});
    std::vector<Rezeptur> lines = {parseIngredientLine(s("Mehl#10")), parseIngredientLine(s("Nuss#5#g"))};
    applyBaseRecipe(lines, base);
    EXPECT_EQ(lines[0].grams, 510);
    EXPECT_EQ(lines[1].weightText, s("5#g"));
    EXPECT_EQ(lines[1].grams, 5);
}

// The stamp is the digits of the last 19 characters of line two. A file with no second line gives
// an empty string.
TEST(SaveStamp, IsTakenFromTheLast19CharactersOfLineTwo) {
    TempDir dir;
    dir.write(s("a.mlr"), "MLR\nAngelegt#Otto#2025.12.31 23:59:58\n");
    EXPECT_EQ(readSaveStamp(dir.file(s("a.mlr"))), s("20251231235958"));
    dir.write(s("b.mlr"), "MLR\r\n");
    EXPECT_EQ(readSaveStamp(dir.file(s("b.mlr"))), QString());
}
