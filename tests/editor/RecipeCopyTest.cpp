/*
 * Tests RezeptKopie, the dialog that copies a recipe file and any same-named picture into a
 * workspace chosen from gruppe.ini, and copyRecipeFromCommandLine, which shows that dialog at
 * start-up. A file with an empty third line lands in the workspace's Grund folder, and one naming
 * a base there lands in the workspace folder itself. The fixture writes two workspaces under a
 * temporary program folder. choose() clicks a list entry and reports whether the dialog stayed
 * open, and ScriptedPrompter records each message and hands out scripted answers in order.
 */
#include "editor/RecipeCopy.h"
#include "app/Wiring.h"
#include "editor/RezeptKopie.h"
#include "platform/Paths.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Base recipe: its third line, the base name, is empty.
const QByteArray kBase =
    "MLR\r\nAngelegt#Anna#2024.03.07 05:04:09\r\n\r\n#Einwage#\r\n#Rezept#\r\nMehl#1000\r\n"
    "#Toleranz#1\r\n#Notiz#\r\n#Notiz ende#\r\n";
// Derived recipe: its third line names Sauerteig as its base.
const QByteArray kDerived =
    "MLR\r\nAngelegt#Anna#2024.03.07 05:04:09\r\nSauerteig\r\n#Einwage#\r\n#Rezept#\r\n"
    "Mehl#10\r\n#Toleranz#1\r\n#Notiz#\r\n#Notiz ende#\r\n";

class RecipeCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // Konditorei comes first in the file, yet the dialog lists Backstube first, so the list
        // order is not the file order.
        dir.write(QStringLiteral("prog/gruppe.ini"),
                  "Gruppe#Konditorei\r\nBackuppfad#\r\nGruppe#Backstube\r\nBackuppfad#\r\n");
        // The Grund folders exist beforehand.
        for (const char* folder : {"Backstube/Grund", "Konditorei/Grund"})
            QDir().mkpath(dir.file(QStringLiteral("prog/KW-Rezepte/") + s(folder)));
    }
    // The trailing slash matters, because callers append paths to this string directly.
    QString program() const { return dir.file(QStringLiteral("prog/")); }

    // Opens the dialog on the source and clicks the workspace; true when the dialog is still open.
    bool choose(RezeptKopie& dialog, const QString& workspace) {
        // A hidden dialog has no layout for visualItemRect and receives no clicks.
        dialog.show();
        const QList<QListWidgetItem*> items = dialog.workspaces()->findItems(workspace, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1) << workspace.toStdString();
        // A missing entry counts as "still open", after the failed expectation.
        if (items.isEmpty())
            return true;
        // The click goes to the viewport at the item's centre, as a user's click would.
        QTest::mouseClick(dialog.workspaces()->viewport(), Qt::LeftButton, {},
                          dialog.workspaces()->visualItemRect(items.first()).center());
        return dialog.isVisible();
    }

    TempDir dir;
    ScriptedPrompter prompter;
};
} // namespace

TEST(RecipeCopyRules, ListFontGrowsWithTheScreen) {
    // Each screen width maps to its expected pixel size, and larger widths give larger sizes.
    for (const auto& [width, pixels] : {std::pair{1024, 27}, {1280, 31}, {1920, 39}})
        EXPECT_EQ(recipecopy::listFontPixels(width), pixels) << width;
}

