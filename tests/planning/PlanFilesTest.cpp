/*
 * Tests the plan store, the branch order reader and the plan session through their byte forms and
 * files. Plans and per-recipe losses must come back equal after being written and read. Damaged
 * files must produce one full message per bad entry while every usable entry is still kept. The
 * Orders_ fixture lays out recipes and order files first and reads them afterwards. The session
 * tests open a day from its own file, from its weekday template or empty, and save it under the
 * saver's name. Problem messages are compared as whole strings, so any change of wording in the
 * code has to be repeated here.
 */
#include "PlanFixture.h"
#include "planning/DayPlan.h"
#include "planning/Orders.h"
#include "planning/PlanSession.h"
#include "planning/PlanStore.h"
#include "platform/Cp1252.h"
#include "recipes/RecipeGraph.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace planning;
using namespace planfixture;

TEST(PlanFiles, APlanReadsBackAsItWasWritten) {
    Plan plan;
    plan.mixerKg = s("120.000");
    // A name with a non-ASCII letter makes the round trip also check that the text encoding
    // survives.
    plan.savedBy = s("Bäckermeister");
    plan.savedAt = s("2026.06.07 19:30:00");
    // The first row keeps a weighing with zero pieces, which must come back rather than be
    // dropped. The second row has no weighings and is planned by kilograms only.
    plan.rows = {{s("Roggenbrot"), {{s("Laib 1000 g"), 40}, {s("Laib 500 g"), 0}}, {}},
                 {s("Sauerteig"), {}, s("12.500")}};
    // Rows come back in their order, also past nine of them.
    for (int n = 0; n < 10; ++n)
        plan.rows.push_back({QStringLiteral("Brot %1").arg(n), {{s("Laib"), n}}, {}});
    // The file name given to parsePlan only prefixes the problem messages; the bytes come from
    // planBytes, not from a file.
    const ReadPlan read = parsePlan(planBytes(plan), s("Planung/2026-06-08.ini"));
    // On failure the joined problems are printed, so a parse error shows up as more than a bare
    // mismatch.
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join(u'\n').toStdString();
    // This relies on Plan's operator== comparing the header fields and every row, including the
    // row order.
    EXPECT_EQ(read.plan, plan);

    // A name the store's syntax cannot hold is refused, not written broken.
    TempDir dir;
    // A line break inside the recipe name could not be held on one entry line, so writePlan has to
    // refuse the plan.
    plan.rows[0].recipe = s("Roggen\nbrot");
    // writePlan returns an error text, which is empty on success and non-empty here.
    EXPECT_FALSE(writePlan(dir.file(s("Planung/x.ini")), plan).isEmpty());
    // The refusal happens before anything reaches the disk: the test expects not even a partial
    // file.
    EXPECT_FALSE(dir.exists(s("Planung/x.ini")));
}

