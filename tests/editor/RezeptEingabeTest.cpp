/*
 * Drives the recipe editor dialog RezeptEingabe with real key and mouse events on a temporary
 * Workspace, then checks the files it wrote and the texts it shows. The EditorDialog fixture
 * installs a FixedClock, so every save carries a known stamp. It opens the dialog on the
 * workspace's program folder and has helpers to type, pick from the name box's drop-down, fill
 * text boxes and click buttons. A ScriptedPrompter answers the dialog's questions: a test queues
 * its answers before the click that asks, then reads back the texts and captions that were shown.
 * Recipes are built as Mlr values and their bytes are compared with the files; "Grund/" holds base
 * recipes, and files beside it are derived or own recipes.
 */
#include "editor/RezeptEingabe.h"
#include "controls/SButton.h"
#include "editor/BaseRecipes.h"
#include "editor/EditorRules.h"
#include "editor/EditorTestSupport.h"
#include "editor/RecipePictureFrame.h"
#include "platform/Clock.h"
#include "recipes/RecipeFile.h"
#include "support/FullDisk.h"
#include "support/ScriptedPrompter.h"

#include "support/TestPictures.h"
#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <memory>

using namespace editortest;
namespace texts = editorrules::texts;

namespace {
// The one moment the installed clock returns for the whole test; kStamp is that moment in the text
// form that saved recipes carry.
const QDateTime kNow(QDate(2024, 3, 7), QTime(5, 4, 9));
const QString kStamp = s("2024.03.07 05:04:09");

// Key by key, also for characters without a key of their own; "\n" is the Enter key.
void typeInto(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // Enter goes out as a real Return key, so the widget sees the key code: the default button
        // reacts to it, and a text box adds a line.
        if (c == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Keeps the item order, so a test can compare the whole list, including the base box's empty first
// entry.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

// Recursive and including hidden files, sorted so that two snapshots taken before and after an
// action compare equal whatever order the iterator uses; a refused or failed save is proved by an
// unchanged list.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// Adds what a save writes: the user passed to the dialog in open() and kStamp from the fixed
// clock; the copy taken by value leaves the caller's recipe untouched.
Mlr saved(Mlr recipe) {
    recipe.user = s("Bernd");
    recipe.stamp = kStamp;
    return recipe;
}

class EditorDialog : public ::testing::Test {
protected:
    // The clock is installed before any dialog is built, so every stamp the dialog makes reads
    // kNow.
    void SetUp() override { Clock::install(&clock); }
    // Destroys the dialog before the clock is uninstalled, so the dialog never outlives the clock
    // it reads.
    void TearDown() override {
        editor.reset();
        Clock::install(nullptr);
    }

    // An empty folder means the workspace's program folder; the FullDisk test passes its own.
    // Waiting until the window is active makes later focus changes and key events reach the
    // dialog; the fixture owns the returned dialog.
    RezeptEingabe& open(const QString& programFolder = QString()) {
        editor = std::make_unique<RezeptEingabe>(programFolder.isEmpty() ? ws.program() : programFolder,
                                                 s("Backstube"), s("Bernd"));
        editor->show();
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return *editor;
    }
    // The line edit inside the editable name box; each key typed there filters the name list, as
    // the first test shows.
    QLineEdit* nameEdit() const { return editor->nameBox()->lineEdit(); }
    // The focus goes to the name box first, so that moving to another box later runs the name
    // box's leave handling; the text is then typed key by key, so filtering runs on each
    // character.
    void typeName(const QString& name) {
        editor->nameBox()->setFocus();
        nameEdit()->clear();
        typeInto(nameEdit(), name);
    }
    // Picks the first item of that text from the name box's drop-down list with the mouse.
    void pick(const QString& name) {
        QComboBox* box = editor->nameBox();
        box->setFocus();
        // Exact, case-sensitive match, and findText returns the first row, so with a base and an
        // own recipe of the same name the earlier entry is taken.
        const int row = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(row, 0) << name.toStdString();
        box->showPopup();
        QAbstractItemView* view = box->view();
        // The popup must be on screen before visualRect gives a usable rectangle to click into.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        // Waiting until the popup closes makes sure the selection has been handled before the test
        // goes on.
        QTRY_VERIFY(!view->isVisible());
    }
    // Moves into a text box (the name box is left) and replaces its text.
    void setBox(QPlainTextEdit* box, const QString& text) {
        box->setFocus();
        // setPlainText sends no key events: only the focus change before it, and the next one
        // after it, reach the dialog's checks.
        box->setPlainText(text);
    }
    void click(RezeptEingabe::ControlId id) { QTest::mouseClick(editor->button(id), Qt::LeftButton); }
    void chooseBase(const QString& name) {
        editor->baseBox()->setFocus();
        // findText of an empty string finds the base box's empty first entry, which means "no
        // base", that is, a new base recipe.
        editor->baseBox()->setCurrentIndex(editor->baseBox()->findText(name));
    }

    FixedClock clock{kNow};
    Workspace ws;
    ScriptedPrompter prompter;
    // Held by pointer so that TearDown, and tests that need it earlier, can destroy the dialog at
    // a chosen moment.
    std::unique_ptr<RezeptEingabe> editor;
};

// A base recipe of three ingredient lines in the "name#grams" form.
Mlr teig() {
    Mlr recipe;
    recipe.ingredients = {s("Mehl#1000"), s("Salz#20"), s("Wasser#600")};
    return recipe;
}
// A derived recipe stores one difference per line of its base: "Mehl#-100" on top of Teig's
// "Mehl#1000" is shown as Mehl#900. Weighing and notes are the same for each call.
Mlr derivedFromTeig(QStringList differences) {
    Mlr recipe;
    recipe.base = s("Teig");
    recipe.weighing = {s("Kruste#750#3")};
    recipe.ingredients = std::move(differences);
    recipe.notes = {s("Teig 1#2100 kg")};
    return recipe;
}
} // namespace

// Twelve recipes, three of them in Grund: the base box lists an empty entry and the base names
// sorted, with none chosen. Typing "br" keeps the names that contain it in either case (Brezel,
// Brot, Schwarzbrot), and two backspaces bring back the whole list.
TEST_F(EditorDialog, OpensWithTheScanAndFiltersByName) {
    for (const char* name : {"Grund/Teig", "Grund/Brot", "Grund/Hefeteig", "Brezel", "Schwarzbrot", "Semmel",
                             "Kuchen", "Torte", "Zopf", "Stollen", "Fladen", "Ciabatta"})
        ws.put(s(name) + s(".mlr"), Mlr().bytes());
    open();
    EXPECT_EQ(editor->windowTitle(), s("Rezepte: 12 "));
    EXPECT_EQ(items(editor->nameBox()).size(), 12);
    EXPECT_EQ(items(editor->baseBox()), QStringList({QString(), s("Brot"), s("Hefeteig"), s("Teig")}));
    EXPECT_EQ(editor->baseBox()->currentIndex(), -1);
    EXPECT_EQ(editor->toleranceEdit()->text(), s("1"));
    EXPECT_EQ(editor->infoText(), texts::kRenameHint);
    EXPECT_TRUE(editor->saveIsGreen());
    EXPECT_EQ(editor->button(RezeptEingabe::kShare)->faceColour(), QColor(255, 228, 181));
    EXPECT_TRUE(editor->button(RezeptEingabe::kSave)->isDefault());

    typeName(s("br"));
    EXPECT_EQ(editor->windowTitle(), s("Rezepte: 12 davon gefiltert 3"));
    EXPECT_EQ(items(editor->nameBox()), QStringList({s("Brezel"), s("Brot"), s("Schwarzbrot")}));
    EXPECT_EQ(nameEdit()->text(), s("br"));
    EXPECT_EQ(nameEdit()->cursorPosition(), 2);
    EXPECT_FALSE(editor->saveIsGreen());
    QTest::keyClick(nameEdit(), Qt::Key_Backspace);
    QTest::keyClick(nameEdit(), Qt::Key_Backspace);
    EXPECT_EQ(editor->windowTitle(), s("Rezepte: 12 "));
    EXPECT_EQ(items(editor->nameBox()).size(), 12);
}

// With no base chosen and a Grund folder present, the new recipe goes into Grund. Enter in the
// tolerance field triggers the default Save button. No question is asked, because no file of that
// name existed.
TEST_F(EditorDialog, NewRecipeIsSavedAsBaseRecipeWithEnterInTheToleranceField) {
    QDir().mkpath(ws.path(s("Grund")));
    open();
    typeName(s("Hefezopf"));
    editor->weighingBox()->setFocus();
    typeInto(editor->weighingBox(), s("Zopf#500#2"));
    editor->ingredientBox()->setFocus();
    // Enter in a text box makes a new line and saves nothing.
    typeInto(editor->ingredientBox(), s("Mehl#1000\nMilch#500"));
    EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Mehl#1000\nMilch#500"));
    EXPECT_FALSE(ws.exists(s("Grund/Hefezopf.mlr")));
    editor->notesBox()->setFocus();
    EXPECT_EQ(editor->infoText(), texts::kNotesHelp);
    typeInto(editor->notesBox(), s("Teig 1#2100 kg Röstzwiebel 1x300 kg"));
    editor->toleranceEdit()->setFocus();
    editor->toleranceEdit()->selectAll();
    typeInto(editor->toleranceEdit(), s("2,5"));
    EXPECT_FALSE(editor->saveIsGreen());
    QTest::keyClick(editor->toleranceEdit(), Qt::Key_Return);

    Mlr expected = saved({});
    expected.weighing = {s("Zopf#500#2")};
    expected.ingredients = {s("Mehl#1000"), s("Milch#500")};
    expected.tolerance = s("2,5");
    expected.notes = {s("Teig 1#2100 kg Röstzwiebel 1x300 kg")};
    EXPECT_EQ(ws.read(s("Grund/Hefezopf.mlr")), expected.bytes());
    EXPECT_EQ(editor->infoText(), texts::kSaved);
    EXPECT_TRUE(editor->saveIsGreen());
    EXPECT_EQ(editor->nameBox()->currentText(), s("Hefezopf"));
    EXPECT_EQ(editor->windowTitle(), s("Rezepte: 1 "));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// The old Teig bytes go straight onto the FullDisk; the disk is filled only after the recipe is
// picked and edited, so just the save meets the full disk.
TEST_F(EditorDialog, ASaveOnAFullDiskKeepsTheRecipeAndSaysWhy) {
    FullDisk disk;
    const QString file = disk.file(Workspace::relative(s("Grund/Teig.mlr")));
    QDir().mkpath(QFileInfo(file).path());
    const QByteArray old = teig().bytes();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    open(disk.path());
    pick(s("Teig"));
    setBox(editor->ingredientBox(), s("Mehl#1000\nSalz#20\nWasser#650\nHefe#40"));
    disk.fill();
    prompter.answer(Prompter::Answer::Yes); // replace the base recipe
    click(RezeptEingabe::kSave);
    disk.empty();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // The failure text is followed by a line break and the reason.
    EXPECT_TRUE(editor->infoText().startsWith(texts::kSaveFailed + s("\r\n")))
        << editor->infoText().toStdString();
    EXPECT_NE(editor->infoText(), texts::kSaved);
    EXPECT_FALSE(editor->saveIsGreen());
    // The dialog is destroyed here, while the local disk and its folder still exist, rather than
    // in TearDown after the disk is gone.
    editor.reset();
}

// Two entries named Brot: the base recipe comes first and the own recipe second. Picking takes the
// base; leaving the name box then loads the own recipe, with its creator line and its picture
// beside it.
TEST_F(EditorDialog, PickingTakesTheFirstEntryLeavingTheNameBoxTheLast) {
    Mlr base;
    base.ingredients = {s("Grundmehl#1")};
    ws.put(s("Grund/Brot.mlr"), base.bytes());
    Mlr own;
    own.ingredients = {s("Mehl#2")};
    own.user = s("Anna");
    ws.put(s("Brot.mlr"), own.bytes());
    ws.put(s("Brot.jpg"), jpeg(40, 20, Qt::red));
    open();
    EXPECT_EQ(items(editor->nameBox()), QStringList({s("Brot"), s("Brot")}));
    pick(s("Brot"));
    EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Grundmehl#1\n"));
    EXPECT_TRUE(editor->saveIsGreen());

    QSignalSpy drawn(editor->pictureFrame(), &RecipePictureFrame::drawn);
    editor->weighingBox()->setFocus();
    EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Mehl#2\n"));
    EXPECT_EQ(editor->createdText(), s("Angelegt von:\rAnna am\r2024.01.02 03:04:05"));
    EXPECT_EQ(editor->picturePath(), ws.path(s("Brot.jpg")));
    // The picture is drawn asynchronously, so the test waits for the drawn signal before it checks
    // the frame.
    ASSERT_TRUE(drawn.wait(5000));
    EXPECT_EQ(editor->pictureFrame()->shownPath(), ws.path(s("Brot.jpg")));
    // Wider than high: the frame's width, the height that keeps the ratio.
    const QSize frame = editor->pictureFrame()->contentsRect().size();
    EXPECT_EQ(editor->pictureFrame()->shownImage().width(), frame.width());
}

// Adding a picture with no recipe selected only shows a hint. After a pick, the file the prompter
// hands over is copied next to the recipe under the recipe's name.
TEST_F(EditorDialog, PicturesAreAddedAndDeletedWithTheFallbackShownOtherwise) {
    ws.put(s("Grund/Semmel.mlr"), Mlr().bytes());
    ws.dir.write(s("Logo.jpg"), jpeg(10, 30, Qt::blue));
    const QString chosen = ws.dir.write(s("Fotos/semmel.jpg"), jpeg(30, 10, Qt::green));
    open();
    click(RezeptEingabe::kAddPicture);
    EXPECT_EQ(editor->infoText(), texts::kPictureNoSelection);

    pick(s("Semmel"));
    QSignalSpy drawn(editor->pictureFrame(), &RecipePictureFrame::drawn);
    prompter.file(chosen);
    click(RezeptEingabe::kAddPicture);
    EXPECT_EQ(ws.read(s("Grund/Semmel.jpg")), ws.dir.read(s("Fotos/semmel.jpg")));
    EXPECT_EQ(editor->picturePath(), ws.path(s("Grund/Semmel.jpg")));
    ASSERT_TRUE(drawn.wait(5000));
    EXPECT_EQ(editor->pictureFrame()->shownPath(), ws.path(s("Grund/Semmel.jpg")));

    // No to the delete question keeps the picture; Yes removes it, and the frame falls back to
    // Logo.jpg in the program folder.
    prompter.answer(Prompter::Answer::No);
    click(RezeptEingabe::kDeletePicture);
    EXPECT_TRUE(ws.exists(s("Grund/Semmel.jpg")));
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kDeletePicture);
    EXPECT_EQ(prompter.shown().back().text, texts::kReallyDelete);
    EXPECT_EQ(prompter.shown().back().caption, s("Löschen"));
    EXPECT_FALSE(ws.exists(s("Grund/Semmel.jpg")));
    EXPECT_EQ(editor->picturePath(), ws.program() + s("Logo.jpg"));
    ASSERT_TRUE(drawn.wait(5000));
    EXPECT_EQ(editor->pictureFrame()->shownPath(), ws.program() + s("Logo.jpg"));
    // Higher than wide: the frame's height.
    EXPECT_EQ(editor->pictureFrame()->shownImage().height(), editor->pictureFrame()->contentsRect().height());

    // With neither picture the frame stays empty.
    QFile::remove(ws.program() + s("Logo.jpg"));
    // Leaving the name box reloads the recipe, now without its own picture and without the
    // fallback.
    editor->nameBox()->setFocus();
    editor->weighingBox()->setFocus();
    EXPECT_TRUE(editor->pictureFrame()->shownImage().isNull());
    // No drawn signal arrives within 300 ms, so the frame does not fill later either.
    EXPECT_FALSE(drawn.wait(300));
    EXPECT_TRUE(editor->pictureFrame()->shownImage().isNull());
}

// 1000 - 100 gives the shown 900 for Mehl, and the base box offers only the one base recipe, Teig.
TEST_F(EditorDialog, DerivedRecipeShowsWeightsAndStoresDifferences) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    const Mlr kruste = derivedFromTeig({s("Mehl#-100"), s("Salz#0"), s("Wasser#0")});
    ws.put(s("Kruste.mlr"), kruste.bytes());
    open();
    pick(s("Kruste"));
    EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Mehl#900\nSalz#20\nWasser#600"));
    EXPECT_EQ(items(editor->baseBox()), QStringList({QString(), s("Teig")}));
    EXPECT_EQ(editor->baseBox()->currentText(), s("Teig"));

    // No to the overwrite question writes nothing.
    setBox(editor->ingredientBox(), s("Weizenmehl#1000\nSalz#20\nWasser#600"));
    // Saving over an existing recipe asks first; No leaves the file as it was, reports a failed
    // save and turns Save away from green.
    prompter.answer(Prompter::Answer::No);
    click(RezeptEingabe::kSave);
    EXPECT_EQ(prompter.shown().back().text,
              s("Das Rezept Kruste gibt es schon willst du\r\nes wirklich überspielen"));
    EXPECT_EQ(prompter.shown().back().caption, s("Überspielen"));
    EXPECT_EQ(ws.read(s("Kruste.mlr")), kruste.bytes());
    EXPECT_EQ(editor->infoText(), texts::kSaveFailed);
    EXPECT_FALSE(editor->saveIsGreen());

    // "950 g" is stored as the difference 950 - 1000 = -50, without its unit; Körner lies below
    // the base's three lines and is stored as written.
    setBox(editor->ingredientBox(), s("Mehl#950 g\nSalz#20\nWasser#600\nKörner#80"));
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kSave);
    EXPECT_EQ(ws.read(s("Kruste.mlr")),
              saved(derivedFromTeig({s("Mehl#-50"), s("Salz#0"), s("Wasser#0"), s("Körner#80")})).bytes());
    EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Mehl#950\nSalz#20\nWasser#600\nKörner#80"));
    EXPECT_TRUE(editor->infoText().isEmpty()); // reloading the saved recipe empties it
    EXPECT_TRUE(editor->saveIsGreen());
}

