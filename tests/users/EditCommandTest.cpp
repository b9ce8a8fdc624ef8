/*
 * Checks runEditCommand, which acts on a login result. The test gives it step functions in
 * EditSteps that only record their calls in order in calls, so each case compares that sequence.
 * The workspace file has Bäckerei with backup "/media/stick" and Laden with none.
 */
#include "users/EditCommand.h"

#include "support/TempDir.h"
#include "users/Workspaces.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace users;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

class EditCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeWorkspaceFile(dir.path(), {{s("Bäckerei"), {}, s("/media/stick")}, {s("Laden"), {}, QString()}});
        // The comma operator records the call, then returns the scripted outcome.
        steps.openSettings = [this] { return calls.append(s("settings")), settingsResult; };
        steps.openEditor = [this](const QString& user) {
            return calls.append(s("editor ") + user), editorResult;
        };
        steps.synchronise = [this](const QString& computer, const QString& backup) {
            calls.append(s("sync ") + computer + s(" ") + backup);
        };
        steps.reinitialise = [this] { calls.append(s("init")); };
    }
    // calls is cleared first, so each result holds only this run's steps.
    QStringList run(LoginChoice choice, const QString& user, const QString& workspace = s("Bäckerei")) {
        calls.clear();
        runEditCommand({choice, user}, dir.path(), workspace, steps);
        return calls;
    }
    TempDir dir;
    EditSteps steps;
    QStringList calls;
    SettingsOutcome settingsResult{true, false, s("Bäckerei")};
    bool editorResult = true;
};

// Without a user name, nothing runs, whatever the choice. Recipes synchronises
// "<dir>KW-Rezepte/Bäckerei" with the stored backup "/media/stick/" after the editor.
TEST_F(EditCommandTest, FollowsTheChoiceOfTheLogin) {
    EXPECT_EQ(run(LoginChoice::Cancelled, s("Anna")), QStringList());
    EXPECT_EQ(run(LoginChoice::Settings, QString()), QStringList());
    EXPECT_EQ(run(LoginChoice::Recipes, QString()), QStringList());
    EXPECT_EQ(run(LoginChoice::Settings, s("Anna")), QStringList({s("settings"), s("init")}));
    EXPECT_EQ(run(LoginChoice::Recipes, s("Anna")),
              QStringList({s("editor Anna"), s("sync ") + dir.path() + s("KW-Rezepte/Bäckerei /media/stick/"),
                           s("init")}));
    // No backup folder: no synchronisation, but the window still reads the workspace again.
    EXPECT_EQ(run(LoginChoice::Recipes, s("Anna"), s("Laden")), QStringList({s("editor Anna"), s("init")}));
    // A declined settings dialog or editor ends the run after that step: no sync, no init.
    settingsResult.confirmed = editorResult = false;
    EXPECT_EQ(run(LoginChoice::Settings, s("Anna")), QStringList({s("settings")}));
    EXPECT_EQ(run(LoginChoice::Recipes, s("Anna")), QStringList({s("editor Anna")}));
}

// Start in settings synchronises the workspace chosen there, Bäckerei, not the Laden passed in;
// that computer path ends in "/". Without confirmation nothing follows.
TEST_F(EditCommandTest, SettingsConfirmedWithStartSynchroniseTheWorkspaceChosenThere) {
    settingsResult = {true, true, s("Bäckerei")};
    EXPECT_EQ(run(LoginChoice::Settings, s("Anna"), s("Laden")),
              QStringList({s("settings"), s("sync ") + dir.path() + s("KW-Rezepte/Bäckerei/ /media/stick/"),
                           s("init")}));
    settingsResult = {false, true, s("Bäckerei")};
    EXPECT_EQ(run(LoginChoice::Settings, s("Anna")), QStringList({s("settings")}));
}