// Each case gives raw bytes, the number of rows that survive and the expected messages. Rows with
// a recipe are kept even when some of their entries are bad, while a row without a recipe is
// dropped.
TEST(PlanFiles, EveryLineOfADamagedPlanIsNamedAndTheRestIsUsed) {
    struct Case {
        const char* bytes;
        int rows;
        QStringList problems;
    };
    const QString f = s("Planung/2026-06-08.ini");
    // First case: rows 1 and 3 survive, and row 2 is dropped for lacking a recipe. Second case:
    // "Zeile 02" is the same number as "Zeile 2", so that whole section is skipped, and each
    // duplicated entry is named once. Third case: bytes that are not UTF-8 reject the whole file,
    // so zero rows remain.
    const Case cases[] = {
        {"\xEF\xBB\xBF[Plan]\nKessel kg:=\"viel\";\n[Zeile 1]\nRezept:=\"Brot\";\nEinwage "
         "1:=\"Laib\";\nStück 1:=\"12,5\";\n"
         "[Zeile 2]\nStück 1:=\"4\";\n[Zeile 3]\nRezept:=\"Zopf\";\nStück "
         "2:=\"3\";\nkg:=\"-1\";\nFarbe:=\"rot\";\n[Zeilen]\nZeile:=\"4\";\n",
         2,
         {s("Planung/2026-06-08.ini: Kessel kg „viel“ ist keine Zahl ≥ 0"),
          s("Planung/2026-06-08.ini: Abschnitt „Zeilen“ unbekannt"),
          s("Planung/2026-06-08.ini, Zeile 1: Stückzahl „12,5“ ist keine ganze Zahl ≥ 0"),
          s("Planung/2026-06-08.ini, Zeile 2: kein Rezept"),
          s("Planung/2026-06-08.ini, Zeile 3: Eintrag „Farbe“ unbekannt"),
          s("Planung/2026-06-08.ini, Zeile 3: kg „-1“ ist keine Zahl ≥ 0"),
          s("Planung/2026-06-08.ini, Zeile 3: Stückzahl 2 ohne Einwage")}},
        // One number written twice is read once and named; a control character is shown as "?".
        {"[Zeile 1]\nRezept:=\"Brot\";\nEinwage 1:=\"Laib\";\nStück 1:=\"3\";\nStück 01:=\"4\";\n"
         "Einwage 01:=\"Kasten\";\nFar\x01"
         "be:=\"rot\";\n[Zeile 2]\nRezept:=\"Zopf\";\n[Zeile 02]\n"
         "Rezept:=\"Zopf\";\n\xC2\x96nwage 2:=\"Kasten\";\n",
         2,
         {s("Planung/2026-06-08.ini: Abschnitt „Zeile 2“ doppelt, nicht gelesen"),
          s("Planung/2026-06-08.ini, Zeile 1: Eintrag „Einwage 1“ doppelt"),
          s("Planung/2026-06-08.ini, Zeile 1: Eintrag „Stück 1“ doppelt"),
          s("Planung/2026-06-08.ini, Zeile 1: Eintrag „Far?be“ unbekannt"),
          s("Planung/2026-06-08.ini, Zeile 2: Eintrag „?nwage 2“ unbekannt")}},
        {"[Zeile 1]\nRezept:=\"Br\xF6tchen\";\n",
         0,
         {s("Planung/2026-06-08.ini: beschädigt (kein UTF-8), nicht gelesen")}},
    };
    for (const Case& c : cases) {
        const ReadPlan read = parsePlan(QByteArray(c.bytes), f);
        // The row count is cast to int because the vector's size is unsigned and Case::rows is
        // not.
        EXPECT_EQ(int(read.plan.rows.size()), c.rows) << c.bytes;
        QStringList problems = read.problems;
        // Both lists are sorted, so the test fixes the set of messages and not their order.
        problems.sort();
        QStringList expected = c.problems;
        expected.sort();
        EXPECT_EQ(problems, expected) << c.bytes;
    }
}

TEST(PlanFiles, LossesPerRecipeReadBackAndWrongOnesAreNamed) {
    Settings settings;
    settings.setLoss(s("Roggenbrot"), 2.5);
    settings.setLoss(s("Sauerteig"), 1.0);
    settings.setLoss(s("Weizenbrötchen"), 0.0); // no entry for nothing lost
    settings.setLoss(s("Hefezopf"), 2.0 / 3.0); // more digits than a baker types: kept exactly
    // A loss this small must also compare equal after the round trip, so the text form cannot be
    // cut to a few decimals.
    settings.setLoss(s("Konditorcreme"), 1e-7);
    settings.savedBy = s("Anna");
    const ReadSettings read = parseSettings(settingsBytes(settings), s("Planung/Einstellungen.ini"));
    EXPECT_TRUE(read.problems.isEmpty());
    EXPECT_EQ(read.settings, settings);
    // The lookup uses a leading space and a lower-case letter, so loss names are matched
    // regardless of case and surrounding spaces.
    EXPECT_DOUBLE_EQ(read.settings.lossOf(s(" roggenbrot")), 2.5);

    // "60" lies outside the allowed range of 0 to 50 and is named. "2,5" uses a decimal comma and
    // is accepted without a message.
    const ReadSettings wrong =
        parseSettings("[Verlust %]\nBrot:=\"60\";\nZopf:=\"2,5\";\n", s("Planung/Einstellungen.ini"));
    EXPECT_EQ(
        wrong.problems,
        QStringList({s("Planung/Einstellungen.ini: Verlust für „Brot“ „60“ ist keine Zahl von 0 bis 50")}));
    // The comma form is read as 2.5, so a value typed the way a German user types it counts.
    EXPECT_DOUBLE_EQ(wrong.settings.lossOf(s("Zopf")), 2.5);

    // A name the store would not give back is refused: a comment, a section, a byte-order mark.
    for (const QString& name : {s("/Brot"), s("[Brot]"), QString(QChar(0xFEFF)) + s("Brot")}) {
        Settings odd;
        odd.setLoss(name, 1.0);
        // storable is the check made before writing; each of these names would be read back as
        // something else.
        EXPECT_FALSE(storable(odd)) << name.toStdString();
    }
}