// A derived recipe with one line instead of three keeps empty strings in the missing places, so
// later lines still match the base lines by position: 900 - 1000 = -100, then two empty lines.
TEST_F(EditorDialog, DerivedRecipeWithFewerLinesWarnsAndKeepsThePlaces) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    open();
    typeName(s("Kurz"));
    chooseBase(s("Teig"));
    setBox(editor->ingredientBox(), s("Mehl#900\n"));
    click(RezeptEingabe::kSave);
    Mlr expected = saved({});
    expected.base = s("Teig");
    expected.ingredients = {s("Mehl#-100"), QString(), QString()};
    EXPECT_EQ(ws.read(s("Kurz.mlr")), expected.bytes());
    // Shown again after the save, with the base recipe's lines.
    EXPECT_EQ(editor->infoText(), baserecipes::warningText(teig().ingredients));
    EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Mehl#900\n\n"));
}

// Teig is saved as a base recipe; then two derived recipes are made from it with Mehl#1100 and
// Salz#20, stored as +100 and 0. Choosing the empty base entry first shows the new-base hint, and
// choosing Teig fills the box with the base's lines.
TEST_F(EditorDialog, BaseRecipeChangesCarryOverIntoItsDerivedRecipes) {
    QDir().mkpath(ws.path(s("Grund")));
    open();
    typeName(s("Teig"));
    setBox(editor->ingredientBox(), s("Mehl#1000\nSalz#20\n"));
    click(RezeptEingabe::kSave);
    ASSERT_TRUE(ws.exists(s("Grund/Teig.mlr")));

    for (const char* name : {"Kruste", "Stange"}) {
        typeName(s(name));
        chooseBase(QString());
        EXPECT_EQ(editor->infoText(), texts::kNewBase);
        chooseBase(s("Teig"));
        EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Mehl#1000\nSalz#20\n"));
        EXPECT_EQ(editor->infoText(),
                  s("Du hast ausgwählt das dein neues Rezept auf\r\nTeig\r\nberuhen soll\r\n"
                    "damit das Funktioniert darfst du aus der GrundRezeptur\r\n keine Zeilen "
                    "löschen\r\nNamen und Werte kannst du anpassen\r\nausserdem darunter noch "
                    "etwas anhängen"));
        setBox(editor->ingredientBox(), s("Mehl#1100\nSalz#20\n"));
        click(RezeptEingabe::kSave);
        EXPECT_TRUE(editor->saveIsGreen());
    }
    Mlr kruste = saved({});
    kruste.base = s("Teig");
    kruste.ingredients = {s("Mehl#100"), s("Salz#0")};
    EXPECT_EQ(ws.read(s("Kruste.mlr")), kruste.bytes());
    EXPECT_EQ(ws.read(s("Stange.mlr")), kruste.bytes());

    // The base grows to Mehl#2000; the derived files keep their stored differences, so read
    // through applyBaseRecipe they show 2000 + 100 = 2100.
    pick(s("Teig"));
    setBox(editor->ingredientBox(), s("Mehl#2000\nSalz#20\n"));
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kSave);
    EXPECT_EQ(prompter.lastText(),
              s("Dieses GrundRezept Teig gibt es schon willst du\r\nes wirklich überspielen"));
    // What the main window shows for both derived recipes now.
    const auto base = recipefile::readRecipeFile(ws.path(s("Grund/Teig.mlr")));
    for (const char* name : {"Kruste.mlr", "Stange.mlr"}) {
        auto lines = recipefile::readRecipeFile(ws.path(s(name))).data.ingredients();
        recipefile::applyBaseRecipe(lines, base.data);
        EXPECT_EQ(lines.at(0).grams, 2100) << name;
    }
}

