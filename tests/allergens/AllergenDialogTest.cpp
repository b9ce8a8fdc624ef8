/*
 * Drives the allergen entry dialog and the recipe editor with simulated key presses and direct
 * calls, then checks what the dialog shows and what it writes to the allergen file. Each test
 * starts from a workspace holding one base recipe, whose weighed raw materials become the dialog's
 * list. A fixed clock is installed globally, so written stamps are predictable. The key helpers
 * press keys on whichever widget has focus, so a test must first activate the window and bring
 * focus where it expects it. The scripted prompter records the texts and dialogs shown and hands
 * out queued answers.
 */
#include "allergens/AllergenEingabe.h"
#include "allergens/AllergenTestSupport.h"
#include "controls/SButton.h"
#include "editor/RezeptEingabe.h"
#include "platform/Clock.h"
#include "support/ScreenCheck.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace allergens;
using allergentest::s;

namespace {

// Fixture shared by every test here; SetUp and TearDown pair the clock installation so no later
// test sees this fixture's clock.
class AllergenDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Lines are name#amount; of these seven the dialog lists five, sorted by name, leaving out
        // the line without an amount and Sesam at weight zero, as the first test's row checks
        // show.
        ws.recipe(s("Grund/Hefeteig"),
                  {s("Weizenmehl Type 550#1000"), s("Wasser#500"), s("Butter#100"),
                   s("Backmittel Spezial#10"), s("Zum Bestreichen"), s("Eigelb#20"), s("Sesam#0")});
        // The time is set before installing, so every stamp the dialog writes and the name of a
        // kept-aside damaged file come from this value.
        clock.set(QDateTime(QDate(2026, 12, 13), QTime(6, 15)));
        Clock::install(&clock);
    }
    // The installed pointer must not outlive this fixture's clock, which is destroyed with the
    // fixture.
    void TearDown() override { Clock::install(nullptr); }

    // Sends to whatever widget has focus now, so each press lands wherever the previous keys left
    // the focus.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // The counts passed in depend on the dialog's tab order; moving a widget in that order changes
    // which box a count reaches.
    static void tabs(int count) {
        for (int i = 0; i < count; ++i)
            key(Qt::Key_Tab);
    }
    // A mnemonic clicks its button a moment later.
    static void confirmByKey(AllergenEingabe& dialog) {
        // Connecting before the key press catches the click even though it arrives later; the flag
        // lives on this stack frame, so the connection is dropped before returning.
        bool clicked = false;
        auto connection =
            QObject::connect(dialog.confirmButton(), &QPushButton::clicked, [&] { clicked = true; });
        // Alt+B is the confirm button's mnemonic; qWaitFor keeps the event loop running for up to
        // 30 s until the click lands.
        key(Qt::Key_B, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked; }, 30000));
        QObject::disconnect(connection);
    }

    allergentest::Workspace ws;
    // Starts with no time; SetUp gives it one before installing it.
    FixedClock clock{QDateTime()};
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(AllergenDialog, KeysAloneConfirmSuggestionsTickAllergensAndWriteTheFile) {
    AllergenEingabe dialog(ws.folder());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QListWidget* list = dialog.materials();
    // Backmittel Spezial, Butter, Eigelb, Wasser and Weizenmehl, in that row order.
    ASSERT_EQ(list->count(), 5);
    // The "Vorschlag" suffix marks a row whose allergens are only suggested from its name; "ohne
    // Angabe" marks one with no suggestion at all.
    EXPECT_EQ(list->item(2)->text(), s("Eigelb  – Vorschlag"));
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->item(0)->text(), s("Backmittel Spezial  – ohne Angabe"));
    EXPECT_EQ(list->item(1)->text(), s("Butter  – Vorschlag"));
    EXPECT_EQ(list->item(4)->text(), s("Weizenmehl Type 550  – Vorschlag"));
    // No row has loaded its allergens into the boxes yet.
    EXPECT_FALSE(dialog.containsBox(Allergen::Soy)->isChecked());

    // The suggestion is ticked and marked, then confirmed; confirming moves on.
    key(Qt::Key_Down);
    // Down moves from row 0 to Butter, which loads and ticks its suggested milk.
    EXPECT_TRUE(dialog.containsBox(Allergen::Milk)->isChecked());
    EXPECT_TRUE(dialog.stateLabel()->text().contains(s("Vorschlag aus dem Namen – nicht bestätigt")));
    confirmByKey(dialog);
    // Confirming drops the suffix from the row's text.
    EXPECT_EQ(list->item(1)->text(), s("Butter"));
    EXPECT_EQ(list->currentRow(), 2); // Eigelb; sesam weighs nothing and is no raw material here
    // Moving on to Eigelb loads its suggested eggs.
    EXPECT_TRUE(dialog.containsBox(Allergen::Eggs)->isChecked());

    // Weizenmehl: back to the list, on to its row, then the kind "Roggen" beside "Weizen".
    for (int i = 0; i < 60 && QApplication::focusWidget() != list; ++i)
        key(Qt::Key_Tab);
    // The loop gives up after 60 presses, so this assert catches a tab order that never returns to
    // the list.
    ASSERT_EQ(QApplication::focusWidget(), list);
    // End jumps to the last row, Weizenmehl.
    key(Qt::Key_End);
    ASSERT_EQ(list->currentRow(), 4);
    // Four tabs from the list reach the second cereal kind box.
    tabs(4);
    ASSERT_EQ(QApplication::focusWidget(), dialog.cerealBox(1));
    // Space ticks the second kind; the first kind was already ticked by the suggestion, and the
    // row now reads as changed but not confirmed.
    key(Qt::Key_Space);
    EXPECT_TRUE(dialog.cerealBox(0)->isChecked());
    EXPECT_EQ(list->item(4)->text(), s("Weizenmehl Type 550  – nicht bestätigt"));
    confirmByKey(dialog);

    // Backmittel Spezial had nothing: soy ticked by hand, "Spuren" of sesame beside it.
    for (int i = 0; i < 60 && QApplication::focusWidget() != list; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    // Home returns to row 0, Backmittel Spezial, which had no suggestion.
    key(Qt::Key_Home);
    // Seventeen tabs from the list reach the soy box, nineteen more the sesame traces box.
    tabs(17);
    ASSERT_EQ(QApplication::focusWidget(), dialog.containsBox(Allergen::Soy));
    key(Qt::Key_Space);
    tabs(19);
    ASSERT_EQ(QApplication::focusWidget(), dialog.tracesBox(Allergen::Sesame));
    key(Qt::Key_Space);
    confirmByKey(dialog);
    key(Qt::Key_Return); // the default button: OK
    // Return triggered the default button, so the dialog ends accepted and writes the file.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    AllergenFile file;
    ASSERT_EQ(file.load(ws.allergenFile()), AllergenFile::Status::Ok);
    // The file stamp is the installed clock's time written as fourteen digits.
    EXPECT_EQ(file.stamp(), s("20261213061500"));
    ASSERT_EQ(file.entries().size(), 3u); // Eigelb and Wasser were never confirmed nor changed
    // Fields in order: name, contained set, trace set, confirmed flag, then a pair holding this
    // write's stamp first and an empty second value.
    EXPECT_EQ(*file.find(s("Backmittel Spezial")), (Entry{s("Backmittel Spezial"),
                                                          Set().add(Allergen::Soy),
                                                          Set().add(Allergen::Sesame),
                                                          true,
                                                          {s("20261213061500"), QString()}}));
    // Kinds print in their fixed order, Weizen before Roggen, whatever order they were ticked in.
    EXPECT_EQ(file.find(s("Weizenmehl Type 550"))->contains.text(),
              s("Glutenhaltiges Getreide (Weizen, Roggen)"));
    EXPECT_TRUE(file.find(s("Butter"))->confirmed);
    // Wasser was never touched, so no entry is written for it.
    EXPECT_EQ(file.find(s("Wasser")), nullptr);
}

