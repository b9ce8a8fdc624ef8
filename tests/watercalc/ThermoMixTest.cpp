/*
 * Drives the Thermo_mix dialog with real keys and clicks. Its rows appear a moment after it opens,
 * and one temperature editor moves over the rows. A kneading time field adds a correction, and the
 * computed water temperature shows in its row with a green background. ScriptedPrompter collects
 * the prompts the dialog raises. The last test opens the dialog with F2 from the main window,
 * through ModalDriver, so the recipe's scaled weights reach it.
 */
#include "controls/CReportCtrl.h"
#include "controls/SEdit.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "support/WiredMainWindow.h"
#include "users/ModalDriver.h"
#include "watercalc/Thermo_mix.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// These are the item backgrounds the tests expect: green on the computed water row, red on the
// target row, white otherwise.
const QColor kGreen(51, 235, 51);
const QColor kRed(255, 102, 102);
const QColor kWhite(255, 255, 255);

// Waits for the rows, built a moment after the dialog opens, and the editor on the room row.
void waitForRows(Thermo_mix& dialog) {
    // Up to 30 s for the rows. The editor must then start on the room row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.table()->rowCount() > 0; }, 30000));
    ASSERT_EQ(dialog.editorRow(), 0);
}

// Selects the editor's text and types over it, as a baker retypes a cell.
void retype(Thermo_mix& dialog, const QString& text) {
    dialog.temperatureEditor()->selectAll();
    QTest::keyClicks(dialog.temperatureEditor(), text);
}

QString temperature(Thermo_mix& dialog, int row) { return dialog.table()->itemText(row, 2); }

class ThermoMix : public ::testing::Test {
protected:
    const QFont font{s("Arial"), 12};
    ScriptedPrompter prompter;
};
} // namespace

// Rows: room 0, flour 1, water 2, empty 3, target 4. With the water at 0 degrees the dough is 10
// kg × 20 ÷ 16 kg = 12.50. Adding the 3x7 correction of 8.5 gives 21.00.
TEST_F(ThermoMix, ComputesTheWaterTemperatureForTheTargetAndTheKneadingTime) {
    Thermo_mix dialog({{s("Weizenmehl"), s("10.000 kg")}, {s("Wasser"), s("6.000 kg")}}, font);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), s("Mischungs-Rechner"));
    EXPECT_EQ(dialog.table()->rowCount(), 0); // built 500 ms after opening
    waitForRows(dialog);
    ASSERT_EQ(dialog.table()->rowCount(), 5);
    EXPECT_EQ(dialog.table()->itemText(1, 1), s("10.000 kg"));

    // Tab goes down to the flour, which gets 20 degrees.
    QTest::keyClick(dialog.temperatureEditor(), Qt::Key_Tab);
    ASSERT_EQ(dialog.editorRow(), 1);
    QTest::keyClicks(dialog.temperatureEditor(), s("20"));
    EXPECT_EQ(temperature(dialog, 4), s("12.50")); // the dough at 0 degrees of water
    EXPECT_EQ(dialog.table()->itemBackground(4, 2), kRed);

    // Past the target row the kneading time takes the focus.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(dialog.temperatureEditor(), Qt::Key_Return);
    // −1 means the editor is on no row.
    EXPECT_EQ(dialog.editorRow(), -1);
    ASSERT_TRUE(dialog.kneadingTime()->hasFocus());
    QTest::keyClicks(dialog.kneadingTime(), s("3x7"));
    EXPECT_EQ(temperature(dialog, 4), s("21.00"));

    // A click on the water row, down to the target, and 26 degrees wanted.
    QTest::mouseClick(dialog.table()->viewport(), Qt::LeftButton, {},
                      dialog.table()->visualRect(dialog.table()->model()->index(2, 0)).center());
    ASSERT_EQ(dialog.editorRow(), 2);
    QTest::keyClick(dialog.temperatureEditor(), Qt::Key_Down);
    QTest::keyClick(dialog.temperatureEditor(), Qt::Key_Down);
    ASSERT_EQ(dialog.editorRow(), 4);
    retype(dialog, s("26"));
    EXPECT_EQ(temperature(dialog, 2), s("13.33")); // (16 × 17.5 − 200) ÷ 6
    EXPECT_EQ(dialog.table()->itemBackground(2, 0), kGreen);
    EXPECT_EQ(dialog.table()->itemBackground(4, 0), kWhite);

    // Another kneading time: the water temperature follows, "10" has no correction.
    dialog.kneadingTime()->setFocus();
    dialog.kneadingTime()->selectAll();
    QTest::keyClicks(dialog.kneadingTime(), s("10"));
    // With no correction the target is used as it stands: 16 × 26 = 416, minus the flour's 200.
    EXPECT_EQ(temperature(dialog, 2), s("36.00")); // (16 × 26 − 200) ÷ 6
    EXPECT_EQ(dialog.table()->itemBackground(2, 0), kGreen);
    EXPECT_EQ(temperature(dialog, 1), s("20"));
}

