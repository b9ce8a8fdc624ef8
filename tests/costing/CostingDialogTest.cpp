/*
 * Drives the four costing dialogs (the editor's Kalkulation, PreisEingabe, PreisImport and the
 * PreisAenderung preview) by keys and clicks over a workspace holding the priced bread and an
 * extra Wasserweck recipe. Each test builds a dialog straight from the workspace folder, makes it
 * the active window so focus and Alt mnemonics work, and checks the shown figures against
 * hand-worked sums. What the dialogs write is always checked by loading the price file again from
 * disk through saved(). Modal dialogs opened from inside a dialog are either answered by the
 * ScriptedPrompter or handled by a ModalDriver callback registered before the click that opens
 * them.
 */
#include "controls/FigureFit.h"
#include "controls/SButton.h"
#include "costing/CostingTestSupport.h"
#include "costing/FigureTable.h"
#include "costing/Kalkulation.h"
#include "costing/PreisAenderung.h"
#include "costing/PreisEingabe.h"
#include "costing/PreisImport.h"
#include "editor/RezeptEingabe.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "recipes/Catalogue.h"
#include "support/ScreenCheck.h"
#include "support/ScriptedPrompter.h"
#include "users/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace costing;
using costingtest::s;
using costingtest::Workspace;

namespace {

// Fixture whose workspace, fixed clock and prompter are rebuilt for every test, so each test
// starts from the same prices and recipes.
class CostingDialogs : public ::testing::Test {
protected:
    // Wasserweck adds a second recipe with wheat, which matters when a wheat price change is
    // previewed; its salt has no price in the bread's price list.
    void SetUp() override {
        ws.bread();
        ws.recipe(s("Wasserweck"), {s("Weizenmehl Type 550#1000"), s("Wasser#600"), s("Salz#20")},
                  {s("Weck#60")});
        // With the fixed clock installed, today and every saved timestamp are known in advance;
        // TearDown removes it so no later test reads this clock.
        Clock::install(&clock);
    }
    void TearDown() override { Clock::install(nullptr); }

    // Keys go to whatever widget has the focus, so a test also proves where the focus moved after
    // each mnemonic.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // Mnemonics and focus only work in the active window; the ASSERT here ends this helper, not
    // the calling test.
    static void activate(QWidget* dialog) {
        dialog->show();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    // A mnemonic clicks its button a moment later.
    static void clickByKey(QPushButton* button, Qt::Key letter) {
        // A dialog it opened before took the focus with it when it closed.
        if (!QApplication::focusWidget())
            activate(button->window());
        // The flag is set from the button's own clicked signal, so the wait ends only once the
        // mnemonic has really clicked this button.
        bool clicked = false;
        // The lambda holds the local flag by reference, so the connection is removed before
        // returning to keep later clicks from writing to a stack frame that is gone.
        auto connection = QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
        key(letter, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked; }, 30000));
        QObject::disconnect(connection);
    }
    // A fresh PriceFile read from disk shows what a dialog actually saved, not what it holds in
    // memory.
    PriceFile saved() const {
        PriceFile file;
        file.load(ws.priceFile());
        return file;
    }

    Workspace ws;
    // The clock reads kToday at 9:30, which is where the saved timestamps checked below come from.
    FixedClock clock{QDateTime(costingtest::kToday, QTime(9, 30))};
    ScriptedPrompter prompter;
};

// Collects the texts of every column of one row, left to right, for whole-row comparisons.
QStringList rowOf(const FigureTable* table, int row) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells.append(table->text(row, c));
    return cells;
}

} // namespace