namespace {
// A branch's order as a spreadsheet program saves it.
QByteArray utf8Order(const char* lines) { return QByteArray("\xEF\xBB\xBFRezept;Einwage;Stück\r\n") + lines; }
// This is the same header and lines as utf8Order, but encoded as Windows-1252 and without the
// leading bytes, so the reader has to tell the two encodings apart.
QByteArray windowsOrder(const QString& lines) {
    return cp1252::encode(s("Rezept;Einwage;Stück\r\n") + lines);
}

// Each order line is formatted as "branch: recipe/weighing index pieces (Zeile n)". The recipe
// name is looked up through the graph's catalogue by the line's recipe index, and the weighing is
// printed as its index, not its name.
QStringList linesOf(const Orders& orders, recipes::RecipeGraph& graph) {
    QStringList texts;
    for (const BranchOrder& order : orders.branches)
        for (const OrderLine& line : order.lines)
            texts.append(QStringLiteral("%1: %2/%3 %4 (Zeile %5)")
                             .arg(order.branch, graph.catalogue().at(line.recipe).name)
                             .arg(line.weighing)
                             .arg(line.pieces)
                             .arg(line.line));
    return texts;
}
} // namespace

// The recipes are laid out in SetUp, and each test writes its order files before calling read,
// which builds the catalogue only at that point.
class Orders_ : public ::testing::Test {
protected:
    void SetUp() override {
        ws.ryeBakery();
        // Weizenbrötchen has two weighings, so its "Brötchen" is weighing 0 and its
        // "Kaiserbrötchen" is weighing 1 in the expected lines.
        ws.recipe(s("Weizenbrötchen"), {s("Brötchen#60#2"), s("Kaiserbrötchen#65")},
                  {s("Mehl#1000"), s("Wasser#600")});
    }
    // The catalogue is rebuilt on every call, and the graph is re-emplaced from that new copy, so
    // files written after SetUp are seen.
    Orders read(const QDate& date) {
        catalogue = ws.catalogue();
        graph.emplace(catalogue);
        return readOrders(ws.folder(), date, *graph);
    }
    Workspace ws;
    Catalogue catalogue;
    std::optional<recipes::RecipeGraph> graph;
};

