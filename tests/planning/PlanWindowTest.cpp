/*
 * Drives the production plan window, Produktionsplan, on the example bakery copied from the source
 * tree into a temporary program folder. It checks that the recipe view and planning::compute agree
 * for every example recipe, and that the "/PLAN" command opens next Monday with its template and
 * standing branch order. The printed PDF is read back through pdftotext and compared figure by
 * figure. Further tests cover saving with a login and prompts, a full disk, and layout and
 * keyboard reach. The ExampleWindow fixture fixes the clock to Sunday evening and routes printing
 * away from any printer, and it undoes both in TearDown.
 */
#include "PlanFixture.h"
#include "controls/FigureFit.h"
#include "planning/DayPlan.h"
#include "planning/PlanStore.h"
#include "planning/Production.h"
#include "planning/Produktionsplan.h"
#include "platform/Clock.h"
#include "platform/PrintDevice.h"
#include "recipes/RecipeGraph.h"
#include "support/FullDisk.h"
#include "support/PdfText.h"
#include "support/ProgramFolderScope.h"
#include "support/ScreenCheck.h"
#include "support/ScriptedPrompter.h"
#include "support/WiredMainWindow.h"

#include <QDateEdit>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace planfixture;

namespace {
// The example bakery laid out in a program folder, `workspace` the current one.
void layOutExamples(const TempDir& program, const QString& workspace) {
    const QString examples = qEnvironmentVariable("MEHLORA_SOURCE_DIR") + QStringLiteral("/examples/");
    // The walk is recursive, and each file keeps its path relative to the examples folder, so the
    // folder tree is rebuilt inside the program folder.
    QDirIterator files(examples, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile source(file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
        program.write(file.mid(examples.size()), source.readAll());
    }
    // Prefs.ini selects the workspace that the started window opens as its current one.
    program.write(s("Prefs.ini"),
                  (s("\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"") + workspace + s("\";\n")).toUtf8());
}

// Runs `step` on the window of type T once it is the active modal window.
template <typename T> void whenOpen(const std::function<void(T&)>& step) {
    // The timer lives on the heap because it has to outlive this call. It polls every 10 ms until
    // a modal window of type T is active, since the code that opens the modal blocks until it
    // closes.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer is stopped before step runs. Otherwise a nested event loop inside step,
            // such as a further dialog, would let the timer fire again and repeat the step.
            timer->stop();
            timer->deleteLater();
            step(*window);
        }
    });
    timer->start(10);
}

QStringList column(const QTableWidget* table, int c) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, c) ? table->item(row, c)->text() : QString());
    return texts;
}