TEST_F(CostingDialogs, TheEditorsAltLShowsWhatAPieceCostsAndTheSellingPriceIsSavedByKeys) {
    RezeptEingabe editor(ws.program(), s("Backstube"), s("Anna"));
    activate(&editor);
    // The ampersand makes L the mnemonic, which is why Alt+L below reaches this button.
    EXPECT_EQ(editor.button(RezeptEingabe::kCosting)->text(), s("Ka&lkulation"));
    // Only a saved recipe has costs.
    editor.ingredientBox()->setFocus();
    // The editor has no recipe loaded yet, so Alt+L only answers with an info text.
    key(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor.infoText().startsWith(s("Kalkulation gibt es nur")); }, 2000));
    // The test requires 0 from loading the last Brot entry before costing can be asked for.
    ASSERT_EQ(editor.loadIntoEditor(editor.lists().lastEntry(s("Brot"))), 0);
    editor.nameBox()->setEditText(s("Brot"));
    editor.ingredientBox()->setFocus();
    // The next modal dialog is scripted to return 0, so the editor's Kalkulation closes at once
    // and the prompter only records that it was shown.
    prompter.dialog(0);
    key(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.shown().empty(); }, 2000));
    EXPECT_EQ(prompter.shown().back().text, s("Kalkulation"));

    Kalkulation dialog(ws.folder(), s("Brot"), s("Anna"), &editor);
    activate(&dialog);
    // Dough 1000 + 500 + 110 + 90 g = 1.700 kg; the raw material costs 2.116 €, and 2.116 / 1.7
    // gives 1.245 € per kg.
    EXPECT_EQ(dialog.costLabel()->text(), s("Teig 1.700 kg: Rohstoffkosten 2.116 €, je kg 1.245 €"));
    // Each piece is its weight with allowance times the price per kg: 0.510 × 1.245 = 0.635 and
    // 0.260 × 1.245 = 0.324.
    EXPECT_EQ(dialog.piecesLabel()->text(),
              s("je Stück Laib (510.0 g): 0.635 €\nje Stück Kleiner Laib (260.0 g): 0.324 €"));
    EXPECT_FALSE(dialog.missingLabel()->isVisible());
    // Row 0 is butter with the largest share, 0.09 kg × 8.400 = 0.756 € or 35.7 % of 2.116 €; row
    // 5 is the water from the sour, at no cost.
    ASSERT_EQ(dialog.table()->rowCount(), 6);
    EXPECT_EQ(rowOf(dialog.table(), 0),
              QStringList({s("Butter"), s("0.090 kg"), s("8.400 €"), s("0.756 €"), s("35.7 %")}));
    EXPECT_EQ(rowOf(dialog.table(), 5),
              QStringList({s("Wasser"), s("0.200 kg"), s("0.000 €"), s("0.000 €"), s("0.0 %")}));
    EXPECT_EQ(dialog.marginLabel()->text(), s("Wareneinsatz: kein Verkaufspreis"));

    // The selling price of a loaf, typed with a comma; the Wareneinsatz follows as it is typed.
    EXPECT_EQ(QApplication::focusWidget(), dialog.table());
    key(Qt::Key_V, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog.grossEdit());
    type(s("2,14"));
    // Typing updates the label at once: 2.14 / 1.07 = 2.000 € net, and 0.635 / 2.000 = 31.7 % for
    // the loaf, the first piece.
    EXPECT_EQ(dialog.marginLabel()->text(),
              s("Wareneinsatz 31.7 % vom Nettopreis 2.000 € (Laib, 7.0 % MwSt)"));
    key(Qt::Key_K, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog.pieceBox());
    // Down moves the piece box from the loaf to the next piece.
    key(Qt::Key_Down);
    EXPECT_EQ(dialog.pieceBox()->currentText(), s("Kleiner Laib"));
    clickByKey(dialog.saveSaleButton(), Qt::Key_S);
    const SalePrice* sale = saved().sale(s("Brot"));
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->gross, 2.14);
    EXPECT_EQ(sale->vat, 7.0);
    EXPECT_EQ(sale->piece, s("Kleiner Laib"));
    EXPECT_EQ(sale->savedBy, s("Anna"));
    // The change time is the fixed clock's moment, written as year-to-second digits.
    EXPECT_EQ(sale->changed, s("20261213093000"));

    // Opened again, the dialog shows what was saved.
    Kalkulation again(ws.folder(), s("Brot"), s("Anna"));
    EXPECT_EQ(again.grossEdit()->text(), s("2.14"));
    EXPECT_EQ(again.pieceBox()->currentText(), s("Kleiner Laib"));
    // For the small loaf the same net price gives 0.324 / 2.000 = 16.2 %.
    EXPECT_EQ(again.marginLabel()->text(),
              s("Wareneinsatz 16.2 % vom Nettopreis 2.000 € (Kleiner Laib, 7.0 % MwSt)"));
}