// Removing the base of a derived recipe asks, and then writes the full weights (900, 20, 600) as a
// base recipe in Grund; the old file and its picture are moved there, not left behind.
TEST_F(EditorDialog, TurningADerivedRecipeIntoABaseRecipeMovesItsPicture) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    ws.put(s("Kruste.mlr"), derivedFromTeig({s("Mehl#-100"), s("Salz#0"), s("Wasser#0")}).bytes());
    ws.put(s("Kruste.jpg"), "BILD");
    open();
    pick(s("Kruste"));
    chooseBase(QString());
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kSave);
    EXPECT_EQ(prompter.shown().back().text,
              s("Dieses Rezept beruhte mal auf\r\nTeig\r\nwenn du Ja klickst mach "
                "ich ein neues GrundRezept und lösche das andere"));
    EXPECT_EQ(prompter.shown().back().caption, s("Zu GrundRezept machen"));
    Mlr expected = saved(derivedFromTeig({s("Mehl#900"), s("Salz#20"), s("Wasser#600")}));
    expected.base.clear();
    EXPECT_EQ(ws.read(s("Grund/Kruste.mlr")), expected.bytes());
    EXPECT_FALSE(ws.exists(s("Kruste.mlr")));
    EXPECT_EQ(ws.read(s("Grund/Kruste.jpg")), QByteArray("BILD"));
    EXPECT_FALSE(ws.exists(s("Kruste.jpg")));
}