// The pages of a PDF as `pdftotext -layout` reads them, each as simplified non-empty lines.
QList<QStringList> pdfPages(const QString& pdf) {
    QList<QStringList> pages;
    // pdftotext separates pages with a form feed. Lines are simplified, so column padding from
    // -layout becomes single spaces that the expected strings can match.
    for (const QString& page : pdftext::run(s("pdftotext"), {s("-layout"), pdf, s("-")}).split(u'\f')) {
        QStringList lines;
        for (const QString& line : page.split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines.append(line.simplified());
        pages.append(lines);
    }
    // The separator after the last page leaves an empty entry, which would otherwise count as an
    // extra page. Every trailing empty entry is removed.
    while (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// "1.234" becomes 1234 grams. Summing whole grams avoids the drift that adding doubles would give.
qint64 gramsOfText(const QString& kg) { return std::llround(kg.toDouble() * 1000.0); }

// Alt and the underlined letter: the button is clicked a moment later.
void clickByKey(QPushButton* button, Qt::Key key) {
    bool clicked = false;
    // The connection watches for the click that Alt plus the letter triggers later. It is
    // disconnected at the end because the lambda refers to the local flag.
    const auto connection = QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    // The wait of up to 30 s covers the delay before the click is delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked; }, 30000));
    QObject::disconnect(connection);
}

// Typed into the table's current cell as a baker types: the first key opens the cell's editor,
// the rest go there, Enter ends it.
void typeIntoCell(QTableWidget* table, const QString& text) {
    table->setFocus();
    // Only the first key goes to the table, where it opens the editor. The rest go to whatever has
    // focus then, which is that editor.
    QTest::keyClicks(table, text.left(1));
    QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The editor hands its text over a moment later.
    QCoreApplication::processEvents();
}
} // namespace

// For every recipe of the example bakery, the plan's dough for some pieces is what the recipe view
// shows once those pieces are typed into its "Menge" column (or the kilograms into its amount field).
TEST(PlanWindow, EveryExampleRecipeWeighsWhatTheRecipeViewShowsForTheSamePieces) {
    // Both example workspaces are covered, each in a fresh program folder and with a freshly
    // started window.
    for (const QString& workspace : {s("Backstube"), s("Konditorei")}) {
        TempDir program;
        layOutExamples(program, workspace);
        ProgramFolderScope scope{program.path()};
        ScriptedPrompter prompter;
        auto window = wiredwindow::start();
        window->show();
        Catalogue catalogue;
        // An independent catalogue and graph, built from the same folder, give the planning side
        // of the comparison.
        catalogue.build(Catalogue::recipeFolder(program.path(), workspace));
        recipes::RecipeGraph graph(catalogue);
        // More than four recipes keeps the loop from passing on a nearly empty chooser.
        ASSERT_GT(window->chooser()->count(), 4);
        for (int index = 0; index < window->chooser()->count(); ++index) {
            const QString name = window->chooser()->itemText(index);
            SCOPED_TRACE(name.toStdString());
            wiredwindow::choose(*window, name);
            QCoreApplication::processEvents();
            planning::PlanRow row{name, {}, {}};
            QTableWidget* weighings = window->weighingList();
            // A recipe without weighing rows is planned by kilograms. The field takes the comma
            // form a baker types, while the plan row stores the point form.
            if (weighings->rowCount() == 0) {
                window->amountEdit()->setText(s("23,457"));
                row.kilograms = s("23.457");
            } else {
                // Clicking the first row's piece cell (column 2) opens the piece editor. After
                // each Return the editor is expected to have focus again for the next row.
                QTest::mouseClick(weighings->viewport(), Qt::LeftButton, {},
                                  weighings->visualItemRect(weighings->item(0, 2)).center());
                for (int r = 0; r < weighings->rowCount(); ++r) {
                    // The counts 37, 150, 263 and so on differ per row, so a figure taken from the
                    // wrong row would show up.
                    const qint64 pieces = 37 + 113 * r;
                    ASSERT_TRUE(window->pieceEditor()->hasFocus());
                    QTest::keyClicks(window->pieceEditor(), QString::number(pieces));
                    QTest::keyClick(window->pieceEditor(), Qt::Key_Return);
                    row.pieces.push_back({weighings->item(r, 1)->text(), pieces});
                }
            }
            QCoreApplication::processEvents();
            planning::Plan plan;
            plan.rows = {row};
            // No orders are passed, so the day holds only this single plan row, as product 0.
            const planning::Day day = planning::assemble(QDate(2026, 12, 14), plan, s("Plan"), {}, graph);
            const planning::Result result = planning::compute(day, graph, {}, 0.0);
            ASSERT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();
            // A negative index would mean product 0 has no sheet. Checking it first keeps it from
            // being used as a vector index.
            ASSERT_GE(result.sheetOfProduct[0], 0);
            const planning::Sheet& sheet = result.sheets[std::size_t(result.sheetOfProduct[0])];
            QStringList cells;
            for (const planning::SheetLine& line : sheet.lines)
                cells.append(line.cell);
            // Each sheet line's cell must equal the recipe view's ingredient column 1, row for row
            // and with the same text format.
            EXPECT_EQ(cells, column(window->ingredientList(), 1));
            EXPECT_EQ(QString::asprintf("%.3f", double(sheet.neededTotalKg)), window->totalLabel()->text());
        }
        // The window is destroyed first. Otherwise it would outlive the catalogue and graph, which
        // are declared after it in the loop body.
        window.reset();
    }
}

class ExampleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        layOutExamples(program, s("Backstube"));
        Clock::install(&clock);
        // No default printer is available, so printing falls back to saving a PDF under Ausdrucke,
        // as the print test expects.
        PrintDevice::routeDefaultPrinter([] { return nullptr; });
    }
    void TearDown() override {
        PrintDevice::routeDefaultPrinter({});
        // Both are undone in the reverse order of SetUp.
        Clock::install(nullptr);
    }
    QString folder() const { return program.path() + s("KW-Rezepte/Backstube/"); }

    TempDir program;
    // Members are initialised in declaration order, so program exists before its path is handed to
    // the scope.
    ProgramFolderScope scope{program.path()};
    // Sunday evening: the plan is for Monday.
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(18, 0))};
};

