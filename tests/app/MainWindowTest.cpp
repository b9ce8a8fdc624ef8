/*
 * Drives the main window CMehloraDlg through its own widgets: choosing recipes in the editable
 * chooser, typing amounts and piece counts, leaving the box with slash commands, and checking
 * weights, titles, notes, focus and pictures. The fixture writes ten recipe files and a Prefs.ini
 * into a temporary program folder, points the program at it with ProgramFolderScope, and then
 * builds and starts the window. ScriptedPrompter takes the message boxes, and its `lastText` gives
 * back the last text shown. FullScreenTest covers the start options read from Prefs.ini, and the
 * instance lock that makes a second window skip fonts and columns.
 */
#include "app/CMehloraDlg.h"
#include "app/QtTranslations.h"
#include "app/Wiring.h"

#include "controls/CSplashScreenEx.h"
#include "controls/SStatusPic.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"
#include "platform/ProgramStarter.h"
#include "recipes/RecipeFile.h"
#include "settings/SSaveIni.h"
#include "support/ProgramFolderScope.h"
#include "support/RecordingStarter.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "support/WiredMainWindow.h"
#include "view/PictureView.h"
#include "view/rechner.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace {
// Turns UTF-8 literals with umlauts into QStrings.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Types any text, umlauts included, as key presses.
void typeText(QWidget* widget, const QString& text) {
    // Sends a press and a release straight to the widget for each character. The key code is the
    // character's upper-case code unit and the event text is the character itself, so the line
    // edit inserts "ö" as typed and reacts as it does to real keys.
    for (QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Builds the bytes of a recipe file with the program's own writer; every weighing, ingredient and
// note line gets a newline, and the save time is fixed.
QByteArray recipe(const char* base, std::initializer_list<const char*> weighings,
                  std::initializer_list<const char*> ingredients, const char* tolerance,
                  std::initializer_list<const char*> notes) {
    recipefile::RecipeTexts texts;
    texts.savedBy = s("Meister");
    texts.baseRecipe = s(base);
    for (const char* l : weighings)
        texts.weighingText += s(l) + u'\n';
    for (const char* l : ingredients)
        texts.ingredientText += s(l) + u'\n';
    texts.toleranceText = s(tolerance);
    for (const char* l : notes)
        texts.notesText += s(l) + u'\n';
    return recipefile::recipeBytes(texts, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
}
} // namespace

class MainWindowTest : public ::testing::Test {
protected:
    // Ten recipes in all: the base Weizenteig, Brötchen with three weighing rows and two notes,
    // Weizenbrötchen derived from Weizenteig, Brot whose base "Fehlt" does not exist, and six
    // plain recipes.
    void SetUp() override {
        const QString ws = s("KW-Rezepte/Backstube/");
        dir.write(ws + s("Grund/Weizenteig.mlr"),
                  recipe("", {"Teigling#1000#2"}, {"Mehl#1000", "Wasser#600", "Hefe#40"}, "1", {}));
        dir.write(ws + s("Brötchen.mlr"),
                  recipe("", {"Brötchen#60#2", "Semmel#60", "Zopf#500"}, {"Mehl#10000", "Wasser#2500"}, "1.5",
                         {"Mohn: 3#12 kg", "Sesam: x#5"}));
        dir.write(ws + s("Weizenbrötchen.mlr"),
                  recipe("Weizenteig", {}, {"Weizenmehl#-200", "Wasser#0", "Hefe#-40"}, "1", {}));
        dir.write(ws + s("Brot.mlr"), recipe("Fehlt", {}, {"Mehl#500"}, "0", {}));
        for (int i = 1; i <= 6; ++i)
            dir.write(ws + s("Rezept %1.mlr").arg(i).toUtf8(),
                      recipe("", {"Stück#100"}, {"Mehl#1000"}, "0", {}));
        // Selects the workspace Backstube for the start.
        dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
        CMehloraDlg::TimerPeriods periods;
        // No hooks are set and the timer periods keep their defaults.
        window = std::make_unique<CMehloraDlg>(MainWindowHooks{}, periods);
        startUp();
    }
    void startUp() { wiredwindow::startUp(*window); }
    void TearDown() override { window.reset(); }

    // Setting the index does not make QComboBox emit `activated`, which it only sends for user
    // actions, so the signal is emitted by hand as a click would.
    void choose(const QString& name) {
        QComboBox* chooser = window->chooser();
        const int index = chooser->findText(name, Qt::MatchExactly);
        ASSERT_GE(index, 0) << name.toStdString();
        chooser->setCurrentIndex(index);
        Q_EMIT chooser->activated(index);
    }
    // Sets the whole text at once, without key presses.
    void typeAmount(const QString& text) { window->amountEdit()->setText(text); }
    QString weight(int row) const {
        // Column 1 holds the weight; a missing item gives an empty text, as for a line that has no
        // weight.
        auto* item = window->ingredientList()->item(row, 1);
        return item ? item->text() : QString();
    }
    QString pieces(int row) const { return window->weighingList()->item(row, 0)->text(); }
    QStringList chooserItems() const {
        QStringList items;
        for (int i = 0; i < window->chooser()->count(); ++i)
            items.append(window->chooser()->itemText(i));
        return items;
    }

    TempDir dir;
    ProgramFolderScope folder{dir.path()};
    ScriptedPrompter prompter;
    std::unique_ptr<CMehloraDlg> window;
};

TEST_F(MainWindowTest, ChooserListsAndFiltersWhileTyping) {
    // The title counts every recipe of the workspace.
    EXPECT_EQ(window->windowTitle(), s("Rezepte: 10 in Backstube"));
    EXPECT_EQ(chooserItems().first(), s("Brot"));
    window->chooser()->lineEdit()->setFocus();
    // Typed keys filter by part of the name without regard to case: "brö" keeps Brötchen and
    // Weizenbrötchen, while the typed text and the cursor stay where they were.
    typeText(window->chooser()->lineEdit(), s("brö"));
    EXPECT_EQ(chooserItems(), QStringList({s("Brötchen"), s("Weizenbrötchen")}));
    EXPECT_EQ(window->windowTitle(), s("Rezepte: 10 davon gefiltert 2 in Backstube"));
    EXPECT_EQ(window->chooser()->currentText(), s("brö"));
    EXPECT_EQ(window->chooser()->lineEdit()->cursorPosition(), 3);
    QTest::keyClicks(window->chooser()->lineEdit(), s("x"));
    EXPECT_TRUE(chooserItems().isEmpty());
    EXPECT_EQ(window->windowTitle(), s("Rezepte: 10 davon gefiltert 0 in Backstube"));
    // Select all and delete empties the box, which lists all ten recipes again.
    QTest::keyClick(window->chooser()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->chooser()->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(chooserItems().size(), 10);
    EXPECT_EQ(window->windowTitle(), s("Rezepte: 10 in Backstube"));
}

TEST_F(MainWindowTest, ShowsARecipeAndScalesItByEveryAmountForm) {
    // Brötchen has 10000 g of flour and 2500 g of water, so the amount shows 12.500 kg.
    choose(s("Brötchen"));
    EXPECT_EQ(window->amountEdit()->text(), s("12.500"));
    EXPECT_EQ(weight(0), s("10.000 kg"));
    EXPECT_EQ(window->infoLine()->text(), s("Meister "));
    // The cases scale from the 12.5 kg of the recipe. "25" doubles it, as does "x2"; "X3" triples
    // it. "15-5" is worked out as 10, so the flour is 10000 × 10 / 12.5 g = 8.000 kg.
    const std::pair<const char*, const char*> cases[] = {
        {"25", "20.000 kg"},  {"x2", "20.000 kg"},   {"X3", "30.000 kg"},
        {"15-5", "8.000 kg"}, {"2:0,5", "2.000 kg"},
    };
    for (const auto& [typed, flour] : cases) {
        typeAmount(s(typed));
        EXPECT_EQ(weight(0), s(flour)) << typed;
    }
    typeAmount(s("2:0,5"));
    EXPECT_EQ(weight(1), s("0.500 kg"));
    typeAmount(s(":"));
    // Both weights show as plain numbers without "kg".
    EXPECT_EQ(weight(0), s("1"));
    EXPECT_EQ(weight(1), s("2"));
    typeAmount(s("12"));
    // These counts follow from the 12 kg typed just before; the total label shows the same figure.
    EXPECT_EQ(pieces(0), s("196.1"));
    EXPECT_EQ(pieces(1), s("197.0"));
    EXPECT_EQ(window->totalLabel()->text(), s("12.000"));
    EXPECT_EQ(window->lamp()->lampColour(), QColor(255, 25, 30));
}

TEST_F(MainWindowTest, PieceCountsSetTheAmountAndFeedTheNotes) {
    choose(s("Brötchen"));
    // Before any counts, "Mohn: 3#12 kg" shows 0.000 kg, and the "x#5" in "Sesam: x#5" cannot be
    // read, so it is shown with "_ERROR_".
    EXPECT_EQ(window->notesAreaText(), s("Mohn: 0.000 kg\rSesam: x_ERROR_5\r"));
    // Clicks the centre of column 2 in row 0 to open the piece editor there.
    QTest::mouseClick(window->weighingList()->viewport(), Qt::LeftButton, {},
                      window->weighingList()->visualItemRect(window->weighingList()->item(0, 2)).center());
    ASSERT_TRUE(window->pieceEditor()->isVisible());
    QTest::keyClicks(window->pieceEditor(), s("100"));
    // A count in a row sets the amount of the whole recipe.
    EXPECT_EQ(window->amountEdit()->text(), s("6.120"));
    // Enter moves the editor on; the third row's count feeds the note "3#12".
    QTest::keyClick(window->pieceEditor(), Qt::Key_Return);
    QTest::keyClick(window->pieceEditor(), Qt::Key_Return);
    // Two Enters bring the editor to row 2, where 50 pieces times 12 gives the 0.600 kg of the
    // "Mohn" note.
    QTest::keyClicks(window->pieceEditor(), s("50"));
    EXPECT_EQ(window->weighingList()->item(2, 2)->text(), s("50"));
    EXPECT_EQ(window->notesAreaText(), s("Mohn: 0.600 kg\rSesam: x_ERROR_5\r"));
    // The last row's Enter leaves for the chooser.
    QTest::keyClick(window->pieceEditor(), Qt::Key_Return);
    EXPECT_FALSE(window->pieceEditor()->isVisible());
}

TEST_F(MainWindowTest, PlusAndMinusInAPieceCellAreCalculated) {
    choose(s("Brötchen"));
    QCoreApplication::processEvents(); // the list lays out its new rows before the click
    QTest::mouseClick(window->weighingList()->viewport(), Qt::LeftButton, {},
                      window->weighingList()->visualItemRect(window->weighingList()->item(0, 2)).center());
    ASSERT_TRUE(window->pieceEditor()->isVisible());
    // Scripts the next dialog answer as empty.
    prompter.dialog(std::nullopt);
    // A zero timer runs once an event loop runs; the calculator's modal loop, started by the "+"
    // typed below, gives it that chance, and without it the modal calculator would keep the test
    // waiting.
    QTimer::singleShot(0, [] {
        // The calculator opened with "3+": the baker finishes the sum there and confirms.
        auto* calculator = qobject_cast<rechner*>(QApplication::activeModalWidget());
        ASSERT_TRUE(calculator);
        ASSERT_TRUE(QTest::qWaitForWindowActive(calculator));
        QCoreApplication::processEvents();
        EXPECT_EQ(calculator->expressionEdit()->text(), s("3+"));
        QTest::keyClicks(calculator->expressionEdit(), "2");
        calculator->accept();
    });
    QTest::keyClicks(window->pieceEditor(), "3+");
    // The calculator's 3+2 goes back into the cell and into the editor.
    EXPECT_EQ(window->weighingList()->item(0, 2)->text(), s("5"));
    EXPECT_EQ(window->pieceEditor()->text(), s("5"));
}

TEST_F(MainWindowTest, DerivedRecipeAddsItsBaseAndMissingBaseIsReported) {
    // The base gives 1000, 600 and 40 g; the derived lines add -200, 0 and -40, which gives 800 g,
    // 600 g and a zero line shown without a weight. The amount is 800 + 600 = 1.400.
    choose(s("Weizenbrötchen"));
    EXPECT_EQ(weight(0), s("0.800 kg"));
    EXPECT_EQ(weight(1), s("0.600 kg"));
    EXPECT_EQ(weight(2), QString()); // -40 over 40: no weight at all
    EXPECT_EQ(window->amountEdit()->text(), s("1.400"));
    EXPECT_EQ(window->infoLine()->text(), s("Meister  Grundrezept:Weizenteig"));
    // The base "Fehlt" cannot be opened: the prompt says so and the recipe's own line is still
    // shown.
    choose(s("Brot"));
    EXPECT_EQ(prompter.lastText(), s("Konnte Grundrezept\r\rnicht öffnen"));
    EXPECT_EQ(weight(0), s("0.500 kg"));
}

TEST_F(MainWindowTest, UnreadableRecipeKeepsTheDisplay) {
    choose(s("Brötchen"));
    // Removed after the chooser was filled, so the name is still listed but the file cannot be
    // read.
    QFile::remove(dir.file(s("KW-Rezepte/Backstube/Rezept 1.mlr")));
    choose(s("Rezept 1"));
    EXPECT_EQ(prompter.lastText(),
              s("konnte\r") + dir.path() + s("KW-Rezepte/Backstube/Rezept 1.mlr\rnicht öffnen"));
    // The display of the recipe shown before stays.
    EXPECT_EQ(weight(0), s("10.000 kg"));
}

TEST_F(MainWindowTest, RemembersAmountsAndPiecesPerRecipe) {
    choose(s("Brötchen"));
    typeAmount(s("25"));
    window->weighingList()->item(1, 2)->setText(s("40"));
    // Fires the remember timer by hand, which stores the amount and the counts of the shown
    // recipe.
    window->timerFired(CMehloraDlg::kRememberTimer);
    choose(s("Rezept 1"));
    EXPECT_EQ(window->amountEdit()->text(), s("1.000"));
    choose(s("Brötchen"));
    // Back on Brötchen the amount comes back as typed, the weights are worked out again from it,
    // and the stored count returns.
    EXPECT_EQ(window->amountEdit()->text(), s("25"));
    EXPECT_EQ(weight(0), s("20.000 kg"));
    EXPECT_EQ(window->weighingList()->item(1, 2)->text(), s("40"));
    // A row without a stored count shows a single space.
    EXPECT_EQ(window->weighingList()->item(0, 2)->text(), s(" "));
}

TEST_F(MainWindowTest, CommandsMatchTheWholeText) {
    RecordingStarter starter;
    // Moving the focus from the box to the amount field is what runs a command in the box.
    auto leaveWith = [&](const char* text) {
        QApplication::setActiveWindow(window.get()); // "/update" showed the splash again
        window->chooser()->lineEdit()->setFocus();
        window->chooser()->setEditText(s(text));
        window->amountEdit()->setFocus();
        QCoreApplication::processEvents();
    };
    // A trailing space keeps the text from matching, so nothing is started.
    leaveWith("/aus ");
    EXPECT_TRUE(starter.started.isEmpty());
    // Case does not matter; the command starts the shutdown through the starter, which only
    // records the call.
    leaveWith("/Aus");
    EXPECT_EQ(starter.started, QStringList({s("systemctl poweroff")}));
    // A copied file appears after "/update".
    dir.write(s("KW-Rezepte/Backstube/Neu.mlr"), recipe("", {}, {}, "0", {}));
    // The rescan finds the file written after the start and empties the box.
    leaveWith("/update");
    EXPECT_TRUE(chooserItems().contains(s("Neu")));
    EXPECT_EQ(window->chooser()->currentText(), QString());
    leaveWith("/exit ");
    EXPECT_FALSE(window->ended());
    leaveWith("/EXIT");
    EXPECT_TRUE(window->ended());
}

TEST_F(MainWindowTest, EnterMovesOnAndEscNeverCloses) {
    window->show();
    choose(s("Brötchen"));
    window->chooser()->lineEdit()->setFocus();
    // Enter in the box moves on to the amount field, and Enter there opens the piece editor with
    // the focus.
    QTest::keyClick(window->chooser()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(window->amountEdit()->hasFocus());
    QTest::keyClick(window->amountEdit(), Qt::Key_Return);
    EXPECT_TRUE(window->pieceEditor()->isVisible());
    EXPECT_TRUE(window->pieceEditor()->hasFocus());
    window->chooser()->lineEdit()->setFocus();
    window->chooser()->setEditText(s("Brötchen"));
    window->chooser()->lineEdit()->setCursorPosition(5);
    // Esc moves the cursor to the start of the box; the window neither closes nor ends.
    QTest::keyClick(window->chooser()->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(window->chooser()->lineEdit()->cursorPosition(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->ended());
}

TEST_F(MainWindowTest, TypedAmountSurvivesEnteringThePieceList) {
    choose(s("Brötchen"));
    typeAmount(s("25"));
    window->amountEdit()->setFocus();
    // Enter in the amount field must not write the amount back in place of the "25" typed.
    QTest::keyClick(window->amountEdit(), Qt::Key_Return);
    EXPECT_EQ(window->amountEdit()->text(), s("25"));
    EXPECT_EQ(weight(0), s("20.000 kg"));
}

TEST_F(MainWindowTest, LeavingTheChooserLoadsThePictureOrTheLogo) {
    // Logo.jpg in the program folder is shown for a recipe that has no picture of its own.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    logo.save(dir.file(s("Logo.jpg")), "JPG");
    choose(s("Brötchen"));
    window->chooser()->lineEdit()->setFocus();
    QSignalSpy drawn(window->picture(), &PictureView::pictureDrawn);
    window->amountEdit()->setFocus();
    ASSERT_TRUE(drawn.wait(5000));
    // A redraw requested on activation may finish first; the logo follows it.
    for (int i = 0; i < 250 && window->picture()->currentImage().isNull(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(window->picturePath(), dir.path() + s("Logo.jpg"));
    EXPECT_EQ(window->picture()->currentImage().size(), QSize(40, 20));
}

TEST_F(MainWindowTest, EveryCommandLeavesTheBoxEmptyWithAllRecipesListed) {
    // The edit hook counts its calls and reports a cancelled login.
    int edits = 0;
    MainWindowHooks hooks;
    hooks.edit = [&](QWidget*, const QString&) {
        ++edits;
        return false; // the login was cancelled
    };
    // A fresh window with these hooks; the splash timer is fired by hand.
    window = std::make_unique<CMehloraDlg>(hooks);
    window->initialise();
    window->timerFired(CMehloraDlg::kSplashTimer);
    const QStringList all = chooserItems();
    auto leaveWith = [&](const char* text) {
        QApplication::setActiveWindow(window.get());
        window->chooser()->lineEdit()->setFocus();
        window->chooser()->setEditText(s(text));
        // Emitted as typing would, so the list is filtered before the command runs.
        Q_EMIT window->chooser()->lineEdit()->textEdited(s(text)); // as typed: the list is filtered
        window->amountEdit()->setFocus();
        QCoreApplication::processEvents();
    };
    // After each command the box is empty and the list holds all recipes again, although typing
    // had filtered it.
    for (const char* command : {"/EDIT", "/FULL", "/NORM", "/update"}) {
        leaveWith(command);
        EXPECT_EQ(window->chooser()->currentText(), QString()) << command;
        EXPECT_EQ(chooserItems(), all) << command;
    }
    // Leaving the box again runs nothing: no second password question.
    window->chooser()->lineEdit()->setFocus();
    window->amountEdit()->setFocus();
    QCoreApplication::processEvents();
    // Only "/EDIT" called the hook; leaving the empty box again started nothing.
    EXPECT_EQ(edits, 1);
}

TEST_F(MainWindowTest, WhatBelongedToTheShownRecipeGoesWithIt) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // A picture with the recipe's name next to the recipe file.
    picture.save(dir.file(s("KW-Rezepte/Backstube/Brötchen.jpg")), "JPG");
    choose(s("Brötchen"));
    QSignalSpy drawn(window->picture(), &PictureView::pictureDrawn);
    window->chooser()->lineEdit()->setFocus();
    window->amountEdit()->setFocus();
    ASSERT_TRUE(drawn.wait(5000));
    ASSERT_TRUE(window->picture()->showsPicture());

    // Another recipe: the old picture goes at once, the new one follows on leaving the box.
    choose(s("Rezept 1"));
    // Choosing another recipe removes the old picture at once.
    EXPECT_FALSE(window->picture()->showsPicture());

    choose(s("Brötchen"));
    typeAmount(s("25"));
    // "/UPDATE" clears everything that belonged to the shown recipe: its lists, amount, total,
    // notes and picture.
    window->chooser()->setEditText(s("/UPDATE"));
    window->chooser()->lineEdit()->setFocus();
    window->amountEdit()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->ingredientList()->rowCount(), 0);
    EXPECT_EQ(window->weighingList()->rowCount(), 0);
    EXPECT_EQ(window->amountEdit()->text(), QString());
    EXPECT_EQ(window->totalLabel()->text(), QString());
    EXPECT_FALSE(window->notesAreaText().contains(s("Mohn")));
    EXPECT_FALSE(window->picture()->showsPicture());
    EXPECT_TRUE(window->picturePath().isEmpty());
}

TEST_F(MainWindowTest, ShiftWhenLeavingTheBoxEditsTheLastPieceCount) {
    window->show();
    choose(s("Brötchen"));
    window->chooser()->lineEdit()->setFocus();
    // Shift+Tab from the box opens the piece editor on the last weighing row, row 2 of Brötchen's
    // three.
    QTest::keyClick(window->chooser()->lineEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->pieceEditor()->isVisible());
    EXPECT_EQ(window->weighingList()->currentRow(), 2);
}

TEST_F(MainWindowTest, ANameWithHashDollarOpensFromTheFilteredList) {
    // The chooser shows "Brot#$Spezial" as "Brot Spezial", and choosing that entry must still open
    // this file and show its 700 g.
    dir.write(s("KW-Rezepte/Backstube/Brot#$Spezial.mlr"), recipe("", {}, {"Dinkelmehl#700"}, "0", {}));
    window->initialise();
    window->chooser()->lineEdit()->setFocus();
    window->chooser()->setEditText(s("Spez"));
    Q_EMIT window->chooser()->lineEdit()->textEdited(s("Spez"));
    ASSERT_EQ(chooserItems(), QStringList({s("Brot Spezial")}));
    choose(s("Brot Spezial"));
    EXPECT_EQ(weight(0), s("0.700 kg"));
}

TEST_F(MainWindowTest, ARecipeNamedInWindows1252OpensWithItsPicture) {
    const QByteArray folder = QFile::encodeName(dir.file(s("KW-Rezepte/Backstube/")));
    // Writes the names as raw bytes with std::ofstream, past Qt's file-name encoding; the chooser
    // must still list "Bröt" and find the picture of the same name.
    std::ofstream(std::string(folder + "Br\xF6t.mlr"), std::ios::binary)
        << recipe("", {}, {"Roggenmehl#800"}, "0", {}).toStdString();
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    std::ofstream(std::string(folder + "Br\xF6t.jpg"), std::ios::binary) << jpeg.toStdString();
    // Starts again so the new files are scanned.
    startUp();
    choose(s("Bröt"));
    EXPECT_EQ(weight(0), s("0.800 kg"));
    QSignalSpy drawn(window->picture(), &PictureView::pictureDrawn);
    window->chooser()->lineEdit()->setFocus();
    window->amountEdit()->setFocus();
    ASSERT_TRUE(drawn.wait(5000));
    EXPECT_EQ(window->picture()->currentImage().size(), QSize(30, 30));
}

TEST_F(MainWindowTest, TheServerAddressShowsOnlyWhileTheServerListens) {
    dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n"
                              "[Server Einstellungen]\nServer Start:=\"1\";\nServer Port:=\"8080\";\n");
    // Builds one window for each value of the listening hook; the address and the port from
    // Prefs.ini show only while it reports true.
    for (const bool listening : {false, true}) {
        MainWindowHooks hooks;
        hooks.startSensorServer = [](QWidget*, int, std::shared_ptr<SSaveIni>) { return s("192.168.1.10"); };
        hooks.sensorServerListening = [listening] { return listening; };
        CMehloraDlg other(hooks);
        other.initialise();
        EXPECT_EQ(other.infoLine()->text().contains(s("192.168.1.10:8080")), listening);
    }
}

TEST_F(MainWindowTest, PieceCountsTypedRowByRowThenBackToTheBox) {
    window->show();
    choose(s("Brötchen"));
    window->chooser()->lineEdit()->setFocus();
    // As a baker works: Enter to the amount, "25", Enter into the counts, then one count and one
    // Enter per row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(window->amountEdit()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), s("25"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    for (const char* count : {"40", "12", "3"}) {
        ASSERT_TRUE(window->pieceEditor()->hasFocus()) << count;
        QTest::keyClicks(QApplication::focusWidget(), s(count));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(window->weighingList()->item(0, 2)->text(), s("40"));
    EXPECT_EQ(window->weighingList()->item(1, 2)->text(), s("12"));
    EXPECT_EQ(window->weighingList()->item(2, 2)->text(), s("3"));
    // After the last row the focus goes back to the chooser or its line edit.
    EXPECT_TRUE(window->chooser()->hasFocus() || window->chooser()->lineEdit()->hasFocus());
}

// A command empties the box; the box must not take the focus back from the amount field or
// from the piece counts afterwards.
TEST_F(MainWindowTest, AfterACommandTheKeysStillReachTheAmountAndEveryPieceRow) {
    window->show();
    QApplication::setActiveWindow(window.get());
    choose(s("Brötchen"));
    // Runs a command through the wired window, which empties the box.
    wiredwindow::command(*window, s("/KESSEL 120"));
    QLineEdit* box = window->chooser()->lineEdit();
    ASSERT_EQ(window->chooser()->currentText(), QString());
    QTest::mouseClick(window->amountEdit(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->amountEdit()->hasFocus());
    QTest::keyClicks(window->amountEdit(), s("25"));
    QTest::keyClick(window->amountEdit(), Qt::Key_Return);
    for (const char* count : {"2000", "1500", "500"}) {
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->pieceEditor()->hasFocus()) << count;
        QTest::keyClicks(QApplication::focusWidget(), s(count));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(window->weighingList()->item(0, 2)->text(), s("2000"));
    EXPECT_EQ(window->weighingList()->item(1, 2)->text(), s("1500"));
    EXPECT_EQ(window->weighingList()->item(2, 2)->text(), s("500"));
    EXPECT_EQ(window->chooser()->currentText(), QString());
    EXPECT_TRUE(window->chooser()->hasFocus() || box->hasFocus());

    // Tab out of the empty box: the box does not pull the focus back and takes no keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->chooser()->hasFocus() || box->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), s("30"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->chooser()->currentText(), QString());
}

TEST_F(MainWindowTest, TypeDownEnterAndTheAmountAsABakerDoes) {
    window->show();
    QLineEdit* box = window->chooser()->lineEdit();
    box->setFocus();
    // "Weizenb" filters the list to Weizenbrötchen; Down selects it and Enter opens it and moves
    // to the amount.
    typeText(box, s("Weizenb"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->amountEdit()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), s("2"));
    // Five seconds after start, in the middle of typing: the amount keeps the focus.
    window->timerFired(CMehloraDlg::kSplashTimer);
    QTest::keyClicks(QApplication::focusWidget(), s("50"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->amountEdit()->text(), s("250"));
    EXPECT_EQ(window->chooser()->currentText(), s("Weizenbrötchen"));
}

TEST_F(MainWindowTest, MessageAreaKeepsItsNewestLines) {
    // 31 lines go in; only 21 line breaks remain, so the area drops its oldest lines and keeps the
    // newest at the end.
    for (int i = 1; i <= 30; ++i)
        window->appendMessageLine(s("Meldung %1").arg(i));
    window->appendMessageLine(s("neu"));
    EXPECT_EQ(window->notesAreaText().count(s("\r\n")), 21);
    EXPECT_TRUE(window->notesAreaText().endsWith(s("Meldung 30\r\nneu")));
}

TEST(QtDialogs, SpeakGerman) {
    // Installs German translations for Qt's own dialogs and checks two texts that Qt itself
    // provides.
    ASSERT_TRUE(installGermanQtTranslations(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), s("Abbrechen"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), s("Suchen in:"));
}

class FullScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance lock is kept in the temporary folder; "Groß Starten" asks for full screen
        // and "Schriftgroesse" gives the font offset.
        InstanceLock::setFolder(dir.path());
        dir.write(s("KW-Rezepte/Konditorei/Creme.mlr"), recipe("", {}, {"Milch#1000"}, "0", {}));
        dir.write(s("KW-Rezepte/Backstube/Brot.mlr"), recipe("", {}, {"Mehl#1000"}, "0", {}));
        dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n"
                                  "Groß Starten:=\"1\";\nSchriftgroesse:=\"2\";\n");
    }
    void TearDown() override {
        // Releases the lock and resets its folder, so later tests start without it.
        InstanceLock::releaseForTests();
        InstanceLock::setFolder(QString());
    }
    TempDir dir;
    ProgramFolderScope folder{dir.path()};
    ScriptedPrompter prompter;
};

TEST_F(FullScreenTest, SecondStartSkipsFontsAndColumnsAndUpdateKeepsThem) {
    // The first window gets the lock: four columns in the weighing list, the workspace chooser
    // hidden in full screen, and a pixel size of 2 + height / 80 + 14.
    CMehloraDlg first;
    first.initialise();
    EXPECT_EQ(first.weighingList()->columnCount(), 4);
    EXPECT_TRUE(first.workspaceChooser()->isHidden());
    EXPECT_EQ(first.windowFont().family(), s("Arial"));
    EXPECT_EQ(first.windowFont().pixelSize(), 2 + first.height() / 80 + 14);

    // While the first window holds the lock, the second sets no columns but still loads the
    // recipes.
    CMehloraDlg second;
    second.initialise();
    EXPECT_EQ(second.weighingList()->columnCount(), 0);
    EXPECT_EQ(second.windowTitle(), s("Rezepte: 1 in Backstube")); // the recipes are there all the same

    // "/UPDATE" in the first rescans but leaves fonts and columns as they were.
    dir.write(s("KW-Rezepte/Backstube/Neu.mlr"), recipe("", {}, {"Mehl#1"}, "0", {}));
    // Initialising again rescans, so the new file is counted, but the four columns stay.
    first.initialise();
    EXPECT_EQ(first.windowTitle(), s("Rezepte: 2 in Backstube"));
    EXPECT_EQ(first.weighingList()->columnCount(), 4);
}

TEST_F(FullScreenTest, NormalModeListsWorkspacesAndSwitchesThem) {
    dir.write(s("Prefs.ini"),
              "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\nSchriftgroesse:=\"2\";\n");
    MainWindowHooks hooks;
    hooks.workspaceNames = [](QWidget*, const QString&) {
        return QStringList({s("Backstube"), s("Konditorei")});
    };
    // Without "Groß Starten" the window starts in normal mode and lists the workspaces the hook
    // returns.
    CMehloraDlg window(hooks);
    window.initialise();
    EXPECT_EQ(window.windowFont().pixelSize(), 20); // offset 2 + 18 until the first size change
    EXPECT_EQ(window.workspaceChooser()->currentText(), s("Backstube"));
    window.workspaceChooser()->setCurrentIndex(1);
    // Activating the second entry switches to Konditorei, lists its recipes and applies the size
    // rule.
    Q_EMIT window.workspaceChooser()->activated(1);
    EXPECT_EQ(window.workspace(), s("Konditorei"));
    EXPECT_EQ(window.windowTitle(), s("Rezepte: 1 in Konditorei"));
    EXPECT_EQ(window.chooser()->itemText(0), s("Creme"));
    EXPECT_EQ(window.windowFont().family(), s("Arial")); // the size rule ran
    EXPECT_TRUE(window.infoLine()->text().startsWith(s("Mehlora Konditorei ")));
    // The choice holds until the program ends, also when the window initialises again.
    window.initialise();
    EXPECT_EQ(window.workspace(), s("Konditorei"));
    EXPECT_EQ(window.workspaceChooser()->currentText(), s("Konditorei"));
    // The next start still opens the stored workspace.
    CMehloraDlg next(hooks);
    next.initialise();
    EXPECT_EQ(next.workspace(), s("Backstube"));
}

TEST_F(FullScreenTest, WorkspaceNamesThatAreNoFolderNamesAreSkippedWithALine) {
    // Both "../../draussen" in Prefs.ini and "../Fremd" in gruppe.ini are no plain folder names:
    // neither becomes the workspace, only Backstube is offered, and a line in the notes names each
    // one.
    dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"../../draussen\";\n");
    dir.write(s("gruppe.ini"), "Gruppe#Backstube\r\nBackuppfad#\r\nGruppe#../Fremd\r\nBackuppfad#\r\n");
    CMehloraDlg window(mainWindowHooks());
    window.initialise();
    EXPECT_EQ(window.workspace(), QString());
    EXPECT_EQ(window.workspaceChooser()->count(), 1);
    EXPECT_TRUE(window.notesAreaText().contains(s("\"../../draussen\" aus Prefs.ini übersprungen")))
        << window.notesAreaText().toStdString();
    EXPECT_TRUE(window.notesAreaText().contains(s("\"../Fremd\" aus gruppe.ini übersprungen")))
        << window.notesAreaText().toStdString();
}

TEST_F(FullScreenTest, LosingTheFocusInFullScreenShowsTheAltTabHint) {
    CMehloraDlg window;
    window.initialise();
    // The splash follows as soon as its picture is drawn; here it must not take the focus later.
    QTRY_VERIFY(window.findChild<CSplashScreenEx*>());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget other;
    other.show();
    other.activateWindow();
    // Another window taking the focus makes the full-screen window write the Alt+Tab hint into the
    // notes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(window.notesAreaText(), s("\r\nFenster Hat Focus Verloren\r\nVerwende Alt + TAB\r\n"));
}