// Markt holds ten records after its header. A line made only of separators (";;") gives no
// message, and an empty count (record 8) is read as 0 pieces. The quoted name containing a line
// break still counts as the single record 11.
TEST_F(Orders_, BranchFilesInEitherEncodingAddTheirLinesAndNameEveryLineTheyCannotUse) {
    ws.file(s("Bestellungen/Filiale Markt/2026-06-08.csv"),
            utf8Order("Roggenbrot;Laib;12\r\nDinkelbrot;Laib;3\r\nRoggenbrot;Laib 2 "
                      "kg;4\r\nWeizenbrötchen;Kaiserbrötchen;12,5\r\n"
                      "weizenbrötchen ; brötchen "
                      ";-3\r\n;;\r\nWeizenbrötchen;Brötchen;\r\nSauerteig;;2\r\n;Laib;2\r\n"
                      "\"Dinkel\nbrot\";Laib;3\r\n"));
    // Bahnhof shows that quoted fields lose their quotes, and that the same weighing ordered twice
    // stays as two lines (100 and 20). An unclosed quote swallows the rest of the line into the
    // recipe name.
    ws.file(s("Bestellungen/Filiale Bahnhof/2026-06-08.csv"),
            windowsOrder(s("Weizenbrötchen;Brötchen;100\r\n\"Weizenbrötchen\";\"Kaiserbrötchen\";\"40\"\r\n"
                           "Weizenbrötchen;Brötchen;20\r\n\"Roggenbrot;Laib;1\r\n")));
    // A comma-separated file with a different header is skipped as a whole, yet Filiale Dorf still
    // gets a column in the assembled day below.
    ws.file(s("Bestellungen/Filiale Dorf/2026-06-08.csv"), "Brot,Menge\r\nRoggenbrot,4\r\n");
    const Orders orders = read(QDate(2026, 6, 8));
    // By branch name; every line that names a recipe and weighing row with a count.
    EXPECT_EQ(linesOf(orders, *graph), QStringList({s("Filiale Bahnhof: Weizenbrötchen/0 100 (Zeile 2)"),
                                                    s("Filiale Bahnhof: Weizenbrötchen/1 40 (Zeile 3)"),
                                                    s("Filiale Bahnhof: Weizenbrötchen/0 20 (Zeile 4)"),
                                                    s("Filiale Markt: Roggenbrot/0 12 (Zeile 2)"),
                                                    s("Filiale Markt: Weizenbrötchen/0 0 (Zeile 8)")}));
    EXPECT_EQ(
        orders.problems,
        QStringList(
            {s("Bestellungen/Filiale Bahnhof/2026-06-08.csv, Zeile 5: Anführungszeichen nicht geschlossen"),
             s("Bestellungen/Filiale Bahnhof/2026-06-08.csv, Zeile 5: Rezept „Roggenbrot;Laib;1“ unbekannt"),
             s("Bestellungen/Filiale Dorf/2026-06-08.csv, Zeile 1: Kopfzeile „Rezept;Einwage;Stück“ fehlt, "
               "Datei nicht gelesen"),
             s("Bestellungen/Filiale Markt/2026-06-08.csv, Zeile 3: Rezept „Dinkelbrot“ unbekannt"),
             s("Bestellungen/Filiale Markt/2026-06-08.csv, Zeile 4: Einwage „Laib 2 kg“ gibt es in "
               "„Roggenbrot“ nicht"),
             s("Bestellungen/Filiale Markt/2026-06-08.csv, Zeile 5: Stückzahl „12,5“ ist keine ganze Zahl ≥ "
               "0"),
             s("Bestellungen/Filiale Markt/2026-06-08.csv, Zeile 6: Stückzahl „-3“ ist keine ganze Zahl ≥ 0"),
             s("Bestellungen/Filiale Markt/2026-06-08.csv, Zeile 9: Rezept „Sauerteig“ hat keine Einwage; es "
               "wird im Plan in kg geplant"),
             s("Bestellungen/Filiale Markt/2026-06-08.csv, Zeile 10: kein Rezept"),
             // A line break inside quotes is shown as "?": the message stays one line.
             s("Bestellungen/Filiale Markt/2026-06-08.csv, Zeile 11: Rezept „Dinkel?brot“ unbekannt")}));

    // Side by side with the plan's own pieces: a column per branch and the total.
    Plan plan;
    plan.rows = {{s("Weizenbrötchen"), {{s("Brötchen"), 30}}, {}}};
    // The columns are the plan first and then the branches by name. Weizenbrötchen/Brötchen adds
    // up as plan 30 plus Bahnhof 100 + 20 = 120, with Markt's empty count giving 0, so the total
    // is 150.
    const Day day = assemble(QDate(2026, 6, 8), plan, s("Planung/2026-06-08.ini"), orders, *graph);
    EXPECT_EQ(day.columns,
              QStringList({s("Plan"), s("Filiale Bahnhof"), s("Filiale Dorf"), s("Filiale Markt")}));
    // ASSERT stops the test before the products are indexed if their count differs.
    ASSERT_EQ(day.products.size(), 2u);
    EXPECT_EQ(day.products[0].weighings[0].counts, std::vector<qint64>({30, 120, 0, 0}));
    EXPECT_EQ(day.products[0].weighings[1].counts, std::vector<qint64>({0, 40, 0, 0}));
    EXPECT_EQ(day.products[0].pieceTexts(), QStringList({s("150"), s("40")}));
    EXPECT_EQ(day.products[1].name, s("Roggenbrot"));
    // A planRow of -1 marks a product that comes only from orders and has no row in the plan.
    EXPECT_EQ(day.products[1].planRow, -1);
    EXPECT_EQ(day.products[1].weighings[0].counts, std::vector<qint64>({0, 0, 0, 12}));
}

// Windows-1252 has no character for 0x81: what it decodes to is shown as "?", the message one line.
TEST_F(Orders_, AByteWindows1252LeavesUndefinedIsShownAsAQuestionMark) {
    // Raw bytes are used here with no UTF-8 prefix and a byte that is not valid UTF-8, so the
    // reader falls back to Windows-1252.
    ws.file(s("Bestellungen/Filiale Markt/2026-06-09.csv"), "Rezept;Einwage;St\xFC"
                                                            "ck\r\nRoggenbrot;Laib;\x81"
                                                            "12\r\n");
    EXPECT_EQ(
        read(QDate(2026, 6, 9)).problems,
        QStringList({s("Bestellungen/Filiale Markt/2026-06-09.csv, Zeile 2: Stückzahl „?12“ ist keine ganze "
                       "Zahl ≥ 0")}));
}