TEST_F(ThermoMix, RoomTemperatureFillsEveryRowButTheWaterAndCommasArePoints) {
    // Rows: room 0, rye flour 1, water 2, salt 3, seeds 4, empty 5, target 6. The room temperature
    // goes to every weighed row but the water, and to the weightless seeds it doesn't go.
    Thermo_mix dialog({{s("Roggenmehl"), s("8.000 kg")},
                       {s("Wasser (Eis)"), s("5.000 kg")},
                       {s("Salz"), s("0.200 kg")},
                       {s("Saaten"), QString()}},
                      font, nullptr, 0);
    dialog.show();
    waitForRows(dialog);
    QTest::keyClicks(dialog.temperatureEditor(), s("18"));
    const QStringList expected = {s("18"), s("18"), QString(), s("18"), QString()};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(temperature(dialog, row), expected[row]) << row;
    // 8.2 kg of flour and salt at 18, and 5 kg of water at 0, in 13.2 kg.
    EXPECT_EQ(temperature(dialog, 6), s("11.18")); // 8.2 × 18 ÷ 13.2

    // 24,5 typed into the water row is stored and used as 24.5.
    QTest::keyClick(dialog.temperatureEditor(), Qt::Key_Down);
    QTest::keyClick(dialog.temperatureEditor(), Qt::Key_Down);
    ASSERT_EQ(dialog.editorRow(), 2);
    QTest::keyClicks(dialog.temperatureEditor(), s("24,5"));
    // The editor turns the comma into a point as it is typed.
    EXPECT_EQ(dialog.temperatureEditor()->text(), s("24.5"));
    EXPECT_EQ(temperature(dialog, 2), s("24.5"));
    EXPECT_EQ(temperature(dialog, 6), s("20.46")); // (8.2 × 18 + 5 × 24.5) ÷ 13.2
}

TEST_F(ThermoMix, EnterActsByFocusAndAnEmptyRecipeSaysLeer) {
    Thermo_mix dialog({}, font, nullptr, 0);
    dialog.show();
    waitForRows(dialog);
    // An empty recipe raises one prompt, " leer". The table then has only the room, empty and
    // target rows.
    EXPECT_EQ(prompter.texts(), QStringList{s(" leer")});
    EXPECT_EQ(dialog.table()->rowCount(), 3);
    // The empty row opens no editor when clicked.
    QTest::mouseClick(dialog.table()->viewport(), Qt::LeftButton, {},
                      dialog.table()->visualRect(dialog.table()->model()->index(1, 0)).center());
    EXPECT_EQ(dialog.editorRow(), -1);
    dialog.kneadingTime()->setFocus();
    // Return on the kneading time puts the editor on the room row. Shift+Tab from there takes it
    // off the table, and the dialog stays open until Return on Cancel.
    QTest::keyClick(dialog.kneadingTime(), Qt::Key_Return);
    EXPECT_EQ(dialog.editorRow(), 0);
    QTest::keyClick(dialog.temperatureEditor(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(dialog.editorRow(), -1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.cancelButton()->setFocus();
    QTest::keyClick(dialog.cancelButton(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ThermoMix, F2ComputesTheShownRecipe) {
    TempDir dir;
    ProgramFolderScope folder(dir.path());
    dir.write(s("KW-Rezepte/Backstube/Roggenbrot.mlr"),
              wiredwindow::recipeBytes({{}, {s("Roggenmehl#6000"), s("Wasser#4000")}, {}}));
    dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
    const std::unique_ptr<CMehloraDlg> window = wiredwindow::start();
    wiredwindow::choose(*window, s("Roggenbrot"));
    window->amountEdit()->setText(s("20"));

    QString water;
    // The handler runs on the Thermo_mix once F2 has opened it. The block ends the driver before
    // the result is checked.
    prompter.dialog(std::nullopt);
    {
        ModalDriver driver;
        driver.on<Thermo_mix>([&water](Thermo_mix* dialog) {
            waitForRows(*dialog);
            // The amount field's 20 kg against the recipe's 10 kg doubles the weights: 6000 g → 12
            // kg, and the water 4000 g → 8 kg.
            EXPECT_EQ(dialog->table()->itemText(1, 1), s("12.000 kg"));
            // 22 typed on the room row fills the flour row too. 4x6 gives 6 ÷ 2 + 6... [corrected:
            // 4 ÷ 2 + 6] = 8 degrees of correction.
            QTest::keyClicks(dialog->temperatureEditor(), s("22"));
            QTest::keyClick(dialog->temperatureEditor(), Qt::Key_Up);
            QTest::keyClick(dialog->temperatureEditor(), Qt::Key_Tab, Qt::ShiftModifier);
            dialog->kneadingTime()->setText(s("4x6")); // 8 degrees
            QTest::mouseClick(dialog->table()->viewport(), Qt::LeftButton, {},
                              dialog->table()->visualRect(dialog->table()->model()->index(4, 0)).center());
            QTest::keyClicks(dialog->temperatureEditor(), s("27"));
            water = temperature(*dialog, 2);
            dialog->reject();
        });
        QTest::keyClick(window->amountEdit(), Qt::Key_F2);
    }
    // (20 kg × (27 − 8) − 12 kg × 22) ÷ 8 kg = (380 − 264) ÷ 8.
    EXPECT_EQ(water, s("14.50")); // (20 × (27 − 8) − 12 × 22) ÷ 8

    // A key still held after the window closed opens no second one.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier, QString(), true);
    const std::size_t shown = prompter.shown().size();
    QApplication::sendEvent(window->amountEdit(), &held);
    EXPECT_EQ(prompter.shown().size(), shown);
}