// "/PLAN" on the example bakery: next Monday's template with the branch's standing Monday order,
// printed as overview, a sheet per dough and batch with the intermediates first, and the raw
// materials; every figure read back from the PDF.
TEST_F(ExampleWindow, NextMondayShowsTheTemplateWithTheBranchOrderAndPrintsEveryFigure) {
    ScriptedPrompter prompter;
    auto window = wiredwindow::start();
    window->show();
    prompter.dialog(std::nullopt);
    planning::Day day;
    planning::Result result;
    bool seen = false;
    // The step is registered before the command, because wiredwindow::command only returns once
    // the modal plan window has closed.
    whenOpen<Produktionsplan>([&](Produktionsplan& plan) {
        seen = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&plan));
        EXPECT_EQ(plan.windowTitle(), s("Produktionsplan"));
        EXPECT_EQ(plan.dateEdit()->date(), QDate(2026, 12, 14));
        EXPECT_EQ(plan.sourceLabel()->text(),
                  s("Montag, 14.12.2026: aus Vorlage Montag · Bestellungen: Filiale "
                    "Marktplatz (Vorlage Montag)"));
        // The mixer capacity "40.000" comes from the Monday template, so the 0.0 default plays no
        // part here.
        EXPECT_EQ(plan.mixerEdit()->text(), s("40.000"));
        EXPECT_EQ(plan.problemList()->count(), 0);
        const QTableWidget* table = plan.productTable();
        QStringList header;
        for (int c = 0; c < table->columnCount(); ++c)
            header.append(table->horizontalHeaderItem(c)->text());
        EXPECT_EQ(header, QStringList({s("Produkt"), s("Einwage"), s("Plan"), s("Filiale Marktplatz"),
                                       s("Gesamt"), s("Teig kg"), s("Kessel"), s("Verlust %")}));
        const QStringList first{table->item(0, 0)->text(), table->item(0, 1)->text(),
                                table->item(0, 2)->text(), table->item(0, 3)->text(),
                                table->item(0, 4)->text()};
        // The total 42 is the plan's 30 plus the branch's standing order of 12.
        EXPECT_EQ(first, QStringList({s("Roggenbrot"), s("Laib 1000 g"), s("30"), s("12"), s("42")}));
        EXPECT_EQ(column(plan.intermediateTable(), 0), QStringList({s("Sauerteig")}));
        EXPECT_EQ(column(plan.intermediateTable(), 1), QStringList({s("Roggenbrot, Bauernbrot")}));
        // The day and the result are copied out while the window still exists, so the printed PDF
        // can be checked after it closes.
        day = plan.session().day();
        result = plan.session().result();
        // Ctrl+E prints. With no printer the status names the saved PDF path.
        QTest::keyClick(plan.productTable(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(plan.statusLabel()->text(),
                  s("Kein Drucker eingerichtet: Produktionsplan gespeichert als ") +
                      program.file(s("Ausdrucke/Produktionsplan 2026-12-14.pdf")));
        // Closing ends the modal window, and with it the blocking command call.
        QTest::mouseClick(plan.closeButton(), Qt::LeftButton);
    });
    wiredwindow::command(*window, s("/PLAN"));
    ASSERT_TRUE(seen);
    // The template and the standing order load without raising any prompt.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'\n').toStdString();
    ASSERT_FALSE(result.sheets.empty());

    const QList<QStringList> pages = pdfPages(program.file(s("Ausdrucke/Produktionsplan 2026-12-14.pdf")));
    // One page per batch of each sheet, plus the overview first and the raw materials page last.
    // For example, two sheets with 2 and 1 batches give 1 + 3 + 1 = 5 pages.
    int sheetPages = 0;
    for (const planning::Sheet& sheet : result.sheets)
        sheetPages += int(sheet.batches);
    ASSERT_EQ(pages.size(), 1 + sheetPages + 1);
    for (qsizetype n = 0; n < pages.size(); ++n)
        EXPECT_TRUE(
            pages[n].contains(QStringLiteral("Produktionsplan Montag, 14.12.2026 – Backstube Seite %1 von %2")
                                  .arg(n + 1)
                                  .arg(pages.size())))
            << pages[n].join(u'\n').toStdString();

    // The overview: every weighing row with its pieces per column, the dough and the batches.
    const QStringList& overview = pages[0];
    // Each weighing row is rebuilt as the overview prints it. The first row of a product is
    // prefixed with the product name and ends with the dough kg and the batches: "1", or something
    // like "2 × 20.000" when the mixer needs two batches.
    for (std::size_t p = 0; p < day.products.size(); ++p) {
        const planning::Product& product = day.products[p];
        const planning::Sheet& sheet = result.sheets[std::size_t(result.sheetOfProduct[p])];
        for (std::size_t w = 0; w < product.weighings.size(); ++w) {
            const planning::ProductWeighing& weighing = product.weighings[w];
            QString line = (w == 0 ? product.name + u' ' : QString()) + weighing.name;
            for (const qint64 count : weighing.counts)
                line += u' ' + QString::number(count);
            line += u' ' + QString::number(weighing.total());
            if (w == 0)
                line += u' ' + QString::asprintf("%.3f", double(sheet.neededTotalKg)) + u' ' +
                        (sheet.batches > 1 ? QStringLiteral("%1 × %2")
                                                 .arg(sheet.batches)
                                                 .arg(QString::asprintf("%.3f", double(sheet.perBatchKg)))
                                           : s("1"));
            EXPECT_TRUE(overview.contains(line)) << line.toStdString() << "\n"
                                                 << overview.join(u'\n').toStdString();
        }
    }

    // The sheets: the intermediate first, then the products; each line's figure for its batch.
    qsizetype page = 1;
    QStringList titles;
    for (const planning::Sheet& sheet : result.sheets)
        for (qint64 batch = 1; batch <= sheet.batches; ++batch, ++page) {
            const QStringList& lines = pages[page];
            const QString title =
                sheet.batches > 1
                    ? QStringLiteral("%1 – Kessel %2 von %3").arg(sheet.name).arg(batch).arg(sheet.batches)
                    : sheet.name;
            titles.append(title);
            EXPECT_EQ(lines.value(1), title);
            for (const planning::SheetLine& line : sheet.lines) {
                // Lines with an empty cell are not printed, so they cannot be looked for.
                if (line.cell.isEmpty())
                    continue;
                const QString printed =
                    line.name + (line.intermediate ? s(" (Zwischenprodukt)") : QString()) + u' ' + line.cell;
                EXPECT_TRUE(lines.contains(printed)) << title.toStdString() << ": " << printed.toStdString();
            }
        }
    EXPECT_EQ(titles.first(), s("Sauerteig – Kessel 1 von 2"));
    EXPECT_TRUE(titles.contains(s("Roggenbrot – Kessel 2 von 2")));

    // The raw materials page against the sum of what the sheets print, read back from the paper.
    const QRegularExpression figureLine(s("^(.*) (-?[0-9]+\\.[0-9]{3}) kg$"));
    QHash<QString, qint64> printed;
    QStringList rawNames;
    for (const planning::RawMaterial& raw : result.rawMaterials)
        rawNames.append(raw.name);
    // Only figures printed on the sheet pages, and only for names that are raw materials, are
    // summed in whole grams. Intermediates printed on the sheets therefore do not count twice.
    for (qsizetype n = 1; n <= sheetPages; ++n)
        for (const QString& line : pages[n])
            if (const QRegularExpressionMatch m = figureLine.match(line);
                m.hasMatch() && rawNames.contains(m.captured(1)))
                printed[m.captured(1)] += gramsOfText(m.captured(2));
    const QStringList& rawPage = pages.last();
    EXPECT_EQ(rawPage.value(1), s("Rohstoffbedarf"));
    // Every raw material has to appear on at least one sheet page, or the sums could not match the
    // list.
    ASSERT_EQ(printed.size(), rawNames.size());
    for (const planning::RawMaterial& raw : result.rawMaterials) {
        // The trailing space in the match makes the whole figure count, so a printed figure that
        // only begins with the expected one does not pass.
        const QString expected = raw.name + u' ' + planning::kgText(printed.value(raw.name));
        EXPECT_TRUE(std::any_of(rawPage.begin(), rawPage.end(),
                                [&](const QString& line) { return line.startsWith(expected + u' '); }))
            << expected.toStdString() << "\n"
            << rawPage.join(u'\n').toStdString();
    }
    // Each product's allergens from the roll-up.
    EXPECT_TRUE(rawPage.contains(s("Allergene je Produkt")));
    EXPECT_TRUE(rawPage.contains(s("Allergene: Glutenhaltiges Getreide (Weizen, Roggen)")))
        << rawPage.join(u'\n').toStdString();
}