TEST_F(CostingDialogs, AMissingPriceAndADamagedFileAreNamedAndTheFiguresSayMindestens) {
    // The price file is edited as raw bytes so that the loader meets an egg record without its
    // weight per piece.
    QByteArray bytes = ws.dir.read(s("KW-Rezepte/Backstube/Preise.ini"));
    bytes.replace("1 kg je Einheit:=\"0.055\";\n", ""); // eggs without the weight of one
    ws.dir.write(s("KW-Rezepte/Backstube/Preise.ini"), bytes);
    Kalkulation dialog(ws.folder(), s("Brot"), s("Anna"));
    activate(&dialog);
    EXPECT_TRUE(dialog.fileLabel()->isVisible());
    // The damaged record is named as unreadable, and the dialog still opens.
    EXPECT_TRUE(dialog.fileLabel()->text().contains(s("nicht lesbar: Eier")));
    // Without the eggs' 0.330 € (2 eggs of 0.055 kg at 4.95 / 30 each), the cost falls to 2.116 −
    // 0.330 = 1.786 €, and 1.786 / 1.7 = 1.051 € per kg, both shown as lower bounds.
    EXPECT_EQ(dialog.costLabel()->text(),
              s("Teig 1.700 kg: Rohstoffkosten mindestens 1.786 €, je kg mindestens 1.051 €"));
    EXPECT_EQ(dialog.missingLabel()->text(), s("ohne Preis: Eier"));
    // The unpriced eggs sit in the last row with dashes instead of cost and share.
    EXPECT_EQ(rowOf(dialog.table(), 5),
              QStringList({s("Eier"), s("0.110 kg"), s("ohne Preis"), s("–"), s("–")}));
}

TEST_F(CostingDialogs, ANewPriceShowsWhichPiecesChangeBeforeItIsSavedUnderTheUser) {
    // The lower-case name passed in selects the material Butter.
    PreisEingabe dialog(ws.folder(), s("Anna"), s("butter"));
    activate(&dialog);
    EXPECT_EQ(dialog.materialBox()->currentText(), s("Butter"));
    // The history line shows the price of the pack with its per-kg value, 84.00 / 10 = 8.400, then
    // who saved it.
    EXPECT_EQ(
        dialog.historyList()->item(0)->text(),
        s("ab 01.11.2026: 84.00 € je 10 kg Karton (8.400 €/kg), Mühle Korn, gespeichert 01.11.2026 08:00 von "
          "Bäckermeister"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.priceEdit());
    EXPECT_EQ(dialog.packEdit()->text(), s("10 kg Karton"));
    // A pack given in kg needs no weight per unit, so that field stays off.
    EXPECT_FALSE(dialog.unitWeightEdit()->isEnabled());
    type(s("100,80"));
    // The comma is read as the decimal sign: 100.80 for a 10 kg carton is 10.080 € per kg.
    EXPECT_EQ(dialog.perKgLabel()->text(), s("= 10.080 €/kg"));
    key(Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog.fromEdit());
    dialog.fromEdit()->setDate(QDate(2026, 12, 15));

    // Looked at and cancelled: nothing saved.
    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<PreisAenderung>([](PreisAenderung* preview) {
        EXPECT_EQ(preview->summary()->text(), s("Am 15.12.2026 ändert sich 1 Rezept:"));
        EXPECT_EQ(preview->findChild<QLabel*>(s("prices"))->text(),
                  s("Butter: 8.400 €/kg → 10.080 €/kg (+20.0 %) ab 15.12.2026"));
        ASSERT_EQ(preview->table()->rowCount(), 2);
        // The butter costs 0.09 × 1.68 = 0.1512 € more, 7.1 % of 2.116 €; on 1.7 kg that is 0.0889
        // € per kg, so the 510 g loaf rises by 4.5 ct to 0.680 €.
        EXPECT_EQ(rowOf(preview->table(), 0),
                  QStringList({s("Brot"), s("Laib"), s("0.635 €"), s("0.680 €"), s("+4.5 ct"), s("+7.1 %")}));
        EXPECT_EQ(rowOf(preview->table(), 1), QStringList({s("Brot"), s("Kleiner Laib"), s("0.324 €"),
                                                           s("0.347 €"), s("+2.3 ct"), s("+7.1 %")}));
        // Rejecting the preview must leave the price file with its single butter record.
        preview->reject();
    });
    clickByKey(dialog.takeButton(), Qt::Key_B);
    EXPECT_EQ(saved().history(s("Butter")).size(), 1u);
    EXPECT_FALSE(dialog.saved());

    // Looked at and saved with "Speichern".
    prompter.dialog(std::nullopt);
    // A second handler answers the next preview by saving.
    driver.on<PreisAenderung>([](PreisAenderung* preview) { preview->saveButton()->click(); });
    clickByKey(dialog.takeButton(), Qt::Key_B);
    const std::vector<PriceRecord> history = saved().history(s("Butter"));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].price, 100.8);
    EXPECT_EQ(history[1].validFrom, QDate(2026, 12, 15));
    EXPECT_EQ(history[1].savedBy, s("Anna"));
    // The supplier was not typed here; the new record carries the one shown from the previous
    // price.
    EXPECT_EQ(history[1].supplier, s("Mühle Korn"));
    EXPECT_TRUE(dialog.saved());
    // The newest price is listed first.
    EXPECT_TRUE(dialog.historyList()->item(0)->text().startsWith(s("ab 15.12.2026: 100.80 €")));

    // A litre needs its weight before anything is shown.
    dialog.materialBox()->setCurrentText(s("Milch"));
    dialog.priceEdit()->setText(s("9,80"));
    dialog.unitWeightEdit()->clear();
    EXPECT_TRUE(dialog.unitWeightEdit()->isEnabled());
    EXPECT_EQ(dialog.perKgLabel()->text(), s("Gewicht fehlt: kg je Liter"));
    dialog.takeButton()->click();
    // Clicking take in that state only repeats the same message through the prompter.
    EXPECT_EQ(prompter.lastText(), s("Gewicht fehlt: kg je Liter"));
}