// The same change, but a base recipe of that name already exists: Yes to making it a base, then No
// to overwriting it. That both answers were used proves two questions were asked, and the file
// snapshot proves nothing moved.
TEST_F(EditorDialog, NoAfterMakingABaseRecipeDeletesNothing) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    const QByteArray derived = derivedFromTeig({s("Mehl#-100"), s("Salz#0"), s("Wasser#0")}).bytes();
    ws.put(s("Kruste.mlr"), derived);
    ws.put(s("Grund/Kruste.mlr"), Mlr().bytes());
    open();
    editor->nameBox()->setFocus();
    typeName(s("Kruste"));
    editor->weighingBox()->setFocus(); // leaving loads the recipe of the recipe folder
    EXPECT_EQ(editor->baseBox()->currentText(), s("Teig"));
    chooseBase(QString());
    prompter.answer(Prompter::Answer::Yes);
    prompter.answer(Prompter::Answer::No);
    const QStringList before = filesBelow(ws.program());
    click(RezeptEingabe::kSave);
    EXPECT_TRUE(prompter.scriptUsedUp());
    EXPECT_EQ(filesBelow(ws.program()), before);
    EXPECT_EQ(ws.read(s("Kruste.mlr")), derived);
    EXPECT_EQ(ws.read(s("Grund/Kruste.mlr")), Mlr().bytes());
    EXPECT_EQ(editor->infoText(), texts::kSaveFailed);
    EXPECT_FALSE(editor->saveIsGreen());
}

