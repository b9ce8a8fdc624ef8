/*
 * Drives the users module's dialogs through real Qt input events and checks what they return and
 * what they leave in the program folder. These are the password prompt, the new-user and
 * new-workspace dialogs, the settings dialog and the first-start guide. A ModalDriver handler
 * answers each modal dialog; handlers for one type run in the order they are registered, before
 * exec or the click that opens the dialog. A ScriptedPrompter serves queued folders and answers to
 * message boxes and choosers, and records their texts for the assertions. Each test uses fresh
 * temporary folders, and FullDisk cases fill a disk only around the click under test.
 */
#include "platform/DesktopEntry.h"
#include "platform/Paths.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "support/FullDisk.h"
#include "support/ScopedEnv.h"
#include "support/ScreenCheck.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "users/Einstellung.h"
#include "users/ModalDriver.h"
#include "users/PasswordFile.h"
#include "users/Preferences.h"
#include "users/UsersTestSupport.h"
#include "users/addpass.h"
#include "users/ersterstart.h"
#include "users/neuegruppeanlegen.h"
#include "users/password.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace users;

namespace {
// Every literal with umlauts or other non-ASCII text goes through this explicit UTF-8 conversion.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Looks the control up by object name among all descendants. A missing name is a non-fatal failure
// labelled with that name, and null is returned. The default type lets visibility checks take any
// widget.
template <typename T = QWidget> T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A real left click in the button's middle. When the click opens a modal dialog it only returns
// after the matching ModalDriver handler has closed that dialog, so the next line sees the result.
void click(QWidget* parent, const char* name) {
    QTest::mouseClick(child<QPushButton>(parent, name), Qt::LeftButton);
}

// Key by key, also for characters without a key of their own.
void typeInto(QWidget* widget, const QString& text) {
    // Unlike setText, each character passes through the edit's own key handling as typed input.
    // Qt::Key_unknown with the character as text lets "ö" or "#" be entered the same way as plain
    // letters.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Focus is set first, as a user would click into the field, so the dialog's focus widget is the
// edit being typed into.
void type(QWidget* parent, const char* name, const QString& text) {
    auto* edit = child<QLineEdit>(parent, name);
    edit->setFocus();
    typeInto(edit, text);
}

// Reads the prefs file freshly from disk on each call, so it shows what was saved, not what a
// dialog holds. The "<fehlt>" preset stays only if getValue does not overwrite it. That lets an
// expected empty string, as for the server port, tell a written empty entry from a missing one.
QString prefsValue(const SettingKey& key) {
    SSaveIni store(prefs::kFileName);
    store.load();
    QString value = s("<fehlt>");
    store.getValue(key.section, key.key, value);
    return value;
}
} // namespace

// Covers the four ways to close the prompt. Return and the "settings" button give 1000 and 129 and
// keep the typed text; the cancel button and Escape give 0 and an empty text. Also checks that
// setControlFont reaches the buttons and that setCaption replaces the default title.
TEST(PasswordDialog, ButtonsKeysCaptionAndFont) {
    struct Case {
        const char* action;
        int result;
        const char* text;
    };
    // A fresh dialog per case keeps typed text from leaking into the next case. For example,
    // "settings" clicks the button of that name, so exec must return 129 and typedPassword
    // "geheim".
    for (const Case& c : {Case{"enter", 1000, "geheim"}, Case{"settings", 129, "geheim"},
                          Case{"cancel", 0, ""}, Case{"escape", 0, ""}}) {
        password dialog;
        QFont font(s("Arial"), 23);
        dialog.setControlFont(font);
        EXPECT_EQ(dialog.windowTitle(), s("Passwort eingabe"));
        EXPECT_EQ(child<QPushButton>(&dialog, "recipes")->font().pointSize(), 23);
        ModalDriver driver;
        // Runs once the dialog is up. The field must already hold the focus and mask its echo
        // before anything is typed.
        driver.on<password>([&](password* d) {
            auto* edit = child<QLineEdit>(d, "password");
            EXPECT_EQ(d->focusWidget(), edit);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            typeInto(edit, s("geheim"));
            const QString action = QString::fromLatin1(c.action);
            // "enter" and "escape" are keys sent to the field; every other action is a button's
            // object name, so click takes c.action as it stands.
            if (action == u"enter")
                QTest::keyClick(edit, Qt::Key_Return);
            else if (action == u"escape")
                QTest::keyClick(edit, Qt::Key_Escape);
            else
                click(d, c.action);
        });
        // exec blocks until the handler closes the dialog. The streamed action names the failing
        // case.
        EXPECT_EQ(dialog.exec(), c.result) << c.action;
        EXPECT_EQ(dialog.typedPassword(), s(c.text)) << c.action;
    }
    password captioned;
    captioned.setCaption(s("USB Stick"));
    EXPECT_EQ(captioned.windowTitle(), s("USB Stick"));
}

// One user, Anna with password "Brötchen", in a temporary program folder that is also the working
// folder. loginWith answers the password dialog that login() opens itself.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserList list;
        addUser(list, s("Anna"), s("Brötchen"), dir.path());
    }
    LoginResult loginWith(const QString& typed, const char* buttonName) {
        // One dialog entry is queued per call, one for the single password dialog login() opens.
        prompter.dialog(std::nullopt);
        ModalDriver driver;
        driver.on<password>([&](password* d) {
            type(d, "password", typed);
            click(d, buttonName);
        });
        // login gets no parent, a default font and the temp folder. Its result pairs the clicked
        // button with the user found for the typed password.
        return login(nullptr, QFont(), dir.path());
    }
    TempDir dir;
    WorkingFolder here{dir.path()};
    ScriptedPrompter prompter;
};

