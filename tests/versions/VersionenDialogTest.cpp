/*
 * Checks the version-history dialog against one recipe file. The fixture saves the file four times
 * through versions::replaceKeeping under a fixed clock and keeps each saved state's bytes. The
 * dialog lists these states newest first, with date, user and a summary of what changed. Two combo
 * boxes, which follow the list's rows, pick the older and newer state for a side-by-side
 * comparison table. Restoring asks through the scripted prompter. On Yes it writes the chosen
 * state back with a new save line for the dialog's user, and the state it replaces stays as one
 * more version.
 */
#include "VersionTestSupport.h"

#include "controls/SButton.h"
#include "editor/RezeptEingabe.h"
#include "support/ScreenCheck.h"
#include "support/ScriptedPrompter.h"
#include "versions/Versionen.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace versiontest;

namespace {
// The Roggenmischbrot saved four times: by Anna on Monday and Tuesday, by Bernd on Wednesday and
// Thursday.
class VersionenDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The saves and the restore stamp read this fixed clock. TearDown uninstalls it again, so
        // the pointer never outlives the fixture that owns the clock.
        Clock::install(&clock);
        const std::pair<const char*, QString> saves[] = {
            {"Anna", s("Roggenmehl#700\nWasser#600\nZucker#10")},
            {"Anna", s("Roggenmehl#700\nWasser#600\nZucker#10\nSalz#18")},
            {"Bernd", s("Roggenmehl#700\nWasser#620\nSalz#18")},
            {"Bernd", s("Roggenmehl#700\nWasser#620\nSalz#18")},
        };
        // Starting at day 7 and counting up puts the four saves on 7 to 10 December 2026 at 05:30,
        // which the tests read as Monday to Thursday.
        int day = 7;
        for (const auto& [user, ingredients] : saves) {
            auto t = texts(ingredients, QString(), s(user));
            // states[i] holds the bytes of save i, so states[3] is the current file and states[0]
            // is Monday's state.
            states.push_back(recipefile::recipeBytes(t, at(day++, 5, 30)));
            // The folder must exist before the first replaceKeeping. Repeating mkpath on later
            // passes does nothing.
            QDir().mkpath(dir.file(s("KW-Rezepte/Backstube/Grund")));
            ASSERT_TRUE(versions::replaceKeeping(path(), states.back()));
        }
    }
    void TearDown() override { Clock::install(nullptr); }
    QString path() const { return dir.file(s("KW-Rezepte/Backstube/Grund/Roggenmischbrot.mlr")); }
    QByteArray current() const { return dir.read(s("KW-Rezepte/Backstube/Grund/Roggenmischbrot.mlr")); }

    TempDir dir;
    // Set to 11 December at 09:00, after every save, so a restore's save line is stamped later
    // than any version.
    FixedClock clock{at(11, 9)};
    ScriptedPrompter prompter;
    std::vector<QByteArray> states;
};
} // namespace

// The third and fourth saves are identical, so Thursday shows kNoChange. Wednesday against Tuesday
// raises Wasser 600 to 620 and drops Zucker. Tuesday adds Salz, and Monday is the first state.
TEST_F(VersionenDialog, ListsNewestFirstWithWhoAndWhatChanged) {
    Versionen dialog(path(), s("Clara"));
    QTableWidget* list = dialog.list();
    ASSERT_EQ(list->rowCount(), 4);
    const QStringList when{s("Do 10.12.2026 05:30:00 (aktuell)"), s("Mi 09.12.2026 05:30:00"),
                           s("Di 08.12.2026 05:30:00"), s("Mo 07.12.2026 05:30:00")};
    const QStringList who{s("Bernd"), s("Bernd"), s("Anna"), s("Anna")};
    const QStringList what{versions::kNoChange, s("Wasser 600 → 620 g; weg: Zucker"), s("neu: Salz"),
                           versions::kFirstState};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list->item(row, 0)->text(), when[row]);
        EXPECT_EQ(list->item(row, 1)->text(), who[row]);
        EXPECT_EQ(list->item(row, 2)->text(), what[row]);
    }
    // It opens on the current recipe against the newest version.
    EXPECT_EQ(dialog.olderBox()->currentIndex(), 1);
    EXPECT_EQ(dialog.newerBox()->currentIndex(), 0);
    // Choosing Wednesday's row shows Tuesday on the left and Wednesday on the right.
    list->selectRow(1);
    // Selecting row r puts the newer box on r and the older box on r + 1.
    EXPECT_EQ(dialog.olderBox()->currentIndex(), 2);
    EXPECT_EQ(dialog.newerBox()->currentIndex(), 1);
    QTableWidget* rows = dialog.comparison();
    // Each changed row carries a mark beside its colour and says what changed.
    QStringList marked;
    // Column 1 stays empty for unchanged rows and holds ± or a minus sign otherwise. The
    // accessible text of column 2 repeats the change in words, so its meaning does not rest on
    // colour alone.
    for (int r = 0; r < rows->rowCount(); ++r)
        if (!rows->item(r, 1)->text().isEmpty())
            marked << rows->item(r, 0)->text() + u'|' + rows->item(r, 1)->text() + u'|' +
                          rows->item(r, 2)->text() + u'|' +
                          rows->item(r, 2)->data(Qt::AccessibleTextRole).toString();
    EXPECT_EQ(marked, QStringList({s("Wasser#600|±|Wasser#620|geändert: Wasser#600 → Wasser#620"),
                                   s("Zucker#10|\u2212||weg: Zucker#10")}));
    // The row of the removed Zucker line lands at row 4 or 5 depending on how lines interleave, so
    // either may carry the strike-out.
    EXPECT_TRUE(rows->item(4, 0)->font().strikeOut() || rows->item(5, 0)->font().strikeOut());
    // Any two: Monday against today.
    dialog.olderBox()->setCurrentIndex(3);
    dialog.newerBox()->setCurrentIndex(0);
    // The left column's header names the older state's date and its user.
    EXPECT_EQ(rows->horizontalHeaderItem(0)->text(), s("Mo 07.12.2026 05:30:00 – Anna"));
}