// A folder at the target path makes the base write fail; the derived recipe and its picture stay
// where they were, and the info text names the cause.
TEST_F(EditorDialog, AFailingBaseWriteKeepsTheDerivedRecipe) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    const QByteArray derived = derivedFromTeig({s("Mehl#-100"), s("Salz#0"), s("Wasser#0")}).bytes();
    ws.put(s("Kruste.mlr"), derived);
    ws.put(s("Kruste.jpg"), "BILD");
    QDir().mkpath(ws.path(s("Grund/Kruste.mlr"))); // a folder where the file should go
    open();
    pick(s("Kruste"));
    chooseBase(QString());
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kSave);
    EXPECT_EQ(ws.read(s("Kruste.mlr")), derived);
    EXPECT_EQ(ws.read(s("Kruste.jpg")), QByteArray("BILD"));
    EXPECT_EQ(editor->infoText(), texts::kSaveFailed + s("\r\nAn dieser Stelle steht ein Ordner."));
}

// A new name with no base, typed after a derived recipe was loaded, saves straight into Grund,
// asks nothing and leaves the loaded recipe in place.
TEST_F(EditorDialog, ANewBaseRecipeNextToALoadedDerivedOneAsksNothingAboutDeleting) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    ws.put(s("Kruste.mlr"), derivedFromTeig({s("Mehl#-100"), s("Salz#0"), s("Wasser#0")}).bytes());
    open();
    pick(s("Kruste"));
    typeName(s("Fladen"));
    chooseBase(QString());
    click(RezeptEingabe::kSave);
    EXPECT_TRUE(prompter.shown().empty()) << prompter.lastText().toStdString();
    EXPECT_TRUE(ws.exists(s("Grund/Fladen.mlr")));
    EXPECT_TRUE(ws.exists(s("Kruste.mlr")));
}

