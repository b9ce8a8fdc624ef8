// Costs in the main window: the editor's Kalkulation after the login of /EDIT, a new price saved under
// that user; "/KALKULATION" with its login, the cost list read back from its PDF; and the baker's view
// and printed recipe without a price.
#include "controls/SButton.h"
#include "controls/SStatusPic.h"
#include "costing/CostingTestSupport.h"
#include "costing/FigureTable.h"
#include "costing/Kalkulation.h"
#include "costing/PreisAenderung.h"
#include "costing/PreisEingabe.h"
#include "editor/RezeptEingabe.h"
#include "planning/PlanNames.h"
#include "planning/PlanStore.h"
#include "planning/Produktionsplan.h"
#include "platform/Clock.h"
#include "platform/PrintDevice.h"
#include "support/PdfText.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/WiredMainWindow.h"
#include "users/ModalDriver.h"
#include "users/PasswordFile.h"
#include "users/password.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace costing;
using costingtest::s;
using costingtest::Workspace;

namespace {

// Fixture with the priced bread, a lye recipe with one unpriced material, a saved selling price
// for Brot and a user Anna with password brot, behind a running main window.
class CostingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ws.bread();
        // Natronlauge has no price, so Laugenweck always shows lower bounds until one is entered.
        ws.recipe(s("Laugenweck"), {s("Weizenmehl Type 550#1000"), s("Wasser#550"), s("Natronlauge#10")},
                  {s("Weck#70")});
        PriceFile file;
        file.load(ws.priceFile());
        // A selling price of 2.14 € at 7 % VAT for the loaf, saved by Anna, which the cost list
        // prints beside it.
        file.setSale({s("Brot"), 2.14, 7, s("Laib"), s("20261201050000"), s("Anna")});
        ASSERT_TRUE(file.save(ws.priceFile(), QDateTime(QDate(2026, 12, 1), QTime(5, 0))));
        users::UserList users;
        ASSERT_TRUE(users::addUser(users, s("Anna"), s("brot"), ws.program()));
        // These settings make Backstube the current group, so the window works in the workspace
        // folder.
        ws.dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
        ws.dir.write(s("gruppe.ini"), "Gruppe#Backstube\r\n");
        Clock::install(&clock);
        // The window starts last so it reads the files and clock set up above.
        window = wiredwindow::start();
    }
    // The window is destroyed before the printer route and clock are cleared, so it never runs
    // without them.
    void TearDown() override {
        window.reset();
        PrintDevice::routeDefaultPrinter({});
        Clock::install(nullptr);
    }
    // PDF names in name order from the print folder.
    QStringList pdfs() const {
        return QDir(ws.dir.file(s("Ausdrucke"))).entryList({s("*.pdf")}, QDir::Files, QDir::Name);
    }
    // Every text the window shows.
    QString shownTexts() const {
        // Notes, labels, line edits and table cells together, so a test can prove that no euro
        // sign or margin text is shown anywhere.
        QStringList texts{window->notesAreaText()};
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts.append(label->text());
        for (const QLineEdit* edit : window->findChildren<QLineEdit*>())
            texts.append(edit->text());
        for (const QTableWidget* table : window->findChildren<QTableWidget*>())
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem* item = table->item(r, c))
                        texts.append(item->text());
        return texts.join(u'\n');
    }

    Workspace ws;
    ProgramFolderScope folder{ws.program()};
    FixedClock clock{QDateTime(costingtest::kToday, QTime(6, 15))};
    ScriptedPrompter prompter;
    std::unique_ptr<CMehloraDlg> window;
};

} // namespace