// The choice follows the button even when the password matches nobody: a wrong password with
// "recipes" still gives Recipes, with an empty name. Cancel drops the name even for a right
// password, and no case shows a message.
TEST_F(LoginTest, ChoiceAndUserFromTheTypedPassword) {
    LoginResult result = loginWith(s("Brötchen"), "settings");
    EXPECT_EQ(result.choice, LoginChoice::Settings);
    EXPECT_EQ(result.userName, s("Anna"));
    result = loginWith(s("Brötchen"), "recipes");
    EXPECT_EQ(result.choice, LoginChoice::Recipes);
    EXPECT_EQ(result.userName, s("Anna"));
    result = loginWith(s("falsch"), "recipes");
    EXPECT_EQ(result.choice, LoginChoice::Recipes);
    EXPECT_EQ(result.userName, QString());
    result = loginWith(s("Brötchen"), "cancel");
    EXPECT_EQ(result.choice, LoginChoice::Cancelled);
    EXPECT_EQ(result.userName, QString());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// addpass is frameless, and OK leaves the typed name and password readable after exec.
// neuegruppeanlegen keeps its typed name even when cancel makes exec return Rejected.
TEST(SmallDialogs, NewUserAndNewWorkspaceReturnWhatWasTyped) {
    addpass user;
    EXPECT_TRUE(user.windowFlags().testFlag(Qt::FramelessWindowHint));
    ModalDriver driver;
    // Both handlers are registered before either exec; each is picked by the type of dialog that
    // opens.
    driver.on<addpass>([](addpass* d) {
        type(d, "name", s("Jürgen"));
        type(d, "password", s("Mehl#1"));
        click(d, "ok");
    });
    driver.on<neuegruppeanlegen>([](neuegruppeanlegen* d) {
        EXPECT_EQ(d->windowTitle(), s("Arbeitsbereich"));
        type(d, "name", s("Konditorei"));
        click(d, "cancel");
    });
    EXPECT_EQ(user.exec(), QDialog::Accepted);
    EXPECT_EQ(user.userName(), s("Jürgen"));
    EXPECT_EQ(user.passwordText(), s("Mehl#1"));
    neuegruppeanlegen workspace;
    EXPECT_EQ(workspace.exec(), QDialog::Rejected);
    EXPECT_EQ(workspace.workspaceName(), s("Konditorei"));
}

// Two workspaces: Bäckerei with backup "/media/stick" and Konditorei with none. Two users whose
// names share a prefix, Anna and Annabelle. The fields give the program folder, the current
// workspace, a font size and a port.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeWorkspaceFile(dir.path(),
                           {{s("Bäckerei"), {}, s("/media/stick")}, {s("Konditorei"), {}, QString()}});
        UserList list;
        addUser(list, s("Anna"), s("brot"), dir.path());
        addUser(list, s("Annabelle"), s("kuchen"), dir.path());
        fields.programFolder = dir.path();
        fields.workspace = s("Bäckerei");
        fields.fontSize = s("2");
        fields.port = s("80");
    }
    // show() instead of exec keeps the test in control, so it clicks and reads controls directly.
    // isVisible on the port controls is only meaningful while the window itself is shown.
    std::unique_ptr<Einstellung> open() {
        auto dialog = std::make_unique<Einstellung>(fields);
        dialog->show();
        return dialog;
    }
    QComboBox* workspaces(QWidget* d) { return child<QComboBox>(d, "workspaces"); }
    QComboBox* users(QWidget* d) { return child<QComboBox>(d, "users"); }
    QString backupEdit(QWidget* d) { return child<QLineEdit>(d, "backupFolder")->text(); }

    TempDir dir;
    WorkingFolder here{dir.path()};
    ScriptedPrompter prompter;
    SettingsFields fields;
};