TEST_F(EditorDialog, ABaseRecipeGrowingUnderOwnLinesOfADependantKeepsItsWeights) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    // Kruste has an own line after the base's lines, Stange has none.
    ws.put(s("Kruste.mlr"),
           derivedFromTeig({s("Mehl#-100"), s("Salz#0"), s("Wasser#0"), s("Zimt#12")}).bytes());
    const QByteArray stange = derivedFromTeig({s("Mehl#0"), s("Salz#0"), s("Wasser#0")}).bytes();
    ws.put(s("Stange.mlr"), stange);
    // Rebuilds what the main window shows for a derived recipe, as "name=weight" per line, by
    // putting the file's lines on top of the current base file.
    const auto shown = [&](const char* name) {
        auto lines = recipefile::readRecipeFile(ws.path(s(name))).data.ingredients();
        recipefile::applyBaseRecipe(lines, recipefile::readRecipeFile(ws.path(s("Grund/Teig.mlr"))).data);
        QStringList texts;
        for (const Rezeptur& line : lines)
            texts.append(line.name + u'=' + line.weightText);
        return texts;
    };
    const QStringList krusteBefore = shown("Kruste.mlr");

    open();
    pick(s("Teig"));
    // The loaded text ends with a line break: Ctrl+End and Enter start with an empty line.
    QPlainTextEdit* box = editor->ingredientBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    typeInto(box, s("\nHefe#30"));
    // An empty line and Hefe#30 give the base five lines where it had three.
    ASSERT_EQ(box->toPlainText(), s("Mehl#1000\nSalz#20\nWasser#600\n\nHefe#30"));

    // No to the question about the dependants: nothing is written.
    const QByteArray teigBefore = ws.read(s("Grund/Teig.mlr"));
    const QByteArray krusteFile = ws.read(s("Kruste.mlr"));
    // First Yes overwrites Teig; the second question lists only Kruste, whose own line Zimt would
    // move under a base line. Stange has no lines past the base and is not listed.
    prompter.answer(Prompter::Answer::Yes);
    prompter.answer(Prompter::Answer::No);
    click(RezeptEingabe::kSave);
    EXPECT_EQ(prompter.lastText(),
              s("Das GrundRezept Teig hat jetzt 5 Zeilen statt 3.\r\n"
                "Bei diesen Rezepten würden sich sonst Gewichte verschieben:\r\nKruste\r\n"
                "Ja: ich passe sie an, ihre Gewichte bleiben gleich\r\nNein: ich speichere nichts"));
    EXPECT_EQ(prompter.shown().back().caption, texts::kRebaseCaption);
    EXPECT_EQ(ws.read(s("Grund/Teig.mlr")), teigBefore);
    EXPECT_EQ(ws.read(s("Kruste.mlr")), krusteFile);

    // With two Yes answers the base gets five lines, and Kruste gains an empty line and Hefe in
    // places 3 and 4, ahead of Zimt, while every weight it showed stays; Stange's file is not
    // touched.
    prompter.answer(Prompter::Answer::Yes);
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kSave);
    EXPECT_TRUE(prompter.scriptUsedUp());
    EXPECT_EQ(recipefile::readRecipeFile(ws.path(s("Grund/Teig.mlr"))).data.ingredientLines.size(), 5);
    QStringList krusteAfter = krusteBefore;
    krusteAfter.insert(3, s("="));
    krusteAfter.insert(4, s("Hefe=30"));
    EXPECT_EQ(shown("Kruste.mlr"), krusteAfter);
    EXPECT_EQ(ws.read(s("Stange.mlr")), stange);
}

// The base loses its Wasser line, so Kruste's third line can no longer be a difference: it is
// rewritten as the absolute 600 + 50 = 650, and the first two differences stay.
TEST_F(EditorDialog, ABaseRecipeLosingLinesKeepsWhatItsDependantsShowed) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    ws.put(s("Kruste.mlr"), derivedFromTeig({s("Mehl#-100"), s("Salz#0"), s("Wasser#50")}).bytes());
    open();
    pick(s("Teig"));
    setBox(editor->ingredientBox(), s("Mehl#1000\nSalz#20\n"));
    prompter.answer(Prompter::Answer::Yes);
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kSave);
    EXPECT_EQ(recipefile::readRecipeFile(ws.path(s("Kruste.mlr"))).data.ingredientLines,
              QStringList({s("Mehl#-100"), s("Salz#0"), s("Wasser#650")}));
}

// setText puts in a pasted CR LF that typing could not; the saved tolerance is "1.5" alone, and
// the trailing line break of the notes is dropped.
TEST_F(EditorDialog, APastedToleranceWithALineBreakStaysOnItsLine) {
    QDir().mkpath(ws.path(s("Grund")));
    open();
    typeName(s("Brezel"));
    setBox(editor->notesBox(), s("Gare 1 Std\n"));
    editor->toleranceEdit()->setFocus();
    editor->toleranceEdit()->setText(s("1.5\r\n"));
    click(RezeptEingabe::kSave);
    const auto read = recipefile::readRecipeFile(ws.path(s("Grund/Brezel.mlr")));
    EXPECT_EQ(read.data.toleranceText, s("1.5"));
    EXPECT_EQ(read.data.notesLines, QStringList({s("Gare 1 Std")}));
}