TEST_F(AllergenDialog, ChangingAConfirmedEntryTakesTheConfirmationBackAndUntickingTakesTheKinds) {
    // The entry starts confirmed, with the cereal kinds Weizen and Dinkel.
    ws.confirmed({{s("Weizenmehl Type 550"), s("Glutenhaltiges Getreide (Weizen, Dinkel)")}});
    AllergenEingabe dialog(ws.folder());
    QListWidget* list = dialog.materials();
    // Only direct calls follow, so the dialog need not be shown or focused.
    list->setCurrentRow(4);
    EXPECT_EQ(list->item(4)->text(), s("Weizenmehl Type 550"));
    EXPECT_TRUE(dialog.cerealBox(4)->isChecked());
    // Unticking gluten clears every cereal kind box with it and withdraws the confirmation.
    dialog.containsBox(Allergen::Gluten)->setChecked(false);
    EXPECT_FALSE(dialog.cerealBox(0)->isChecked());
    EXPECT_FALSE(dialog.cerealBox(4)->isChecked());
    EXPECT_EQ(list->item(4)->text(), s("Weizenmehl Type 550  – nicht bestätigt"));
    // Accepting directly writes the file just as OK does.
    dialog.accept();
    AllergenFile file;
    file.load(ws.allergenFile());
    // Changed when the dialog wrote it, no longer when it was confirmed.
    EXPECT_EQ(*file.find(s("Weizenmehl Type 550")),
              (Entry{s("Weizenmehl Type 550"), Set(), Set(), false, {s("20261213061500"), QString()}}));
}

