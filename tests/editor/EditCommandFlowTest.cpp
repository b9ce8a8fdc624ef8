// "/EDIT" in the main window: login, the editor on the workspace, and the view afterwards.
#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "controls/CSplashScreenEx.h"
#include "controls/SButton.h"
#include "editor/EditorTestSupport.h"
#include "editor/RezeptEingabe.h"
#include "platform/Clock.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/WiredMainWindow.h"
#include "users/ModalDriver.h"
#include "users/PasswordFile.h"
#include "users/password.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace editortest;

namespace {
// Each character is sent as its own key click carrying that text, so the widget runs its own
// typing handlers, unlike a direct setText.
void typeInto(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

class EditCommandFlow : public ::testing::Test {
protected:
    // The fixture creates a user with a password, and Prefs.ini (with a UTF-8 BOM) selects
    // Backstube as the current workspace. Teig is written as a base with two recipes derived from
    // it. The window starts only after all files are written.
    void SetUp() override {
        // The fixed clock is installed before anything runs, so saved stamps are predictable.
        Clock::install(&clock);
        users::UserList users;
        ASSERT_TRUE(users::addUser(users, s("Anna"), s("Brötchen"), ws.program()));
        ws.dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
        ws.dir.write(s("gruppe.ini"), "Gruppe#Backstube\r\n");
        Mlr teig;
        teig.ingredients = {s("Mehl#1000"), s("Salz#20")};
        ws.put(s("Grund/Teig.mlr"), teig.bytes());
        for (const char* name : {"Kruste.mlr", "Stange.mlr"}) {
            Mlr derived;
            derived.base = s("Teig");
            derived.ingredients = {s("Mehl#-100"), s("Salz#0")};
            ws.put(s(name), derived.bytes());
        }
        window = wiredwindow::start();
        // Scripted entries follow the order in which the dialogs open.
        prompter.dialog(std::nullopt); // the password dialog
        prompter.dialog(std::nullopt); // the editor
        // The password dialog is filled in and confirmed with the recipes button, which opens the
        // editor.
        driver.on<password>([](password* d) {
            typeInto(d->findChild<QLineEdit*>(s("password")), s("Brötchen"));
            QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
        });
    }
    void TearDown() override {
        // The window goes first, so nothing reads the clock after it is uninstalled.
        window.reset();
        Clock::install(nullptr);
    }
    void edit() {
        // Typing /EDIT into the chooser and then moving focus away runs the command. processEvents
        // delivers the focus change, and scriptUsedUp confirms that every scripted dialog and
        // answer was consumed.
        QApplication::setActiveWindow(window.get());
        window->chooser()->lineEdit()->setFocus();
        window->chooser()->setEditText(s("/EDIT"));
        window->amountEdit()->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompter.scriptUsedUp());
    }

    Workspace ws;
    ProgramFolderScope folder{ws.program()};
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(5, 4, 9))};
    std::unique_ptr<CMehloraDlg> window;
    ScriptedPrompter prompter;
    ModalDriver driver;
};

TEST_F(EditCommandFlow, BaseRecipeChangeFollowsInTheDerivedRecipesOfTheMainWindow) {
    // Saving over an existing base recipe asks first, and Yes lets the save go ahead.
    prompter.answer(Prompter::Answer::Yes); // overwrite the base recipe
    driver.on<RezeptEingabe>([](RezeptEingabe* editor) {
        editor->nameBox()->setFocus();
        typeInto(editor->nameBox()->lineEdit(), s("Teig"));
        // Leaving the name box loads Teig before the new ingredients are typed.
        editor->ingredientBox()->setFocus(); // leaving the name box loads Teig
        editor->ingredientBox()->setPlainText(s("Mehl#2000\nSalz#20\n"));
        QTest::mouseClick(editor->button(RezeptEingabe::kSave), Qt::LeftButton);
        QTest::mouseClick(editor->button(RezeptEingabe::kLeave), Qt::LeftButton);
    });
    edit();

    Mlr changed;
    changed.user = s("Anna");
    changed.stamp = s("2024.03.07 05:04:09");
    changed.ingredients = {s("Mehl#2000"), s("Salz#20")};
    // The saved base carries the logged-in user and the fixed clock's stamp.
    EXPECT_EQ(ws.read(s("Grund/Teig.mlr")), changed.bytes());
    for (const char* name : {"Kruste", "Stange"}) {
        const int index = window->chooser()->findText(s(name), Qt::MatchExactly);
        ASSERT_GE(index, 0) << name;
        window->chooser()->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal is raised by hand to make
        // the window load the recipe.
        Q_EMIT window->chooser()->activated(index);
        ASSERT_EQ(window->ingredientLines().size(), 2u) << name;
        // Kruste's stored -100 now resolves against the new 2000, giving 1900, which shows the
        // main window re-reads the base.
        EXPECT_EQ(window->ingredientLines()[0].grams, 1900) << name;
    }
}

// Return in the name box saves Fladen, which has no base, into Grund, and Escape then closes the
// editor. The main window lists the new recipe, and its chooser is left empty.
TEST_F(EditCommandFlow, ARecipeSavedBeforeEscapeIsListedAndTheBoxIsEmpty) {
    driver.on<RezeptEingabe>([](RezeptEingabe* editor) {
        editor->nameBox()->setFocus();
        typeInto(editor->nameBox()->lineEdit(), s("Fladen"));
        QTest::keyClick(editor->nameBox()->lineEdit(), Qt::Key_Return); // saved as a base recipe
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    edit();
    EXPECT_TRUE(ws.exists(s("Grund/Fladen.mlr")));
    EXPECT_GE(window->chooser()->findText(s("Fladen"), Qt::MatchExactly), 0);
    EXPECT_EQ(window->chooser()->currentText(), QString());
}