// Enter in the name box saves: a name of spaces only is refused with kNoName and writes nothing,
// and " Brot " is trimmed to Brot.mlr.
TEST_F(EditorDialog, BlankNamesAreRefusedAndNamesTrimmed) {
    QDir().mkpath(ws.path(s("Grund")));
    open();
    typeName(s("   "));
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    EXPECT_EQ(prompter.lastText(), texts::kNoName);
    EXPECT_TRUE(filesBelow(ws.path(s("Grund"))).isEmpty());
    typeName(s(" Brot "));
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    EXPECT_EQ(filesBelow(ws.path(s("Grund"))), QStringList({ws.path(s("Grund/Brot.mlr"))}));
}

TEST_F(EditorDialog, ARecipeNamedInWindows1252IsSavedBackIntoItsOwnFile) {
    QDir().mkpath(ws.path(s("Grund")));
    // The file name is built from raw bytes, so it is not in UTF-8 on disk; the dialog lists it as
    // "Bröt".
    const std::string file = (QFile::encodeName(ws.path(s("Grund/"))) + "Br\xF6t.mlr").toStdString();
    std::ofstream(file, std::ios::binary) << teig().bytes().toStdString();
    open();
    pick(s("Bröt"));
    setBox(editor->ingredientBox(), s("Mehl#1200\nSalz#20\nWasser#600\n"));
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kSave);
    const auto files = std::distance(
        std::filesystem::directory_iterator(QFile::encodeName(ws.path(s("Grund"))).toStdString()),
        std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1); // no second "Bröt.mlr" in UTF-8
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Mehl#1200"), std::string::npos);
}

// Deleting with nothing selected only shows a hint. Deleting a base recipe lists its dependants in
// the question, and No keeps the file.
TEST_F(EditorDialog, DeletingMovesIntoTheArchiveAndSavingUnderANewNameRenames) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    const Mlr brot = derivedFromTeig({s("Mehl#-100"), s("Salz#0"), s("Wasser#0")});
    ws.put(s("Brot.mlr"), brot.bytes());
    ws.put(s("Brot.jpg"), "BILD");
    ws.put(s("ARCHIV/Brot.mlr"), "eins");
    ws.put(s("ARCHIV/Brot1.mlr"), "zwei");
    open();
    click(RezeptEingabe::kDelete);
    EXPECT_EQ(editor->infoText(), texts::kNothingSelected);

    // Deleting a base recipe names its dependants in the question; No keeps everything.
    pick(s("Teig"));
    prompter.answer(Prompter::Answer::No);
    click(RezeptEingabe::kDelete);
    EXPECT_EQ(prompter.lastText(),
              s("Das Rezept Teig wirklich löschen\r\nRezept ist ein Grund Rezept betroffen\r\n"
                "wären diese Rezepte\r\nBrot\r\n"));
    EXPECT_EQ(editor->infoText(), texts::kArchiveHint);
    EXPECT_TRUE(ws.exists(s("Grund/Teig.mlr")));

    pick(s("Brot"));
    prompter.answer(Prompter::Answer::Yes);
    click(RezeptEingabe::kDelete);
    EXPECT_EQ(prompter.lastText(), s("Das Rezept Brot wirklich löschen\r\n"));
    Mlr archived = brot;
    archived.user = s("Bernd");
    archived.stamp = kStamp;
    // Brot.mlr and Brot1.mlr already exist in the archive, so the deleted recipe goes to
    // Brot2.mlr, carrying the user and stamp of this delete; its picture moves alongside.
    EXPECT_EQ(ws.read(s("ARCHIV/Brot2.mlr")), archived.bytes());
    EXPECT_EQ(ws.read(s("ARCHIV/Brot.jpg")), QByteArray("BILD"));
    EXPECT_FALSE(ws.exists(s("Brot.mlr")));
    EXPECT_TRUE(editor->infoText().startsWith(s("Verschiebe Bild\r\n") + ws.path(s("ARCHIV/Brot.jpg"))));
    EXPECT_TRUE(editor->infoText().contains(s("Verschiebe Rezept\r\n") + ws.path(s("ARCHIV/Brot2.mlr"))));
    EXPECT_EQ(editor->windowTitle(), s("Rezepte: 1 "));
    // The deleted recipe stays in the editor, so saving it under a new name writes the archived
    // bytes with no question asked.
    EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Mehl#900\nSalz#20\nWasser#600"));
    EXPECT_EQ(editor->baseBox()->currentText(), s("Teig"));

    typeName(s("Landbrot"));
    click(RezeptEingabe::kSave);
    EXPECT_EQ(ws.read(s("Landbrot.mlr")), archived.bytes());
    EXPECT_TRUE(prompter.scriptUsedUp());
}

// Each case sets the notes and then leaves the box; "1#2100" passes, while a comma in the number
// or spaces around "#" bring up one message, and the notes are never changed.
TEST_F(EditorDialog, NotesAreCheckedWhenLeft) {
    open();
    struct Case {
        const char* notes;
        const char* message;
    };
    for (const Case& c :
         {Case{"Teig 1#2100 kg", nullptr}, Case{"Teig 1#2,1 kg", "in der Rechnung 1#2,1 ist ein Fehler"},
          Case{"Teig 1 # 2100", "in der Rechnung 1 # 2100 ist ein Fehler"}}) {
        prompter.clear();
        setBox(editor->notesBox(), s(c.notes));
        editor->weighingBox()->setFocus();
        if (c.message)
            EXPECT_EQ(prompter.texts(), QStringList({s(c.message)})) << c.notes;
        else
            EXPECT_TRUE(prompter.texts().isEmpty()) << c.notes;
        EXPECT_EQ(editor->notesBox()->toPlainText(), s(c.notes));
    }
}