TEST_F(SettingsTest, OpeningFillsControlsFromFilesAndFields) {
    auto d = open();
    EXPECT_EQ(d->windowTitle(), s("Einstellungen"));
    EXPECT_EQ(workspaces(d.get())->count(), 2);
    EXPECT_EQ(workspaces(d.get())->currentText(), s("Bäckerei"));
    EXPECT_EQ(backupEdit(d.get()), s("/media/stick"));
    EXPECT_EQ(users(d.get())->count(), 2);
    // No user is preselected, since fields.user is empty in this fixture.
    EXPECT_EQ(users(d.get())->currentIndex(), -1);
    EXPECT_EQ(child<QLineEdit>(d.get(), "fontSize")->text(), s("2"));
    // The port controls stay hidden until the temperature log box is checked.
    EXPECT_FALSE(child(d.get(), "serverPort")->isVisible());
    EXPECT_FALSE(child(d.get(), "serverPortLabel")->isVisible());
    const QSize size = d->size();
    const QSize hint = d->sizeHint();
    // Clicks at (4, 4), on the indicator at the left edge. The box's middle may lie right of its
    // text, where a click need not toggle it.
    QTest::mouseClick(child<QCheckBox>(d.get(), "temperatureLog"), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(child(d.get(), "serverPort")->isVisible());
    EXPECT_TRUE(child(d.get(), "serverPortLabel")->isVisible());
    // Lets queued layout requests run before the size hint is compared, so a hint that grows
    // lazily would show.
    QCoreApplication::processEvents();
    EXPECT_EQ(d->sizeHint(), hint); // the port controls kept their room while hidden
    EXPECT_EQ(d->size(), size);

    // Switching workspaces reloads the backup edit from that workspace's entry: empty for
    // Konditorei, "/media/stick" again for Bäckerei.
    workspaces(d.get())->setCurrentIndex(1);
    EXPECT_EQ(backupEdit(d.get()), QString());
    workspaces(d.get())->setCurrentIndex(0);
    EXPECT_EQ(backupEdit(d.get()), s("/media/stick"));
}

// The prefs file is seeded with a key the dialog does not own and with the service password. OK
// must keep both while it writes its own keys.
TEST_F(SettingsTest, OkWritesPrefsWorkspacesAndPasswordCopyKeepingOtherKeys) {
    TempDir backup;
    SSaveIni before(prefs::kFileName);
    before.setValue(s("Server Gerät"), s("Ofen.txtLetzter"), s("210"), false);
    before.setValue(prefs::kServicePassword.section, prefs::kServicePassword.key, s("$argon2id$v"), true);
    auto d = open();
    workspaces(d.get())->setCurrentIndex(1);
    // Queues the folder the next folder chooser returns.
    prompter.folder(backup.path());
    click(d.get(), "chooseBackupFolder");
    child<QLineEdit>(d.get(), "fontSize")->setText(s("4"));
    child<QCheckBox>(d.get(), "largeStart")->setChecked(true);
    // An empty port is saved as an empty value, see the kServerPort check below.
    child<QLineEdit>(d.get(), "serverPort")->setText(s(""));
    child<QLineEdit>(d.get(), "versionsPerRecipe")->setText(s("50"));
    click(d.get(), "ok");
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());

    EXPECT_EQ(prefsValue(prefs::kCurrentWorkspace), s("Konditorei"));
    EXPECT_EQ(prefsValue(prefs::kFontSize), s("4"));
    // "largeStart" is stored under the full-screen key as "1". The autostart and server-start
    // keys, untouched here, are stored as "0".
    EXPECT_EQ(prefsValue(prefs::kFullScreen), s("1"));
    EXPECT_EQ(prefsValue(prefs::kAutoStart), s("0"));
    EXPECT_EQ(prefsValue(prefs::kServerStart), s("0"));
    EXPECT_EQ(prefsValue(prefs::kServerPort), QString());
    EXPECT_EQ(prefsValue(prefs::kVersionsPerRecipe), s("50"));
    EXPECT_EQ(prefsValue(prefs::kServicePassword), s("$argon2id$v"));
    EXPECT_EQ(prefsValue({s("Server Gerät"), s("Ofen.txtLetzter")}), s("210"));
    // The backup folder belongs to Konditorei, the workspace selected when it was chosen.
    EXPECT_EQ(backupFolderOf(dir.path(), s("Konditorei")), backup.path());
    // The password file goes byte for byte into the chosen backup folder, and no message appears.
    EXPECT_EQ(backup.read(s("KWMLPW.dll")), dir.read(s("KWMLPW.dll")));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// The stick is filled only after the chooser returned it, so choosing still works. The prefs still
// save to the program folder, and only the password copy fails, with one message that ends in the
// disk's reason after "\r\n".
TEST_F(SettingsTest, AFullBackupStickGetsNoPasswordCopyAndSaysSo) {
    FullDisk stick;
    auto d = open();
    workspaces(d.get())->setCurrentIndex(1);
    prompter.folder(stick.path());
    click(d.get(), "chooseBackupFolder");
    stick.fill();
    click(d.get(), "ok");
    stick.empty();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(prefsValue(prefs::kCurrentWorkspace), s("Konditorei"));
    EXPECT_FALSE(QFile::exists(stick.file(s("KWMLPW.dll"))));
    EXPECT_EQ(prompter.texts(),
              QStringList{s("Die Passwortdatei konnte nicht in den Backup Ordner geschrieben werden.\r\n") +
                          stick.reason()});
}

// Here the program folder itself is full. OK reports the failed save, writes no Prefs.ini and
// keeps the dialog open. Once the disk is emptied, a second OK saves the font size typed before.
TEST(SettingsOnAFullDisk, OkKeepsTheDialogOpenAndSaysWhy) {
    FullDisk disk;
    users::writeWorkspaceFile(disk.path(), {{s("Bäckerei"), {}, QString()}});
    UserList list;
    ScriptedPrompter prompter;
    addUser(list, s("Anna"), s("brot"), disk.path());
    WorkingFolder here{disk.path()};
    SettingsFields fields;
    fields.programFolder = disk.path();
    fields.workspace = s("Bäckerei");
    fields.fontSize = s("2");
    Einstellung d(fields);
    d.show();
    child<QLineEdit>(&d, "fontSize")->setText(s("4"));
    disk.fill();
    click(&d, "ok");
    disk.empty();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(QFile::exists(disk.file(s("Prefs.ini"))));
    EXPECT_EQ(prompter.texts(),
              QStringList{s("Die Einstellungen konnten nicht gespeichert werden.\r\n") + disk.reason()});
    click(&d, "ok");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(prefsValue(prefs::kFontSize), s("4"));
}

// OK checks first for a selected workspace, then for at least one user. The password file is
// removed before opening, so the user list is empty. Neither failed OK writes Prefs.ini.
TEST_F(SettingsTest, OkNeedsASelectedWorkspaceAndAUser) {
    fields.workspace.clear();
    QFile::remove(dir.file(s("KWMLPW.dll")));
    auto d = open();
    click(d.get(), "ok");
    EXPECT_EQ(prompter.lastText(), s("aktuellen Arbeitsbereich auswählen"));
    EXPECT_TRUE(d->isVisible());
    workspaces(d.get())->setCurrentIndex(0);
    EXPECT_EQ(users(d.get())->count(), 0);
    click(d.get(), "ok");
    EXPECT_EQ(prompter.lastText(), s("Bitte lege für mindestens eine Person\rein Passwort fest"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(dir.exists(s("Prefs.ini")));
}

// removeUser acts on the selected entry only. With nothing selected the click changes nothing and
// shows no message. The password file is rewritten at once: "brot" finds nobody, while "kuchen"
// still finds Annabelle.
TEST_F(SettingsTest, RemovingAUserSelectsNoOtherAndRewritesTheFile) {
    auto d = open();
    users(d.get())->setCurrentIndex(0);
    click(d.get(), "removeUser");
    EXPECT_EQ(users(d.get())->count(), 1);
    EXPECT_EQ(users(d.get())->currentIndex(), -1); // "Annabelle" begins with "Anna", yet stays unselected
    click(d.get(), "removeUser");
    EXPECT_EQ(users(d.get())->count(), 1);
    EXPECT_EQ(lookUpUser(dir.path(), s("brot")), QString());
    EXPECT_EQ(lookUpUser(dir.path(), s("kuchen")), s("Annabelle"));
    EXPECT_TRUE(prompter.texts().isEmpty());
    // Nobody could log in without the last user.
    users(d.get())->setCurrentIndex(0);
    // Removing the last remaining user is refused with a message, and the file still holds
    // Annabelle.
    click(d.get(), "removeUser");
    EXPECT_EQ(users(d.get())->count(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith(s("Der letzte Benutzer kann nicht entfernt werden.")));
    EXPECT_EQ(lookUpUser(dir.path(), s("kuchen")), s("Annabelle"));
}

// Although fields.user names Anna, nothing is preselected, so the first removeUser click does
// nothing. Removing one's own login asks first. No keeps the entry in list and file; Yes removes
// it from both.
TEST_F(SettingsTest, TheLoggedInUserIsNotSelectedAndGoesOnlyAfterAYes) {
    fields.user = s("Anna"); // as the login once handed it in
    fields.loggedInUser = s("Anna");
    auto d = open();
    EXPECT_EQ(users(d.get())->currentIndex(), -1);
    click(d.get(), "removeUser");
    EXPECT_EQ(users(d.get())->count(), 2);
    users(d.get())->setCurrentIndex(0);
    prompter.answer(Prompter::Answer::No);
    click(d.get(), "removeUser");
    EXPECT_EQ(prompter.lastText(),
              s("Du bist als \"Anna\" angemeldet.\rWillst du deinen eigenen Zugang wirklich löschen?"));
    EXPECT_EQ(users(d.get())->count(), 2);
    EXPECT_EQ(lookUpUser(dir.path(), s("brot")), s("Anna"));
    users(d.get())->setCurrentIndex(0);
    prompter.answer(Prompter::Answer::Yes);
    click(d.get(), "removeUser");
    EXPECT_EQ(users(d.get())->count(), 1);
    EXPECT_EQ(lookUpUser(dir.path(), s("brot")), QString());
}

// Adding a user selects the new entry and writes it to the password file at once. Values typed
// into other controls, such as the font size "7", are kept rather than reloaded. A second "Anna"
// is refused with a message, and the count stays 3.
TEST_F(SettingsTest, AddingAUserSelectsItAndKeepsWhatWasTyped) {
    auto d = open();
    child<QLineEdit>(d.get(), "fontSize")->setText(s("7"));
    prompter.dialog(std::nullopt);
    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<addpass>([](addpass* a) {
        type(a, "name", s("Carl"));
        type(a, "password", s("Sauerteig"));
        click(a, "ok");
    });
    driver.on<addpass>([](addpass* a) {
        type(a, "name", s("Anna"));
        type(a, "password", s("neu"));
        click(a, "ok");
    });
    click(d.get(), "addUser");
    EXPECT_EQ(users(d.get())->currentText(), s("Carl"));
    EXPECT_EQ(child<QLineEdit>(d.get(), "fontSize")->text(), s("7"));
    EXPECT_EQ(lookUpUser(dir.path(), s("Sauerteig")), s("Carl"));
    click(d.get(), "addUser");
    EXPECT_EQ(prompter.lastText(), s("Dieser Benutzer hat schon einen Account"));
    EXPECT_EQ(users(d.get())->count(), 3);
}

// A new workspace gets KW-Rezepte/<name>/Grund in the program folder and KW-Rezepte/<name>/DEL in
// the backup folder. Here the backup folder already holds KW-Rezepte. It also takes over the
// backup path typed for the workspace that was current. A duplicate name is refused. Cancel leaves
// gruppe.ini as it was and writes no prefs, but the created folders remain.
TEST_F(SettingsTest, NewWorkspaceIsSelectedInheritsBackupAndSurvivesCancelOnlyAsFolders) {
    TempDir backup;
    QDir().mkdir(backup.file(s("KW-Rezepte")));
    fields.workspace = s("Konditorei");
    auto d = open();
    child<QLineEdit>(d.get(), "backupFolder")->setText(backup.path());
    prompter.dialog(std::nullopt);
    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<neuegruppeanlegen>([](neuegruppeanlegen* n) {
        type(n, "name", s("Bäck"));
        click(n, "ok");
    });
    driver.on<neuegruppeanlegen>([](neuegruppeanlegen* n) {
        type(n, "name", s("Bäckerei"));
        click(n, "ok");
    });
    click(d.get(), "addWorkspace");
    EXPECT_EQ(workspaces(d.get())->currentText(), s("Bäck"));
    EXPECT_TRUE(QFileInfo(dir.file(s("KW-Rezepte/Bäck/Grund"))).isDir());
    EXPECT_TRUE(QFileInfo(backup.file(s("KW-Rezepte/Bäck/DEL"))).isDir());
    // The new entry is last in the dialog's list and carries the path typed in the backup edit,
    // not Konditorei's stored empty path.
    EXPECT_EQ(d->workspaces().back().backupFolder, backup.path());
    click(d.get(), "addWorkspace");
    EXPECT_EQ(prompter.lastText(), s("Diese Gruppe gibt es schon"));
    EXPECT_EQ(workspaces(d.get())->count(), 3);

    // Choosing "Bäckerei" while "Bäck" follows it must not jump back to the longer name.
    workspaces(d.get())->setCurrentIndex(0);
    workspaces(d.get())->setCurrentIndex(2);
    EXPECT_EQ(workspaces(d.get())->currentText(), s("Bäck"));

    const QByteArray before = dir.read(s("gruppe.ini"));
    click(d.get(), "cancel");
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(dir.read(s("gruppe.ini")), before);
    EXPECT_TRUE(QFileInfo(dir.file(s("KW-Rezepte/Bäck"))).isDir());
    EXPECT_FALSE(dir.exists(s("Prefs.ini")));
}

// removeWorkspace removes the selected Bäckerei and leaves nothing selected. A second click with
// nothing selected changes nothing. After Konditorei is selected, OK writes a workspace file with
// that single entry.
TEST_F(SettingsTest, RemovingAWorkspaceLeavesItsFoldersAndNothingSelected) {
    auto d = open();
    click(d.get(), "removeWorkspace");
    EXPECT_EQ(workspaces(d.get())->count(), 1);
    EXPECT_EQ(workspaces(d.get())->currentIndex(), -1);
    click(d.get(), "removeWorkspace");
    EXPECT_EQ(workspaces(d.get())->count(), 1);
    workspaces(d.get())->setCurrentIndex(0);
    click(d.get(), "ok");
    const auto list = readWorkspaceFile(dir.path());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].workspaceName, s("Konditorei"));
}

// Without a workspace the chooser is not shown; only a message appears. With one, no folder is
// queued, so the chooser returns empty. That cancel leaves both the edit and the stored backup
// path unchanged.
TEST_F(SettingsTest, BackupChooserNeedsAWorkspaceAndCancelKeepsTheFolder) {
    fields.workspace.clear();
    auto d = open();
    click(d.get(), "chooseBackupFolder");
    EXPECT_EQ(prompter.lastText(), s("Arbeitsbereich auswählen"));
    workspaces(d.get())->setCurrentIndex(0);
    click(d.get(), "chooseBackupFolder"); // cancelled
    EXPECT_EQ(prompter.shown().back().kind, s("folder"));
    EXPECT_EQ(prompter.shown().back().text, s("Verzeichniss auswählen"));
    EXPECT_EQ(backupEdit(d.get()), s("/media/stick"));
    EXPECT_EQ(d->workspaces()[0].backupFolder, s("/media/stick"));
}

// startSync refuses while the workspace has no backup path: it shows a message, stays open and
// saves nothing. With a typed path it saves like OK, accepts and flags synchronisation. The stored
// path gains a trailing "/", so "<dir>stick" is stored as "<dir>stick/".
TEST_F(SettingsTest, StartSavesLikeOkAndAsksTheCallerToSynchronise) {
    fields.workspace = s("Konditorei"); // no backup folder yet
    auto d = open();
    click(d.get(), "startSync");
    EXPECT_EQ(prompter.texts(), QStringList{s("Für diesen Arbeitsbereich ist kein Backup Pfad eingetragen")});
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(dir.exists(s("Prefs.ini")));
    child<QLineEdit>(d.get(), "backupFolder")->setText(dir.file(s("stick")));
    click(d.get(), "startSync");
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(d->synchroniseRequested());
    EXPECT_EQ(d->fields().workspace, s("Konditorei"));
    EXPECT_EQ(prefsValue(prefs::kCurrentWorkspace), s("Konditorei"));
    EXPECT_EQ(backupFolderOf(dir.path(), s("Konditorei")), dir.file(s("stick/")));

    // Through openSettings the caller gets the request; the first start offers no synchronisation.
    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<Einstellung>([](Einstellung* e) { click(e, "startSync"); });
    // openSettings runs the dialog modally and reports whether it was confirmed, whether
    // synchronisation was asked for, and the chosen workspace.
    const SettingsOutcome outcome = openSettings(nullptr, fields);
    EXPECT_TRUE(outcome.confirmed && outcome.synchronise);
    EXPECT_EQ(outcome.workspace, s("Konditorei"));
    // With synchroniseOffered false the start button is disabled from opening on.
    fields.synchroniseOffered = false;
    auto first = open();
    EXPECT_FALSE(child<QPushButton>(first.get(), "startSync")->isEnabled());
}

// Each workspace keeps the backup path typed while it was selected. Switching away does not drop
// it, and OK stores both, each with a trailing "/" appended.
TEST_F(SettingsTest, ATypedBackupPathIsKeptOnOkAndWhenSwitching) {
    auto d = open();
    child<QLineEdit>(d.get(), "backupFolder")->setText(s("/media/anders"));
    workspaces(d.get())->setCurrentIndex(1);
    child<QLineEdit>(d.get(), "backupFolder")->setText(s("/media/konditorei"));
    click(d.get(), "ok");
    EXPECT_EQ(backupFolderOf(dir.path(), s("Bäckerei")), s("/media/anders/"));
    EXPECT_EQ(backupFolderOf(dir.path(), s("Konditorei")), s("/media/konditorei/"));
}

// A workspace line beyond 1100 characters survives OK untouched at the end of gruppe.ini. The
// appended password line is not copied as written: the copy equals the program folder's file after
// OK and lacks the appended text, yet "geheim" still finds Carl. The copy is readable and writable
// by its owner only.
TEST_F(SettingsTest, OkKeepsWhatAnOverLongLineHidAndTheCopyHoldsOnlyHashesOwnerOnly) {
    TempDir backup;
    const QByteArray longLine = "Gruppe#" + QByteArray(1100, 'n') + "\r\nBackuppfad#\r\n";
    dir.write(s("gruppe.ini"), dir.read(s("gruppe.ini")) + longLine);
    dir.write(s("KWMLPW.dll"), dir.read(s("KWMLPW.dll")) + "Z2VoZWlt#Carl\r\n");
    auto d = open();
    child<QLineEdit>(d.get(), "backupFolder")->setText(backup.path());
    click(d.get(), "ok");
    EXPECT_TRUE(dir.read(s("gruppe.ini")).endsWith(longLine));
    const QByteArray copy = backup.read(s("KWMLPW.dll"));
    EXPECT_EQ(copy, dir.read(s("KWMLPW.dll")));
    EXPECT_FALSE(copy.contains("Z2VoZWlt"));
    EXPECT_EQ(fileMode(backup.file(s("KWMLPW.dll"))), 0600);
    EXPECT_EQ(lookUpUser(backup.path(), s("geheim")), s("Carl"));
}

// Choosing "/" as the stick folder must not create "/USB.ini". The second click finds no queued
// folder, so its chooser is cancelled, and the last prompt shown is that chooser.
TEST_F(SettingsTest, TheStickIsNeverTheSystemRoot) {
    auto d = open();
    prompter.folder(s("/"));
    click(d.get(), "makeStick");
    click(d.get(), "makeStick"); // cancelled chooser
    EXPECT_FALSE(QFile::exists(s("/USB.ini")));
    EXPECT_EQ(prompter.shown().back().text, s("Verzeichniss auswählen"));
}

// Checking the box writes the autostart entry at once, not on OK, and unchecking deletes it. The
// entry starts the running executable, quoted, in the program folder. Cancel at the end shows that
// nothing waits for OK.
TEST_F(SettingsTest, AutostartBoxWritesAndDeletesTheEntryAtOnce) {
    TempDir config;
    // Points XDG_CONFIG_HOME at a temporary folder for this test, so the entry lands in
    // config/autostart.
    ScopedEnv configHome("XDG_CONFIG_HOME", config.path());
    auto d = open();
    auto* box = child<QCheckBox>(d.get(), "autoStart");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    // The running program starts, in the program folder.
    const QByteArray entry = config.read(s("autostart/Mehlora.desktop"));
    EXPECT_TRUE(
        entry.contains(("Exec=" + desktopentry::quoteArgument(paths::executableFile()) + "\n").toUtf8()))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(("Path=" + dir.path() + "\n").toUtf8())) << entry.toStdString();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(config.exists(s("autostart/Mehlora.desktop")));
    click(d.get(), "cancel");
}

// Lines in the guidance text are separated by "\r", and the text ends in two of them.
TEST(FirstStart, GuidanceTextIsExact) {
    EXPECT_EQ(
        ersterstart::guidanceText(),
        s("Du scheinst Mehlora das erste Mal zu starten.\rZum Anfang muss du mir sagen wer du bist und ein "
          "Passwort für dich Festlegen\rSpäter wirst du dich nur noch mit deinen Passwort anmelden.\rIch "
          "erkenne daran wer du bist.\rOb du Rechte hast etwas zu verändern \rund hinterlege deinen Namen "
          "wenn du etwas änderst.\rDrücke dazu auf das + hinter Passwort\r\r\rDann wähle noch einen "
          "Arbeitsbereich aus\rArbeitsbereich ist so etwas wie \"Bäckerei\" oder \"Konditorei\"\r\rDrücke "
          "dazu auf das + hinter Arbeitsbereich\r\r"));
}

// A fresh folder has no preferences, so loadPreferences calls the callback, which runs the first
// start, exactly once. The first settings dialog is cancelled and comes back at once. In the
// second, OK fails once with the only message, then a user and a workspace are added and OK
// succeeds. Afterwards read holds Bäckerei and port 0, the workspace folders exist and Anna logs
// in.
TEST(FirstStart, FreshProgramFolderLeadsToAWorkspaceAndAUser) {
    TempDir dir;
    WorkingFolder here(dir.path());
    ScriptedPrompter prompter;
    // Five dialog entries are queued for the dialogs the first start opens itself.
    for (int i = 0; i < 5; ++i)
        prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<Einstellung>([](Einstellung* e) {
        // The settings dialog's parent is the guide, placed at (190, 100).
        auto* guide = qobject_cast<ersterstart*>(e->parentWidget());
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->pos(), QPoint(190, 100));
        EXPECT_EQ(guide->windowTitle(), s("kleine Hilfe"));
        // No font size is preset, while versions per recipe shows 200, the value in force.
        EXPECT_EQ(child<QLineEdit>(e, "fontSize")->text(), QString());
        EXPECT_EQ(child<QLineEdit>(e, "versionsPerRecipe")->text(), s("200")); // what is in force
        click(e, "cancel");                                                    // opened again at once
    });
    driver.on<Einstellung>([](Einstellung* e) {
        click(e, "ok"); // nothing set up yet: stays open
        click(e, "addUser");
        click(e, "addWorkspace");
        click(e, "ok");
    });
    driver.on<addpass>([](addpass* a) {
        type(a, "name", s("Anna"));
        type(a, "password", s("Brötchen"));
        click(a, "ok");
    });
    driver.on<neuegruppeanlegen>([](neuegruppeanlegen* n) {
        type(n, "name", s("Bäckerei"));
        click(n, "ok");
    });

    SSaveIni store(prefs::kFileName);
    Preferences read;
    int guides = 0;
    EXPECT_FALSE(loadPreferences(store, dir.path(), read, [&] {
        ++guides;
        return runFirstStart(QFont(), dir.path(), 0);
    }));
    EXPECT_EQ(guides, 1);
    EXPECT_EQ(prompter.texts(), QStringList{s("aktuellen Arbeitsbereich auswählen")});
    EXPECT_EQ(read.workspace, s("Bäckerei"));
    EXPECT_EQ(read.serverPort, 0);
    EXPECT_TRUE(QFileInfo(dir.file(s("KW-Rezepte/Bäckerei/Grund"))).isDir());
    EXPECT_EQ(lookUpUser(dir.path(), s("Brötchen")), s("Anna"));
    // Searches the raw bytes of each file, so the typed password must not appear in plain text in
    // the password, workspace or prefs file.
    for (const char* file : {"KWMLPW.dll", "gruppe.ini", "Prefs.ini"})
        EXPECT_FALSE(dir.read(s(file)).contains("Br\xc3\xb6tchen")) << file;
}