// A base recipe goes into "Grund", a derived one into the recipe folder, wherever they came from;
// the picture comes along and the start ends.
TEST_F(RecipeCopy, BaseToGrundDerivedToRecipesWithPicture) {
    const QString base = dir.write(QStringLiteral("Download/Sauerteig.mlr"), kBase);
    dir.write(QStringLiteral("Download/Sauerteig.jpg"), "picture");
    // The derived source sits in a folder named Grund outside the program, yet it must go to the
    // recipe folder, so only the file decides where it goes.
    const QString derived = dir.write(QStringLiteral("Anderswo/Grund/Roggenbrot.mlr"), kDerived);

    RezeptKopie first(base, program());
    QStringList listed;
    for (int i = 0; i < first.workspaces()->count(); ++i)
        listed << first.workspaces()->item(i)->text();
    EXPECT_EQ(listed, QStringList({s("Backstube"), s("Konditorei")}));
    EXPECT_FALSE(choose(first, s("Backstube")));
    // The dialog ends as Rejected even after a successful copy.
    EXPECT_EQ(first.result(), QDialog::Rejected);
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Backstube/Grund/Sauerteig.mlr")), kBase);
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Backstube/Grund/Sauerteig.jpg")),
              QByteArray("picture"));

    RezeptKopie second(derived, program());
    EXPECT_FALSE(choose(second, s("Konditorei")));
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Konditorei/Roggenbrot.mlr")), kDerived);
    // Without a picture beside the source, none is created.
    EXPECT_FALSE(dir.exists(QStringLiteral("prog/KW-Rezepte/Konditorei/Roggenbrot.jpg")));
    // A successful copy shows no message.
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(RecipeCopy, SamePlaceAndReplacingKeepTheDialogOpen) {
    // The source already sits where a copy would go.
    const QString inPlace = dir.write(QStringLiteral("prog/KW-Rezepte/Backstube/Grund/Sauerteig.mlr"), kBase);
    RezeptKopie same(inPlace, program());
    EXPECT_TRUE(choose(same, s("Backstube")));
    EXPECT_EQ(prompter.lastText(), s("du kopierst gerade an die selbe stelle"));

    // No keeps the old file and the dialog; choosing again with Yes replaces it.
    const QString source = dir.write(QStringLiteral("Download/Sauerteig.mlr"), kBase + "neu");
    RezeptKopie replace(source, program());
    // No keeps the old file and leaves the dialog open for another choice.
    prompter.answer(Prompter::Answer::No);
    EXPECT_TRUE(choose(replace, s("Backstube")));
    EXPECT_EQ(prompter.shown().back().caption, s("Überspiele?"));
    EXPECT_EQ(prompter.lastText(),
              s("In Backstube\r\ngibt es schon Rezept mit dem Namen\r\n soll ich es ersetzen"));
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Backstube/Grund/Sauerteig.mlr")), kBase);
    // The same dialog is used again, and Yes now replaces the target with the new bytes.
    prompter.answer(Prompter::Answer::Yes);
    EXPECT_FALSE(choose(replace, s("Backstube")));
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Backstube/Grund/Sauerteig.mlr")), kBase + "neu");
    // Both scripted answers were consumed, one by each replace question.
    EXPECT_TRUE(prompter.scriptUsedUp());
}

TEST_F(RecipeCopy, NoRecipeFileCopiesNothing) {
    // A file failing the recipe check is copied nowhere, shows no message, and the dialog stays
    // open.
    const QString source = dir.write(QStringLiteral("Download/Notizen.mlr"), "Kein Rezept\r\n");
    RezeptKopie dialog(source, program());
    EXPECT_TRUE(choose(dialog, s("Backstube")));
    EXPECT_FALSE(dir.exists(QStringLiteral("prog/KW-Rezepte/Backstube/Grund/Notizen.mlr")));
    EXPECT_FALSE(dir.exists(QStringLiteral("prog/KW-Rezepte/Backstube/Notizen.mlr")));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(RecipeCopy, ReadOnlyTargetIsReported) {
    const QString source = dir.write(QStringLiteral("Download/Brot.mlr"), kDerived);
    // A folder where the file must go: no copy can replace it, not even as root.
    QDir().mkpath(dir.file(QStringLiteral("prog/KW-Rezepte/Backstube/Brot.mlr/x")));
    RezeptKopie dialog(source, program());
    // The target exists, so the replace question comes first, and Yes lets the copy be tried.
    prompter.answer(Prompter::Answer::Yes);
    EXPECT_FALSE(choose(dialog, s("Backstube")));
    EXPECT_EQ(prompter.lastText(), s("Beim kopieren gab es einen Fehler"));
}

// The start with a file argument: Enter goes on into the program, a copy ends it.
TEST_F(RecipeCopy, CommandLineStart) {
    // copyRecipeFromCommandLine returns true only when Return goes on into the program without
    // copying, and false after a copy or a cancel.
    ProgramFolderScope scope(program());
    const QString source = dir.write(QStringLiteral("Download/Brot.mlr"), kDerived);
    // Acts on the dialog once it is shown by the start.
    const auto whenOpen = [](const std::function<void(RezeptKopie&)>& act) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<RezeptKopie*>(widget); dialog && dialog->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    act(*dialog);
                    return;
                }
        });
        poll->start(10);
    };
    // Each start runs the dialog once.
    prompter.dialog(std::nullopt);
    whenOpen([](RezeptKopie& dialog) { QTest::keyClick(dialog.workspaces(), Qt::Key_Return); });
    EXPECT_TRUE(copyRecipeFromCommandLine(source));
    EXPECT_FALSE(dir.exists(QStringLiteral("prog/KW-Rezepte/Backstube/Brot.mlr")));

    prompter.dialog(std::nullopt);
    whenOpen([](RezeptKopie& dialog) {
        // Selecting row 0 (Backstube) counts as a choice and copies the file there.
        dialog.workspaces()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    });
    EXPECT_FALSE(copyRecipeFromCommandLine(source));
    EXPECT_EQ(dir.read(QStringLiteral("prog/KW-Rezepte/Backstube/Brot.mlr")), kDerived);

    prompter.dialog(std::nullopt);
    whenOpen([](RezeptKopie& dialog) { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); });
    // Cancel ends the start as well, without copying.
    EXPECT_FALSE(copyRecipeFromCommandLine(source));
}