// 2026-06-15 is a Monday. Bahnhof has both a template and a file for the date, so the dated file
// wins and gives 7. Markt has only its template, so it gives 12.
TEST_F(Orders_, AWeekdaysStandingOrderStandsInForADayWithoutAFile) {
    ws.file(s("Bestellungen/Filiale Markt/Vorlage Montag.csv"), utf8Order("Roggenbrot;Laib;12\r\n"));
    ws.file(s("Bestellungen/Filiale Bahnhof/Vorlage Montag.csv"), utf8Order("Roggenbrot;Laib;5\r\n"));
    ws.file(s("Bestellungen/Filiale Bahnhof/2026-06-15.csv"), utf8Order("Roggenbrot;Laib;7\r\n"));
    // An order file directly under Bestellungen belongs to no branch, so it is named and ignored
    // instead of being added.
    ws.file(s("Bestellungen/2026-06-15.csv"), utf8Order("Roggenbrot;Laib;100\r\n"));
    const Orders monday = read(QDate(2026, 6, 15));
    EXPECT_EQ(linesOf(monday, *graph), QStringList({s("Filiale Bahnhof: Roggenbrot/0 7 (Zeile 2)"),
                                                    s("Filiale Markt: Roggenbrot/0 12 (Zeile 2)")}));
    // Branches are sorted by name, so index 0 is Bahnhof (its dated file) and index 1 is Markt
    // (standing order, pointing at the template file).
    EXPECT_FALSE(monday.branches[0].standing);
    EXPECT_TRUE(monday.branches[1].standing);
    EXPECT_EQ(monday.branches[1].file, s("Bestellungen/Filiale Markt/Vorlage Montag.csv"));
    EXPECT_EQ(monday.problems,
              QStringList({s("Bestellungen/2026-06-15.csv: liegt in keinem Filialordner, nicht gelesen")}));
    // A Tuesday has no standing order: no branch column.
    EXPECT_TRUE(read(QDate(2026, 6, 16)).branches.empty());
}