TEST_F(CostingWindow, TheCostListIsPrintedForALoggedInUserAndReadsBackFromThePdf) {
    // The default printer is routed to a factory that gives no device, so every print is saved as
    // a PDF instead.
    PrintDevice::routeDefaultPrinter([] { return std::unique_ptr<PrintDevice>(); });
    // The script entry lets the login dialog run so the handler below can answer it.
    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<password>([](password* d) {
        d->findChild<QLineEdit*>(s("password"))->setText(s("brot"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    // The command is also taken in lower case.
    wiredwindow::command(*window, s("/kalkulation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pdfs().isEmpty(); }, 30000));
    EXPECT_EQ(prompter.shown().front().text, s("password"));
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(pdfs()[0].startsWith(s("Kostenliste Backstube 13.12.2026")));
    EXPECT_TRUE(
        window->notesAreaText().contains(s("Kein Drucker eingerichtet: Kostenliste gespeichert als ")));

    const QStringList lines = pdftext::simplifiedLines(ws.dir.file(s("Ausdrucke/")) + pdfs()[0]);
    const QString all = lines.join(u'|');
    EXPECT_TRUE(all.contains(s("Kostenliste Backstube 13.12.2026"))) << all.toStdString();
    EXPECT_TRUE(all.contains(s("Seite 1 von 1")));
    EXPECT_TRUE(lines.contains(s("Rezept je kg Teig Stück (mit Zugabe) je Stück Verkaufspreis Wareneinsatz")))
        << all.toStdString();
    // The selling price and the Wareneinsatz beside the loaf they are for; the rows in chooser order.
    const qsizetype bread = lines.indexOf(s("Brot 1.245 € Laib (510.0 g) 0.635 € 2.14 € 31.7 %"));
    ASSERT_GE(bread, 0) << all.toStdString();
    EXPECT_EQ(lines.value(bread + 1), s("Kleiner Laib (260.0 g) 0.324 €"));
    // 1 kg wheat 0.70 € for 1.56 kg, lye without a price: a lower bound, marked.
    EXPECT_EQ(lines.value(bread + 2), s("* Laugenweck mind. 0.449 € Weck (70.0 g) mind. 0.031 €"))
        << all.toStdString();
    // Base recipes show only a price per kg: the sour is half rye at 0.80 €, 0.400 €; the
    // pre-dough is 0.4 × 0.400 + 0.6 × 0.70 = 0.580 €.
    EXPECT_EQ(lines.value(bread + 3), s("Sauer 0.400 €"));
    EXPECT_EQ(lines.value(bread + 4), s("Vorteig 0.580 €"));
    EXPECT_TRUE(lines.contains(s("ohne Preis: Natronlauge"))) << all.toStdString();
    EXPECT_TRUE(all.contains(s("* = ein Rohstoff ohne Preis: die Kosten sind Mindestwerte (mind.)")));
}

// The production plan shows the day's raw material cost once someone logged in, and prints none.
// 10 loaves of 510 g are three batches of the 1.7 kg recipe: 3 × 2.116 € (0.58 € sour pre-dough,
// 0.45 € milk, 0.33 € eggs, 0.756 € butter).
TEST_F(CostingWindow, ThePlanShowsTheDaysCostAfterALoginAndPrintsNone) {
    PrintDevice::routeDefaultPrinter([] { return std::unique_ptr<PrintDevice>(); });
    planning::Plan plan;
    plan.rows.push_back({s("Brot"), {{s("Laib"), 10}, {s("Kleiner Laib"), 0}}, {}});
    // An empty string from writePlan means the plan file was written.
    ASSERT_EQ(planning::writePlan(planning::planPath(ws.folder(), QDate(2026, 12, 14)), plan), QString());
    for (int i = 0; i < 3; ++i) // the plan, a wrong password, the right one
        prompter.dialog(std::nullopt);
    QStringList shown;
    ModalDriver driver;
    // Before any login the cost stays hidden; Alt+O asks for the login that is answered wrongly
    // next.
    driver.on<Produktionsplan>([&](Produktionsplan* window) {
        EXPECT_FALSE(window->costLabel()->isVisible());
        QTest::keyClick(window, Qt::Key_O, Qt::AltModifier);
    });
    driver.on<password>([](password* d) {
        d->findChild<QLineEdit*>(s("password"))->setText(s("falsch"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    // After the wrong password the plan still has no cost, and the cost button asks for the login
    // once more.
    driver.on<Produktionsplan>([&](Produktionsplan* window) {
        shown.append(window->statusLabel()->text());
        shown.append(window->costLabel()->text());
        QTest::mouseClick(window->costButton(), Qt::LeftButton);
    });
    driver.on<password>([](password* d) {
        d->findChild<QLineEdit*>(s("password"))->setText(s("brot"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    // With the right login the cost is shown; Ctrl+E then prints the plan and the status tells
    // where the PDF went.
    driver.on<Produktionsplan>([&](Produktionsplan* window) {
        EXPECT_TRUE(window->costLabel()->isVisible());
        shown.append(window->costLabel()->text());
        QTest::keyClick(window->productTable(), Qt::Key_E, Qt::ControlModifier);
        shown.append(window->statusLabel()->text());
        window->closeButton()->click();
    });
    wiredwindow::command(*window, s("/PLAN"));
    // All four texts arrive only once every handler has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 4; }, 30000));
    EXPECT_EQ(shown[0], s("Kosten nur nach Anmeldung"));
    EXPECT_EQ(shown[1], QString());
    // Ten loaves of 510 g are three 1.7 kg batches: 3 × 2.116 = 6.348 €.
    EXPECT_EQ(shown[2], s("Rohstoffkosten des Tages: 6.348 €"));
    EXPECT_TRUE(shown[3].startsWith(s("Kein Drucker eingerichtet: Produktionsplan gespeichert als ")))
        << shown[3].toStdString();
    const QString pages =
        pdftext::simplifiedLines(ws.dir.file(s("Ausdrucke/Produktionsplan 2026-12-14.pdf"))).join(u' ');
    EXPECT_TRUE(pages.contains(s("Rohstoffbedarf"))) << pages.toStdString();
    // The printed plan lists the raw materials needed but carries no euro figure.
    EXPECT_FALSE(pages.contains(u'€')) << pages.toStdString();
}

TEST_F(CostingWindow, WithoutALoginNothingIsPrintedAndTheBakersViewAndPageShowNoPrice) {
    PrintDevice::routeDefaultPrinter([] { return std::unique_ptr<PrintDevice>(); });
    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<password>([](password* d) {
        d->findChild<QLineEdit*>(s("password"))->setText(s("falsch"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    wiredwindow::command(*window, s("/KALKULATION"));
    // The login dialog took its script entry, and the wrong password printed nothing.
    ASSERT_TRUE(prompter.scriptUsedUp());
    prompter.dialog(std::nullopt);
    // This time the login is cancelled.
    driver.on<password>(
        [](password* d) { QTest::mouseClick(d->findChild<QPushButton*>(s("cancel")), Qt::LeftButton); });
    // The login box took the focus with it.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    wiredwindow::command(*window, s("/KALKULATION"));
    ASSERT_TRUE(prompter.scriptUsedUp());
    // Neither failed login produced a cost list.
    EXPECT_TRUE(pdfs().isEmpty());

    wiredwindow::choose(*window, s("Brot"));
    window->amountEdit()->setText(s("17"));
    EXPECT_FALSE(shownTexts().contains(u'€')) << shownTexts().toStdString();
    EXPECT_FALSE(shownTexts().contains(s("Wareneinsatz")));
    // The fixed clock moves on by one second before the recipe page is printed.
    clock.advanceSeconds(1);
    QTest::keyClick(window->amountEdit(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return pdfs().size() == 1; }, 60000));
    // The print is only finished once the lamp shows this mode, so the PDF is read after that.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->lamp()->mode() == SStatusPic::DiscOnly; }, 60000));
    const QString page = pdftext::simplifiedLines(ws.dir.file(s("Ausdrucke/")) + pdfs()[0]).join(u' ');
    EXPECT_TRUE(page.contains(s("Vorteig"))) << page.toStdString();
    EXPECT_FALSE(page.contains(u'€')) << page.toStdString();
}

TEST_F(CostingWindow, TheEditorShowsTheLowerBoundOfAMissingPriceAndANewOneIsSavedUnderTheLogin) {
    for (int i = 0; i < 5; ++i) // login, editor, Kalkulation, price, Preisänderung
        prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<password>([](password* d) {
        d->findChild<QLineEdit*>(s("password"))->setText(s("brot"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    // The editor is handled by typing the recipe's name and opening its costing with Alt+L.
    driver.on<RezeptEingabe>([](RezeptEingabe* editor) {
        editor->nameBox()->setFocus();
        QTest::keyClicks(editor->nameBox()->lineEdit(), s("Laugenweck"));
        editor->ingredientBox()->setFocus(); // leaving the name box loads the recipe
        QTest::keyClick(editor->ingredientBox(), Qt::Key_L, Qt::AltModifier);
    });
    driver.on<Kalkulation>([](Kalkulation* dialog) {
        // 1 kg wheat at 0.70 € in 1.56 kg of dough; the lye has no price.
        EXPECT_EQ(dialog->costLabel()->text(),
                  s("Teig 1.560 kg: Rohstoffkosten mindestens 0.700 €, je kg mindestens 0.449 €"));
        EXPECT_EQ(dialog->piecesLabel()->text(), s("je Stück Weck (70.0 g): mindestens 0.031 €"));
        EXPECT_EQ(dialog->missingLabel()->text(), s("ohne Preis: Natronlauge"));
        const FigureTable* table = dialog->table();
        // The lye row is found by its name, since its place in the table is not fixed.
        int lye = -1;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->text(r, 0) == s("Natronlauge"))
                lye = r;
        ASSERT_GE(lye, 0);
        EXPECT_EQ(table->text(lye, 2), s("ohne Preis"));
        // With the lye row current, the price button opens PreisEingabe for that material, and the
        // figures are recomputed after it closes.
        dialog->table()->setCurrentCell(lye, 0);
        dialog->priceButton()->click();
        // 36.00 € for 20 kg: 1.80 €/kg, 18 g more of cost for the dough, and no lower bound left.
        EXPECT_EQ(dialog->costLabel()->text(), s("Teig 1.560 kg: Rohstoffkosten 0.718 €, je kg 0.460 €"));
        EXPECT_EQ(dialog->piecesLabel()->text(), s("je Stück Weck (70.0 g): 0.032 €"));
        EXPECT_FALSE(dialog->missingLabel()->isVisible());
        dialog->reject();
    });
    // The material comes preselected from the row chosen in the costing dialog; take opens the
    // preview handled next, and saved() is true only after that preview saved.
    driver.on<PreisEingabe>([](PreisEingabe* dialog) {
        EXPECT_EQ(dialog->materialBox()->currentText(), s("Natronlauge"));
        dialog->priceEdit()->setText(s("36,00"));
        dialog->packEdit()->setText(s("20 kg Kanister"));
        dialog->supplierEdit()->setText(s("Backmittel Sommer"));
        dialog->takeButton()->click();
        EXPECT_TRUE(dialog->saved());
        dialog->reject();
    });
    // Only Laugenweck holds lye, and its roll goes from a lower bound to a full price.
    driver.on<PreisAenderung>([](PreisAenderung* preview) {
        EXPECT_EQ(preview->summary()->text(), s("Am 13.12.2026 ändert sich 1 Rezept:"));
        ASSERT_EQ(preview->table()->rowCount(), 1);
        QStringList row;
        for (int c = 0; c < preview->table()->columnCount(); ++c)
            row.append(preview->table()->text(0, c));
        EXPECT_EQ(row.mid(0, 4), QStringList({s("Laugenweck"), s("Weck"), s("mind. 0.031 €"), s("0.032 €")}))
            << row.join(u'|').toStdString();
        preview->saveButton()->click();
    });
    // A second editor handler leaves the editor once the costing dialog is closed.
    driver.on<RezeptEingabe>([](RezeptEingabe* editor) {
        QTest::mouseClick(editor->button(RezeptEingabe::kLeave), Qt::LeftButton);
    });
    wiredwindow::command(*window, s("/EDIT"));
    // The run is over when all five script entries were used and no modal dialog is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.scriptUsedUp() && !QApplication::activeModalWidget(); },
                                60000));

    PriceFile file;
    ASSERT_EQ(file.load(ws.priceFile()), PriceFile::Status::Ok);
    const std::vector<PriceRecord> history = file.history(s("Natronlauge"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].price, 36.0);
    EXPECT_EQ(history[0].pack, parsePack(s("20 kg Kanister")));
    // No date was entered, so the price is valid from today.
    EXPECT_EQ(history[0].validFrom, costingtest::kToday);
    EXPECT_EQ(history[0].supplier, s("Backmittel Sommer"));
    // The user comes from the login, not from the dialog.
    EXPECT_EQ(history[0].savedBy, s("Anna"));
    // The save time is the fixed clock's moment, 6:15 on kToday, as year-to-second digits.
    EXPECT_EQ(history[0].savedAt, s("20261213061500"));
}