TEST_F(CostingDialogs, AnImportedListIsMatchedConfirmedPreviewedAndSavedRowByRow) {
    // The list is written in CP1252 with CRLF line ends, the way a supplier's spreadsheet export
    // arrives, and both must be read correctly for the umlauts and rows to match.
    const QString list =
        ws.dir.write(s("Lieferant Berg.csv"), cp1252::encode(s("Art.-Nr.;Bezeichnung;Gebinde;Preis EUR\r\n"
                                                               "1;Süßrahmbutter 82 %;10 kg Karton;100,80\r\n"
                                                               "2;Weizenmehl Type 550;25 kg Sack;17,50\r\n"
                                                               "3;Roggenmehl;25 kg Sack;21,00\r\n"
                                                               "4;Dinkelmehl 630;25 kg Sack;24,00\r\n")));
    PreisImport dialog(list, ws.dir.read(s("Lieferant Berg.csv")), ws.folder(), s("Anna"));
    activate(&dialog);
    // The name, pack and price columns are picked from the header texts; the supplier defaults to
    // the file name without its extension.
    EXPECT_EQ(dialog.nameColumnBox()->currentText(), s("2: Bezeichnung"));
    EXPECT_EQ(dialog.packColumnBox()->currentText(), s("3: Gebinde"));
    EXPECT_EQ(dialog.priceColumnBox()->currentText(), s("4: Preis EUR"));
    EXPECT_EQ(dialog.supplierEdit()->text(), s("Lieferant Berg"));
    FigureTable* rows = dialog.table();
    ASSERT_EQ(rows->rowCount(), 4);
    EXPECT_EQ(rowOf(rows, 0), QStringList({s("2"), s("Süßrahmbutter 82 %"), s("10 kg Karton"), s("100,80"),
                                           s("Butter"), s("Vorschlag – bestätigen")}));
    // Wheat at 17,50 for 25 kg is its current price, so that row has nothing to take.
    EXPECT_EQ(rows->text(1, 5), s("unverändert"));
    EXPECT_EQ(rows->text(2, 5), s("Vorschlag – bestätigen"));
    EXPECT_EQ(rows->text(3, 5), s("kein Rohstoff"));
    // Suggestions count for nothing until confirmed, so no row is taken yet.
    EXPECT_TRUE(dialog.problemsLabel()->text().startsWith(s("0 von 4 Zeilen werden übernommen.")));

    // Nothing accepted: nothing saved.
    dialog.saveButton()->click();
    // Saving with no row taken only shows a message.
    EXPECT_TRUE(prompter.lastText().startsWith(s("Keine Zeile wird übernommen")));

    // The butter confirmed by keys; the rye suggestion left alone; the spelt matched by hand.
    EXPECT_EQ(QApplication::focusWidget(), rows);
    // Alt+B confirms the current row, the butter; the state changes a moment later, hence the
    // wait.
    key(Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->text(0, 5) == s("wird übernommen"); }, 30000));
    EXPECT_EQ(QApplication::focusWidget(), dialog.acceptBox());
    // Alt+Z sends the focus back to the table.
    key(Qt::Key_Z, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), rows);
    // Ctrl+End moves to the last row, the spelt line that matched no material, and Alt+R puts the
    // focus in its material box.
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_R, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog.materialBox());
    // Choosing a material by hand both fills the row's material cell and marks it as taken.
    dialog.materialBox()->setCurrentText(s("Weizenmehl Type 550"));
    EXPECT_EQ(rows->text(3, 4), s("Weizenmehl Type 550"));
    EXPECT_EQ(rows->text(3, 5), s("wird übernommen"));
    EXPECT_TRUE(dialog.problemsLabel()->text().startsWith(s("2 von 4 Zeilen werden übernommen.")));

    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<PreisAenderung>([](PreisAenderung* preview) {
        // Butter +1.68 €/kg and wheat +0.26 €/kg: +0.3072 € on 1.7 kg of bread.
        EXPECT_EQ(preview->summary()->text(), s("Am 13.12.2026 ändern sich 3 Rezepte:"));
        // +0.3072 € on 1.7 kg is 0.1807 € per kg, so the 510 g loaf gains 9.2 ct, 14.5 %.
        EXPECT_EQ(rowOf(preview->table(), 0), QStringList({s("Brot"), s("Laib"), s("0.635 €"), s("0.727 €"),
                                                           s("+9.2 ct"), s("+14.5 %")}));
        preview->saveButton()->click();
    });
    // Alt+V clicks save, which opens the preview before anything is written.
    clickByKey(dialog.saveButton(), Qt::Key_V);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const PriceFile file = saved();
    EXPECT_EQ(file.current(s("Butter"), costingtest::kToday)->price, 100.8);
    EXPECT_EQ(file.current(s("Butter"), costingtest::kToday)->savedBy, s("Anna"));
    EXPECT_EQ(file.current(s("Butter"), costingtest::kToday)->supplier, s("Lieferant Berg"));
    // The spelt row's 24,00 was written for the wheat it was matched to.
    EXPECT_EQ(file.current(s("Weizenmehl Type 550"), costingtest::kToday)->price, 24.0);
    // The rye suggestion was never confirmed, so rye keeps its one record.
    EXPECT_EQ(file.history(s("Roggenmehl Type 1150")).size(), 1u);
}