TEST_F(ExampleWindow, SavingAsksForALoginAndNamesWhoSavedIt) {
    ScriptedPrompter prompter;
    std::optional<QString> who;
    int logins = 0;
    Produktionsplan::Hooks hooks;
    // The hook hands back whatever `who` holds at call time and counts its calls. With nullopt it
    // stands for a failed login.
    hooks.login = [&](QWidget*) {
        ++logins;
        return who;
    };
    Catalogue catalogue;
    catalogue.build(folder());
    Produktionsplan plan(catalogue, program.path(), s("Backstube"), 0.0, QDate(2026, 12, 14),
                         QFont(s("Arial"), 11), hooks);
    plan.show();
    QApplication::setActiveWindow(&plan);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plan));
    // The plan's own pieces of Roggenbrot, typed into the cell.
    QTableWidget* table = plan.productTable();
    // kOwnColumn is the Plan column, and the column two to its right is Gesamt. Typing 35 with the
    // branch's 12 gives 47.
    table->setCurrentCell(0, Produktionsplan::kOwnColumn);
    typeIntoCell(table, s("35"));
    EXPECT_EQ(table->item(0, Produktionsplan::kOwnColumn)->text(), s("35"));
    EXPECT_EQ(table->item(0, Produktionsplan::kOwnColumn + 2)->text(), s("47"));
    EXPECT_TRUE(plan.sourceLabel()->text().contains(s("geändert, nicht gespeichert")));
    // A count that is no whole number is refused and the cell shows the plan again.
    table->setCurrentCell(1, Produktionsplan::kOwnColumn);
    typeIntoCell(table, s("2,5"));
    EXPECT_EQ(plan.statusLabel()->text(), s("„2,5“ ist keine ganze Stückzahl ≥ 0"));
    // The refused text is replaced by the row's plan value again, which is 20.
    EXPECT_EQ(table->item(1, Produktionsplan::kOwnColumn)->text(), s("20"));

    // Another day while the changes are not saved: the baker is asked, and "Nein" keeps the day.
    prompter.answer(Prompter::Answer::No);
    // With "No" to discarding the changes, the date edit is set back to the unsaved Monday.
    plan.dateEdit()->setDate(QDate(2026, 12, 15));
    EXPECT_EQ(plan.dateEdit()->date(), QDate(2026, 12, 14));
    EXPECT_EQ(
        prompter.lastText(),
        s("Der Plan für Montag, 14.12.2026 ist geändert und nicht gespeichert.\rÄnderungen verwerfen?"));

    // No login, no file.
    QTest::mouseClick(plan.saveButton(), Qt::LeftButton);
    // The first login returns nullopt, so nothing is written.
    EXPECT_EQ(plan.statusLabel()->text(), s("Nicht gespeichert: niemand angemeldet"));
    EXPECT_FALSE(program.exists(s("KW-Rezepte/Backstube/Planung/2026-12-14.ini")));
    who = s("Bäckermeister");
    clickByKey(plan.saveButton(), Qt::Key_S);
    // The time in the status comes from the fixed clock, not from the real time.
    EXPECT_EQ(plan.statusLabel()->text(), s("Plan gespeichert von Bäckermeister am 13.12.2026 18:00"));
    const planning::ReadPlan saved = planning::readPlan(folder() + s("Planung/2026-12-14.ini"), QString());
    EXPECT_EQ(saved.plan.savedBy, s("Bäckermeister"));
    EXPECT_EQ(saved.plan.rows[0].pieces[0].pieces, 35);
    // Only the first 60 characters are compared, because the label goes on with the order text
    // after the source.
    EXPECT_EQ(plan.sourceLabel()->text().left(60),
              s("Montag, 14.12.2026: gespeichert von Bäckermeister am 13.12.2026 18:00").left(60));

    // The template of Monday exists: replacing it is asked first.
    prompter.answer(Prompter::Answer::Yes);
    who = s("Anna");
    QTest::mouseClick(plan.templateButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.lastText(), s("Vorlage Montag ersetzen?"));
    EXPECT_EQ(plan.statusLabel()->text(), s("Vorlage Montag gespeichert von Anna am 13.12.2026 18:00"));
    EXPECT_EQ(planning::readPlan(folder() + s("Planung/Vorlage Montag.ini"), QString()).plan.savedBy,
              s("Anna"));
    // Three logins: the failed save, the successful save and the template save.
    EXPECT_EQ(logins, 3);
    // Both scripted answers, "No" and "Yes", must have been used.
    EXPECT_TRUE(prompter.scriptUsedUp());
}