// With only two saves the list has two rows. The comparison again opens on the current state
// against the previous one, and only the Mehl line is marked changed.
TEST(VersionenSingle, OneVersionOpensAgainstTheCurrentRecipe) {
    TempDir dir;
    const QString path = dir.file(s("KW-Rezepte/Backstube/Grund/Brot.mlr"));
    QDir().mkpath(paths::folderOf(path));
    ASSERT_TRUE(versions::replaceKeeping(path, recipefile::recipeBytes(texts(s("Mehl#1000")), at(1, 5))));
    ASSERT_TRUE(versions::replaceKeeping(path, recipefile::recipeBytes(texts(s("Mehl#900")), at(2, 5))));
    Versionen dialog(path, s("Clara"));
    ASSERT_EQ(dialog.list()->rowCount(), 2);
    EXPECT_EQ(dialog.olderBox()->currentIndex(), 1);
    EXPECT_EQ(dialog.newerBox()->currentIndex(), 0);
    QStringList changed;
    for (int r = 0; r < dialog.comparison()->rowCount(); ++r)
        if (dialog.comparison()->item(r, 1)->text() == s("±"))
            changed << dialog.comparison()->item(r, 0)->text() + u'|' +
                           dialog.comparison()->item(r, 2)->text();
    EXPECT_EQ(changed, QStringList{s("Mehl#1000|Mehl#900")});
}

// Row 2 is Tuesday's save, states[1]. With No the file stays Thursday's states[3]. With Yes the
// dialog is accepted, and states[1] is written back with Clara's save line at the fixed clock
// time.
TEST_F(VersionenDialog, WiederherstellenAsksNamingDateAndWhoThenPutsTheVersionBack) {
    Versionen dialog(path(), s("Clara"));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.list()->selectRow(0);
    EXPECT_FALSE(dialog.restoreButton()->isEnabled()); // the current one is the recipe already
    dialog.list()->selectRow(2);
    prompter.answer(Prompter::Answer::No);
    QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.lastText(),
              s("Soll die Fassung vom Di 08.12.2026 05:30:00 von Anna wieder das aktuelle "
                "Rezept werden?\r\nDas jetzige Rezept bleibt als Version erhalten."));
    EXPECT_EQ(prompter.shown().back().caption, s("Wiederherstellen"));
    EXPECT_EQ(current(), states[3]);
    prompter.answer(Prompter::Answer::Yes);
    QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(current(), recipefile::withSaveLine(states[1], s("Clara"), clock.now()));
    EXPECT_EQ(versions::listVersions(path()).size(), 5u); // Thursday's state kept before it went
}

// The zero-delay timer runs inside the event loop that the click on the versions button enters.
// There it finds the Versionen dialog as the active modal widget, selects Monday (row 3) and
// restores it. The editor then shows Monday's ingredients, its info text and a green save button.
TEST_F(VersionenDialog, TheEditorsButtonOpensThemAndReloadsTheRecipePutBack) {
    RezeptEingabe editor(dir.path(), s("Backstube"), s("Clara"));
    editor.show();
    editor.nameBox()->setEditText(s("Roggenmischbrot"));
    prompter.dialog(std::nullopt);
    prompter.answer(Prompter::Answer::Yes);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<Versionen*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->list()->selectRow(3);
        dialog->restoreButton()->click();
    });
    QTest::mouseClick(editor.versionsButton(), Qt::LeftButton);
    EXPECT_EQ(current(), recipefile::withSaveLine(states[0], s("Clara"), clock.now()));
    EXPECT_EQ(editor.ingredientBox()->toPlainText(), s("Roggenmehl#700\nWasser#600\nZucker#10\n"));
    EXPECT_EQ(editor.infoText(), s("Version wiederhergestellt"));
    EXPECT_TRUE(editor.saveIsGreen());
}

// Columns 0 and 1 must be at least as wide as the first row's date and user text, so neither is
// cut off.
TEST_F(VersionenDialog, FitsOnScreen) {
    Versionen dialog(path(), s("Clara"));
    screencheck::expectOnScreen(&dialog, "Versionen");
    for (int column = 0; column < 2; ++column)
        EXPECT_GE(dialog.list()->columnWidth(column),
                  dialog.list()->fontMetrics().horizontalAdvance(dialog.list()->item(0, column)->text()));
    RezeptEingabe editor(dir.path(), s("Backstube"), s("Clara"));
    screencheck::expectOnScreen(&editor, "RezeptEingabe");
}