TEST_F(CostingDialogs, ThePriceListIsChosenThroughThePrompterAndAFileThatIsNoneIsNamed) {
    const QString list = ws.dir.write(s("liste.csv"), "Artikel;Preis\nButter;9,90\nWasser;0\n");
    // The file chooser is answered with this list, and the import dialog it opens is scripted to
    // be rejected.
    prompter.file(list);
    prompter.dialog(QDialog::Rejected);
    // A rejected import gives false, after the dialog was shown under the name PreisImport.
    EXPECT_FALSE(PreisImport::open(nullptr, ws.folder(), s("Anna")));
    EXPECT_EQ(prompter.shown().back().text, s("PreisImport"));
    // A file that does not exist is named in a message and open gives false again.
    prompter.file(ws.dir.file(s("fehlt.csv")));
    EXPECT_FALSE(PreisImport::open(nullptr, ws.folder(), s("Anna")));
    EXPECT_TRUE(prompter.lastText().startsWith(s("Die Preisliste lässt sich nicht lesen:")));
}

// Run on screens of 1024 x 768 and 1920 x 1080 (see CMakeLists.txt).
TEST_F(CostingDialogs, TheDialogsFitTheScreen) {
    // The check only runs where the screen size is set up for it, so elsewhere the test is
    // skipped.
    if (qgetenv("MEHLORA_EXPECT_SCREEN").isEmpty())
        GTEST_SKIP() << "runs on the screens of 1024 x 768 and 1920 x 1080";
    RezeptEingabe editor(ws.program(), s("Backstube"), s("Anna"));
    screencheck::expectOnScreen(&editor, "RezeptEingabe");
    Kalkulation costs(ws.folder(), s("Brot"), s("Anna"));
    screencheck::expectOnScreen(&costs, "Kalkulation");
    // No figure holds more text than its column shows.
    const QFontMetrics metrics(costs.table()->font());
    // Column 0 holds names; every other cell must fit the text room the figure column leaves
    // inside its width.
    for (int column = 1; column < costs.table()->columnCount(); ++column)
        for (int row = 0; row < costs.table()->rowCount(); ++row)
            EXPECT_LE(metrics.horizontalAdvance(costs.table()->text(row, column)),
                      figurefit::cellTextRoom(costs.table()->columnWidth(column)))
                << costs.table()->text(row, column).toStdString();
    PreisEingabe price(ws.folder(), s("Anna"), s("Milch"));
    screencheck::expectOnScreen(&price, "PreisEingabe");
    const QString list = ws.dir.write(s("liste.csv"), "Artikel;Preis\nButter;9,90\nWasser;0\n");
    PreisImport import(list, ws.dir.read(s("liste.csv")), ws.folder(), s("Anna"));
    screencheck::expectOnScreen(&import, "PreisImport");
    PriceFile file = saved();
    Catalogue catalogue;
    catalogue.build(ws.folder());
    // The preview is built from a Butter price of 99 € for 10 kg, enough to fill its table for the
    // screen check.
    PreisAenderung preview(
        previewOf(catalogue, file, {Workspace::price(s("Butter"), 99, s("10 kg"))}, costingtest::kToday),
        {s("Butter")});
    screencheck::expectOnScreen(&preview, "PreisAenderung");
}