TEST_F(AllergenDialog, ADamagedFileIsNamedInTheDialogAndKeptAsideOnOk) {
    // Bytes that load as damaged; the same bytes must later come back unchanged from the
    // kept-aside file.
    const QByteArray damaged("\xEF\xBB\xBF[]\nStand:=\"20261201050000\";\n[Butter]\nEnth\xC3\xA4lt:=\"Mil");
    // Written at the path the dialog reads for this group.
    ws.dir.write(s("KW-Rezepte/Backstube/Allergene.ini"), damaged);
    AllergenEingabe dialog(ws.folder());
    EXPECT_FALSE(dialog.fileLabel()->isHidden());
    EXPECT_TRUE(dialog.fileLabel()->text().contains(s("beschädigt")));
    // Accepting saves; the save first keeps the damaged bytes aside and reports that once.
    dialog.accept();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(s("Die beschädigte Datei bleibt aufbewahrt als\r\n")));
    // The kept-aside name is the file name followed by the clock's time and a "beschädigt"
    // extension.
    EXPECT_EQ(ws.dir.read(s("KW-Rezepte/Backstube/Allergene 2026-12-13 06-15-00.beschädigt")), damaged);
}

TEST_F(AllergenDialog, TheEditorsButtonOpensItAndItFitsTheScreen) {
    RezeptEingabe editor(ws.program(), s("Backstube"), s("Anna"));
    SButton* button = editor.button(RezeptEingabe::kAllergens);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), s("&Allergene"));
    // Queues an empty answer for the next dialog the prompter handles.
    prompter.dialog(std::nullopt);
    // A zero-delay timer fires only once the modal dialog's own event loop runs, the first point
    // where the dialog can be reached; the ASSERT inside only leaves the lambda.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<AllergenEingabe*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        screencheck::expectOnScreen(dialog, "AllergenEingabe");
        // Rejecting ends the modal loop, so click() below can return.
        dialog->reject();
    });
    button->click();
    ASSERT_FALSE(prompter.shown().empty());
    EXPECT_EQ(prompter.shown().back().text, s("AllergenEingabe"));
}

TEST_F(AllergenDialog, EachTraceBoxIsNamedAfterItsAllergen) {
    AllergenEingabe dialog(ws.folder());
    QStringList names;
    for (int a = 0; a < kAllergenCount; ++a)
        names.append(dialog.tracesBox(Allergen(a))->accessibleName());
    EXPECT_EQ(names.first(), s("Spuren: Glutenhaltiges Getreide"));
    EXPECT_EQ(names.last(), s("Spuren: Weichtiere"));
    // Removing duplicates and recounting catches two boxes that share an accessible name.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), kAllergenCount);
}

TEST_F(AllergenDialog, TheEditorsKeysReachAllergensVersionsAndTheSaleMarkAndTabLeavesTheRecipeBoxes) {
    RezeptEingabe editor(ws.program(), s("Backstube"), s("Anna"));
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // 0 is the expected result of loading the last saved Hefeteig.
    ASSERT_EQ(editor.loadIntoEditor(editor.lists().lastEntry(s("Hefeteig"))), 0);
    editor.nameBox()->setEditText(s("Hefeteig"));

    // Tab goes on to the next box; Ctrl+Tab types a tab character and stays.
    for (QPlainTextEdit* box : {editor.weighingBox(), editor.ingredientBox(), editor.notesBox()}) {
        box->setFocus();
        const QString before = box->toPlainText();
        // Ctrl+Tab inserts a tab character and keeps focus; the plain Tab below must leave without
        // adding one.
        key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->toPlainText().count(u'\t'), before.count(u'\t') + 1);
        key(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box);
        EXPECT_EQ(box->toPlainText().count(u'\t'), before.count(u'\t') + 1);
    }
    editor.ingredientBox()->setFocus();

    // Alt+A and Alt+V open their dialogs from within a recipe box.
    for (const auto& [letter, dialog] : {std::pair{Qt::Key_A, "AllergenEingabe"}, {Qt::Key_V, "Versionen"}}) {
        SCOPED_TRACE(dialog);
        // Counting before the press lets the wait below detect this dialog and not an earlier one.
        const std::size_t shown = prompter.shown().size();
        prompter.dialog(0);
        key(letter, Qt::AltModifier);
        // The shortcut opens its dialog later, so the test waits for the prompter to record it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.shown().size() > shown; }, 2000));
        EXPECT_EQ(prompter.shown().back().text, s(dialog));
    }

    // Alt+K marks the recipe "nicht im Verkauf"; saving writes the mark and a reload shows it.
    editor.ingredientBox()->setFocus();
    key(Qt::Key_K, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.notSoldBox()->isChecked(); }, 2000));
    // The unsaved mark keeps the save button from showing green.
    EXPECT_FALSE(editor.saveIsGreen());
    // Three Yes answers are queued for the questions the save asks.
    for (int i = 0; i < 3; ++i)
        prompter.answer(Prompter::Answer::Yes);
    editor.button(RezeptEingabe::kSave)->click();
    // Drops whatever queued answers and records the save left behind.
    prompter.clear();
    EXPECT_FALSE(isSoldIn(ws.folder(), s("Hefeteig")));
    // A fresh editor proves the mark was read back from disk, not held in memory.
    RezeptEingabe again(ws.program(), s("Backstube"), s("Anna"));
    ASSERT_EQ(again.loadIntoEditor(again.lists().lastEntry(s("Hefeteig"))), 0);
    EXPECT_TRUE(again.notSoldBox()->isChecked());
}