using screencheck::expectOnScreen;

// Run also on screens of 1024 x 768 and 1920 x 1080 (see CMakeLists.txt); the offscreen default is
// 800 x 600.
TEST(DialogsOnScreen, EveryVisibleControlLiesInsideTheAvailableArea) {
    // When MEHLORA_EXPECT_SCREEN is set, e.g. to "1024x768", the primary screen must match it. A
    // run meant for a larger screen then fails instead of quietly measuring on the default.
    const QByteArray expected = qgetenv("MEHLORA_EXPECT_SCREEN");
    if (!expected.isEmpty()) {
        const QSize size = QGuiApplication::primaryScreen()->geometry().size();
        ASSERT_EQ(QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()), expected);
    }
    TempDir dir;
    WorkingFolder here(dir.path());
    ScriptedPrompter prompter;
    // A long workspace name and a deep backup path widen the settings dialog's combo box and edit
    // as far as realistic input would.
    writeWorkspaceFile(dir.path(), {{s("Bäckerei mit einem recht langen Namen für die Backstube"),
                                     {},
                                     s("/media/stick/ein/recht/tiefer/Ordner/für/die/Sicherung")}});
    // The main window's font in its large mode.
    QFont large(s("Arial"));
    // 40 pixels regardless of screen resolution, unlike a point size.
    large.setPixelSize(40);

    password login;
    login.setControlFont(large);
    expectOnScreen(&login, "password");
    addpass user;
    expectOnScreen(&user, "addpass");
    neuegruppeanlegen workspace;
    expectOnScreen(&workspace, "neuegruppeanlegen");
    ersterstart guide(dir.path());
    guide.setControlFont(large);
    // 24 * 3600 * 1000 = 86 400 000 ms, one day, which still fits in an int.
    guide.setSettingsDelay(24 * 3600 * 1000);
    expectOnScreen(&guide, "ersterstart");
    SettingsFields fields;
    fields.programFolder = dir.path();
    fields.workspace = s("Bäckerei mit einem recht langen Namen für die Backstube");
    // Set so the port controls are shown and measured too.
    fields.temperatureLog = true;
    Einstellung settings(fields);
    expectOnScreen(&settings, "Einstellung");
}