TEST_F(ExampleWindow, APlanThatDoesNotFitOnTheDiskIsNotCalledSaved) {
    FullDisk disk;
    const QString root = disk.path();
    TempDir unused;
    layOutExamples(program, s("Backstube"));
    // The workspace on the small disk.
    QDirIterator files(folder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile source(file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QString target = root + s("KW-Rezepte/Backstube/") + file.mid(folder().size());
        QDir().mkpath(paths::folderOf(target));
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(source.readAll());
    }
    Catalogue catalogue;
    catalogue.build(root + s("KW-Rezepte/Backstube/"));
    Produktionsplan::Hooks hooks;
    hooks.login = [](QWidget*) { return std::optional<QString>(s("Anna")); };
    Produktionsplan plan(catalogue, root, s("Backstube"), 0.0, QDate(2026, 12, 14), QFont(s("Arial"), 11),
                         hooks);
    ScriptedPrompter prompter;
    // The disk is filled just before the save and emptied right after it, so only the save attempt
    // meets a full disk.
    disk.fill();
    plan.savePlan();
    disk.empty();
    EXPECT_EQ(plan.statusLabel()->text(), s("Plan nicht gespeichert"));
    // The prompt adds the disk's own reason after a \r line break.
    EXPECT_EQ(prompter.lastText(), s("Der Plan wurde nicht gespeichert.\r") + disk.reason());
    EXPECT_FALSE(QFile::exists(root + s("KW-Rezepte/Backstube/Planung/2026-12-14.ini")));
    // After the failed save the session must either still be dirty or still show the template as
    // its source; it must not show the plan as saved.
    EXPECT_TRUE(plan.session().dirty() || plan.sourceLabel()->text().contains(s("aus Vorlage Montag")));
}

// The window on the screen it runs on: everything inside, figures whole, every control reached by
// Tab and by its Alt key.
TEST_F(ExampleWindow, TheWindowFitsAndEveryControlIsReachedByTabAndAltKey) {
    Catalogue catalogue;
    catalogue.build(folder());
    Produktionsplan plan(catalogue, program.path(), s("Backstube"), 0.0, QDate(2026, 12, 14),
                         QFont(s("Arial"), 12), {});
    screencheck::expectOnScreen(&plan, "Produktionsplan");
    QApplication::setActiveWindow(&plan);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plan));
    for (const QTableWidget* table : {plan.productTable(), plan.intermediateTable()}) {
        const QFontMetrics metrics(table->font());
        // Column 0 holds the names and is not checked. Header texts get 8 pixels more room than
        // the figures.
        for (int c = 1; c < table->columnCount(); ++c) {
            EXPECT_LE(QFontMetrics(table->horizontalHeader()->font())
                          .horizontalAdvance(table->horizontalHeaderItem(c)->text()),
                      figurefit::cellTextRoom(table->columnWidth(c)) + 8)
                << table->horizontalHeaderItem(c)->text().toStdString();
            if (table == plan.intermediateTable() && c == 1) {
                continue; // the names of the doughs give way
            }
            for (int row = 0; row < table->rowCount(); ++row)
                EXPECT_LE(metrics.horizontalAdvance(table->item(row, c)->text()),
                          figurefit::cellTextRoom(table->columnWidth(c)))
                    << table->item(row, c)->text().toStdString();
        }
    }
    // Tab from the date goes through every control and button.
    plan.dateEdit()->setFocus();
    QList<QWidget*> reached;
    // Twenty Tab presses are enough to cycle once through the controls. The focus widget and all
    // its parents are collected, so a table reached through its viewport still counts.
    for (int i = 0; i < 20; ++i) {
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* w = focus; w; w = w->parentWidget())
            if (!reached.contains(w))
                reached.append(w);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (QWidget* wanted : std::initializer_list<QWidget*>{
             plan.mixerEdit(), plan.recipeBox(), plan.addButton(), plan.removeButton(), plan.productTable(),
             plan.intermediateTable(), plan.problemList(), plan.printButton(), plan.saveButton(),
             plan.templateButton(), plan.closeButton()}) {
        EXPECT_TRUE(reached.contains(wanted)) << wanted->metaObject()->className();
    }
    // Alt and the underlined letter.
    const std::pair<Qt::Key, QWidget*> keys[] = {
        {Qt::Key_A, plan.dateEdit()},          {Qt::Key_K, plan.mixerEdit()},
        {Qt::Key_R, plan.recipeBox()},         {Qt::Key_P, plan.productTable()},
        {Qt::Key_Z, plan.intermediateTable()}, {Qt::Key_E, plan.problemList()}};
    // Alt and the letter must put focus inside the wanted widget, or in one of its children such
    // as the date edit's line edit.
    for (const auto& [key, widget] : keys) {
        QTest::keyClick(&plan, key, Qt::AltModifier);
        QWidget* focus = QApplication::focusWidget();
        bool inside = false;
        for (QWidget* w = focus; w && !inside; w = w->parentWidget())
            inside = w == widget;
        EXPECT_TRUE(inside) << QKeySequence(key).toString().toStdString();
    }
    // Every visible button has to carry an underlined letter in its text, so it can be reached by
    // Alt.
    for (const QPushButton* button : plan.findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            EXPECT_NE(QKeySequence::mnemonic(button->text()), QKeySequence()) << button->text().toStdString();
        }
    }
}