// Weekday 1 is Monday here, matching the Monday 2026-06-08. The 120.0 passed to the session is the
// capacity used when neither a file nor a template gives one.
TEST(PlanSession, ANewDayStartsFromItsWeekdaysTemplateAndASaveNamesWhoSavedIt) {
    Workspace ws;
    ws.ryeBakery();
    Plan monday;
    monday.rows = {{s("Roggenbrot"), {{s("Laib"), 10}}, {}}};
    monday.mixerKg = s("50.000");
    ASSERT_TRUE(writePlan(templatePath(ws.folder(), 1), monday).isEmpty());
    const Catalogue catalogue = ws.catalogue();
    PlanSession session(catalogue, ws.folder(), 120.0);

    session.open(QDate(2026, 6, 8));
    EXPECT_EQ(session.sourceText(), s("aus Vorlage Montag"));
    EXPECT_EQ(session.plan().rows, monday.rows);
    // The template's mixer text "50.000" overrides the session's default of 120.
    EXPECT_DOUBLE_EQ(session.mixerKg(), 50.0);
    EXPECT_FALSE(session.dirty());
    // A Tuesday without a template starts empty, with the capacity of "/KESSEL".
    session.open(QDate(2026, 6, 9));
    EXPECT_EQ(session.sourceText(), s("neu"));
    EXPECT_TRUE(session.day().products.empty());
    EXPECT_DOUBLE_EQ(session.mixerKg(), 120.0);

    session.open(QDate(2026, 6, 8));
    // setPieces takes the row, the weighing and the typed text. It returns false and leaves the
    // plan unchanged when the text is not a whole number.
    ASSERT_TRUE(session.setPieces(0, 0, s("12")));
    EXPECT_FALSE(session.setPieces(0, 0, s("12,5")));
    EXPECT_TRUE(session.setLoss(s("Roggenbrot"), s("2,5")));
    // addRecipe returns the index of the new row, or -1 for a recipe the catalogue does not know;
    // Dinkelbrot is not part of ryeBakery.
    EXPECT_EQ(session.addRecipe(s("Bauernbrot")), 1);
    EXPECT_EQ(session.addRecipe(s("Dinkelbrot")), -1);
    ASSERT_TRUE(session.setPieces(1, 0, s("4")));
    EXPECT_TRUE(session.dirty());
    EXPECT_EQ(session.sourceText(), s("aus Vorlage Montag, geändert, nicht gespeichert"));
    // save returns an empty text on success. The time is passed in, so the stored time and the
    // label shown later are fixed.
    EXPECT_EQ(session.save(s("Anna"), QDateTime(QDate(2026, 6, 7), QTime(19, 30))), QString());
    EXPECT_FALSE(session.dirty());

    // The day's own file from now on; the template stays as it was.
    session.open(QDate(2026, 6, 8));
    // Once reopened, the day's own file is preferred over the template, and its label shows who
    // saved it and when, as day.month.year hours:minutes.
    EXPECT_EQ(session.sourceText(), s("gespeichert von Anna am 07.06.2026 19:30"));
    EXPECT_EQ(session.day().products.size(), 2u);
    // counts[0] is the Plan column, which holds the 12 pieces set on row 0, weighing 0.
    EXPECT_EQ(session.day().products[0].weighings[0].counts[0], 12);
    // The loss set before saving is still there after reopening, so saving also keeps it.
    EXPECT_DOUBLE_EQ(session.settings().lossOf(s("Roggenbrot")), 2.5);
    EXPECT_EQ(readPlan(templatePath(ws.folder(), 1), QString()).plan.rows, monday.rows);
    const ReadPlan saved = readPlan(planPath(ws.folder(), QDate(2026, 6, 8)), QString());
    EXPECT_EQ(saved.plan.savedBy, s("Anna"));
    // The file stores the time as year.month.day with seconds, unlike the label's format.
    EXPECT_EQ(saved.plan.savedAt, s("2026.06.07 19:30:00"));

    // "Als Vorlage speichern" makes the shown plan the weekday's template.
    session.removeProduct(0);
    EXPECT_EQ(session.saveTemplate(s("Bernd"), QDateTime(QDate(2026, 6, 7), QTime(20, 0))), QString());
    // 2026-06-15 is the next Monday and has no file of its own, so it starts from the template
    // just replaced.
    session.open(QDate(2026, 6, 15));
    EXPECT_EQ(session.sourceText(), s("aus Vorlage Montag"));
    ASSERT_EQ(session.day().products.size(), 1u);
    EXPECT_EQ(session.day().products[0].name, s("Bauernbrot"));
    EXPECT_EQ(readPlan(templatePath(ws.folder(), 1), QString()).plan.savedBy, s("Bernd"));
}

TEST(PlanSession, ADamagedPlanIsReplacedOnlyWhenTheBakerSaysSo) {
    Workspace ws;
    ws.ryeBakery();
    // These bytes are not UTF-8, so the file is reported as damaged and the session starts with an
    // empty plan.
    ws.file(s("Planung/2026-06-08.ini"), "\xFF\xFE kaputt");
    const Catalogue catalogue = ws.catalogue();
    PlanSession session(catalogue, ws.folder(), 0.0);
    session.open(QDate(2026, 6, 8));
    EXPECT_EQ(session.problems(),
              QStringList({s("Planung/2026-06-08.ini: beschädigt (kein UTF-8), nicht gelesen")}));
    // The recipe lands in row 0 because the damaged file gave the session no rows.
    ASSERT_EQ(session.addRecipe(s("Roggenbrot")), 0);
    ScriptedPrompter prompter;
    // With "No" the save returns an error text and leaves the damaged bytes on disk untouched.
    prompter.answer(Prompter::Answer::No);
    EXPECT_FALSE(session.save(s("Anna"), QDateTime(QDate(2026, 6, 7), QTime(19, 30))).isEmpty());
    EXPECT_EQ(ws.read(s("Planung/2026-06-08.ini")), QByteArray("\xFF\xFE kaputt"));
    EXPECT_EQ(prompter.lastText(),
              s("Planung/2026-06-08.ini ist beschädigt. Durch den gezeigten Plan ersetzen?"));
    // After "Yes" the same save overwrites the damaged file, which then reads back with one row.
    prompter.answer(Prompter::Answer::Yes);
    EXPECT_EQ(session.save(s("Anna"), QDateTime(QDate(2026, 6, 7), QTime(19, 30))), QString());
    EXPECT_EQ(readPlan(planPath(ws.folder(), QDate(2026, 6, 8)), QString()).plan.rows.size(), 1u);
}