TEST_F(EditorDialog, DependantsAreListedWhenTheIngredientsOfABaseRecipeGetTheFocus) {
    ws.put(s("Grund/Teig.mlr"), teig().bytes());
    for (const char* name : {"Kruste.mlr", "Stange.mlr"})
        ws.put(s(name), derivedFromTeig({s("Mehl#0")}).bytes());
    ws.put(s("Eigen.mlr"), Mlr().bytes());
    open();
    QStringList expected;
    // Expected in the order the editor's own lists hold them; Eigen has no base and is left out.
    for (const RezeptNamen& entry : editor->lists().derivedEntries())
        if (entry.name != u"Eigen")
            expected.append(entry.name);
    typeName(s("Teig"));
    // The dependants are listed asynchronously, so the test waits for dependantsShown; a new name
    // shows an empty info text.
    QSignalSpy shown(editor.get(), &RezeptEingabe::dependantsShown);
    editor->ingredientBox()->setFocus();
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(editor->infoText(), baserecipes::dependantsText(expected));

    typeName(s("Neu"));
    editor->ingredientBox()->setFocus();
    EXPECT_EQ(editor->infoText(), QString());
}

// An empty name gets kNoName; names that would leave the recipe folder or are "." or ".." get the
// refusal text from editorrules, and nothing is written anywhere.
TEST_F(EditorDialog, NamesThatCannotBeFileNamesAreRefused) {
    QDir().mkpath(ws.path(s("Grund")));
    open();
    const QStringList before = filesBelow(ws.program());
    typeName(QString());
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    EXPECT_EQ(prompter.lastText(), texts::kNoName);
    for (const char* name : {"../Brot", "a/b", ".", ".."}) {
        typeName(s(name));
        QTest::keyClick(nameEdit(), Qt::Key_Return);
        EXPECT_EQ(prompter.lastText(), editorrules::nameRefusal(s(name))) << name;
        EXPECT_FALSE(editor->saveIsGreen());
    }
    EXPECT_EQ(filesBelow(ws.program()), before);
    EXPECT_TRUE(filesBelow(ws.program() + s("KW-Rezepte")).isEmpty());
}

// A file that is no recipe reports kLoadFailed; a recipe naming a missing base reports
// kBaseLoadFailed and shows its difference line as stored.
TEST_F(EditorDialog, LoadFailuresAreReported) {
    ws.put(s("Grund/Kaputt.mlr"), "kein Rezept\r\n");
    Mlr orphan;
    orphan.base = s("Fehlt");
    orphan.ingredients = {s("Mehl#-100")};
    ws.put(s("Waise.mlr"), orphan.bytes());
    open();
    pick(s("Kaputt"));
    EXPECT_EQ(editor->infoText(), texts::kLoadFailed);
    EXPECT_TRUE(editor->saveIsGreen());
    pick(s("Waise"));
    EXPECT_EQ(editor->infoText(), texts::kBaseLoadFailed);
    EXPECT_EQ(editor->ingredientBox()->toPlainText(), s("Mehl#-100\n"));
    // Saving it again needs the base recipe it names.
    EXPECT_EQ(editor->baseBox()->currentText(), s("Fehlt"));
    const QStringList before = filesBelow(ws.program());
    // Saving the orphan is refused with kBaseNotFound, and no file changes.
    click(RezeptEingabe::kSave);
    EXPECT_EQ(editor->infoText(), texts::kBaseNotFound);
    EXPECT_FALSE(editor->saveIsGreen());
    EXPECT_EQ(filesBelow(ws.program()), before);
    EXPECT_EQ(ws.read(s("Waise.mlr")), orphan.bytes());
}

// Without an opener, Share only shows kNoSharing. With one, a saved recipe passes the picture path
// beside its file, and an unsaved name passes an empty path.
TEST_F(EditorDialog, SharingGetsTheEditorAndThePictureOfASavedRecipe) {
    ws.put(s("Grund/Brot.mlr"), Mlr().bytes());
    open();
    click(RezeptEingabe::kShare);
    EXPECT_EQ(prompter.lastText(), texts::kNoSharing);

    QStringList pictures;
    editor->setShareOpener([&](RezeptEingabe& shared, const QString& picture) {
        EXPECT_EQ(&shared, editor.get());
        pictures.append(picture);
        return 1;
    });
    typeName(s("Brot"));
    prompter.dialog(std::nullopt);
    click(RezeptEingabe::kShare);
    typeName(s("Neu"));
    prompter.dialog(std::nullopt);
    click(RezeptEingabe::kShare);
    EXPECT_EQ(pictures, QStringList({ws.path(s("Grund/Brot.jpg")), QString()}));
}

TEST_F(EditorDialog, VerlassenEndsWithOkAndEscapeWithCancel) {
    auto opener = RezeptEingabe::opener();
    for (bool leave : {true, false}) {
        prompter.dialog(std::nullopt);
        // The single shot runs only once the modal dialog's own event loop is up, and from there
        // it ends the dialog: the Leave button gives true, Escape gives false.
        QTimer::singleShot(0, [leave] {
            auto* dialog = qobject_cast<RezeptEingabe*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (leave)
                QTest::mouseClick(dialog->button(RezeptEingabe::kLeave), Qt::LeftButton);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(opener(nullptr, QFont(), ws.program(), s("Backstube"), s("Bernd")), leave);
    }
}
