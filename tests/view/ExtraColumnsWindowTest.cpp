/*
 * Drives the full main window on a temporary copy of the example bakery and checks the /prozent
 * and /kessel commands. These add a baker's-percent column with a TA row and a per-mixer column
 * with a notes line to the ingredient list. The tests also check that these choices are stored in
 * Prefs.ini and come back after a restart. On printing they must appear on A4 but not on the
 * receipt roll. Each test starts from SetUp's copy and window, and TearDown destroys the window
 * before routing printing back to the default.
 */
#include "controls/SStatusPic.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/PrintDevice.h"
#include "settings/PrefsKeys.h"
#include "support/PdfText.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "support/WiredMainWindow.h"

#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The bakery of the examples folder, with "Backstube" as the current workspace.
class ExtraColumns : public ::testing::Test {
protected:
    void SetUp() override {
        // MEHLORA_SOURCE_DIR must point at the source tree. Each file is written under its path
        // relative to examples, so the temporary folder mirrors the examples layout.
        const QString examples = qEnvironmentVariable("MEHLORA_SOURCE_DIR") + QStringLiteral("/examples/");
        QDirIterator files(examples + QStringLiteral("KW-Rezepte/Backstube"), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
            dir.write(file.mid(examples.size()), source.readAll());
        }
        dir.write(s("Prefs.ini"), kPrefs);
        start();
    }
    void TearDown() override {
        // The window goes first, before printing is routed back to the default.
        window.reset();
        PrintDevice::routeDefaultPrinter({});
    }
    // A fresh window reads the same Prefs.ini, so calling this again stands in for a program
    // restart.
    void start() {
        window.reset();
        window = wiredwindow::start();
        wiredwindow::choose(*window, s("Roggenmischbrot"));
    }
    void command(const QString& text) { wiredwindow::command(*window, text); }
    QStringList headers() const {
        QStringList found;
        for (int c = 0; c < list()->columnCount(); ++c)
            found.append(list()->horizontalHeaderItem(c)->text());
        return found;
    }
    QStringList row(int r) const {
        QStringList cells;
        // Cells without an item read as an empty string.
        for (int c = 0; c < list()->columnCount(); ++c)
            cells.append(list()->item(r, c) ? list()->item(r, c)->text() : QString());
        return cells;
    }
    QTableWidget* list() const { return window->ingredientList(); }
    QStringList pieceCounts() const {
        QStringList counts;
        for (int r = 0; r < window->weighingList()->rowCount(); ++r)
            counts.append(window->weighingList()->item(r, 0)->text());
        return counts;
    }

    // This is written as raw bytes, so the first test can check that the file is untouched until a
    // command changes a setting.
    static constexpr const char* kPrefs = "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n";
    // 250 kg in a 120 kg mixer needs three batches of 83.333 kg.
    const QString kBatchLine = s("250.000 kg = 3 Kessel zu je 83.333 kg");
    TempDir dir;
    ProgramFolderScope folder{dir.path()};
    ScriptedPrompter prompter;
    std::unique_ptr<CMehloraDlg> window;
};
} // namespace

// The first /prozent adds the % column and a TA row, which raises the rows from 11 to 12, and
// clears the chooser's text. Sauerteig is a heading without weight, so its cells stay empty.
TEST_F(ExtraColumns, PercentAndMixerBatchesShowAtOnceAndSurviveARestart) {
    // Untouched until asked for.
    EXPECT_EQ(headers(), QStringList({s("Rohstoff"), s("Gewicht")}));
    EXPECT_EQ(list()->rowCount(), 11);
    EXPECT_EQ(dir.read(s("Prefs.ini")), QByteArray(kPrefs));

    command(s("/prozent"));
    EXPECT_EQ(window->chooser()->currentText(), QString());
    EXPECT_EQ(headers(), QStringList({s("Rohstoff"), s("Gewicht"), s("%")}));
    ASSERT_EQ(list()->rowCount(), 12);
    EXPECT_EQ(row(0), QStringList({s("Sauerteig"), QString(), QString()}));
    EXPECT_EQ(row(1), QStringList({s("Roggenmehl Type 1150"), s("0.400 kg"), s("40.0")}));
    EXPECT_EQ(row(7), QStringList({s("Weizenmehl Type 1050"), s("0.400 kg"), s("40.0")}));
    EXPECT_EQ(row(9), QStringList({s("Salz"), s("0.022 kg"), s("2.2")}));
    // (400 + 200 + 400 flour, 400 + 320 water) ÷ 1000 flour
    EXPECT_EQ(row(11), QStringList({s("TA"), QString(), s("172")}));

    // At 250 kg the 0.400 kg of Weizenmehl becomes 55.804 kg, and its share stays 40.0.
    window->amountEdit()->setText(s("250"));
    const QStringList wholeDough = pieceCounts();
    EXPECT_EQ(row(7), QStringList({s("Weizenmehl Type 1050"), s("55.804 kg"), s("40.0")}));
    // The upper-case command is accepted. 55.804 kg over three batches gives 18.601 kg per batch.
    command(s("/KESSEL 120"));
    EXPECT_EQ(headers(), QStringList({s("Rohstoff"), s("Gewicht"), s("%"), s("je Kessel")}));
    EXPECT_EQ(row(7), QStringList({s("Weizenmehl Type 1050"), s("55.804 kg"), s("40.0"), s("18.601 kg")}));
    EXPECT_EQ(row(11), QStringList({s("TA"), QString(), s("172"), QString()}));
    EXPECT_TRUE(window->notesAreaText().endsWith(kBatchLine));
    EXPECT_EQ(pieceCounts(), wholeDough); // pieces stay those of the whole dough
    // Rescaling by typing updates the extra columns in the same keystroke.
    window->amountEdit()->setText(s("100"));
    EXPECT_EQ(headers(), QStringList({s("Rohstoff"), s("Gewicht"), s("%")}));
    EXPECT_FALSE(window->notesAreaText().contains(s("Kessel")));
    window->amountEdit()->setText(s("250"));
    EXPECT_TRUE(window->notesAreaText().endsWith(kBatchLine));

    // Another window on the same "Prefs.ini", as after the program was started again.
    start();
    window->amountEdit()->setText(s("250"));
    EXPECT_EQ(headers(), QStringList({s("Rohstoff"), s("Gewicht"), s("%"), s("je Kessel")}));
    EXPECT_EQ(row(11), QStringList({s("TA"), QString(), s("172"), QString()}));
    EXPECT_EQ(row(7).last(), s("18.601 kg"));
    EXPECT_TRUE(window->notesAreaText().endsWith(kBatchLine));
    // The window losing and regaining the focus recomputes the notes; the line stays.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(window->notesAreaText().endsWith(kBatchLine));

    // A derived recipe: the shares of its weights merged with the base recipe's.
    wiredwindow::choose(*window, s("Hefezopf"));
    ASSERT_EQ(list()->rowCount(), 9);
    EXPECT_EQ(row(1).mid(0, 3), QStringList({s("Milch statt Wasser"), s("0.540 kg"), s("54.0")}));
    EXPECT_EQ(row(8).mid(0, 3), QStringList({s("TA"), QString(), s("154")}));
    // A capacity of 0 switches the mixer off and /Prozent toggles the percent column off. After
    // the restart, Roggenmischbrot is back to two columns and 11 rows without a TA row.
    command(s("/kessel 0"));
    command(s("/Prozent"));
    EXPECT_EQ(headers(), QStringList({s("Rohstoff"), s("Gewicht")}));
    EXPECT_FALSE(window->notesAreaText().contains(s("Kessel")));
    start();
    window->amountEdit()->setText(s("250"));
    EXPECT_EQ(headers(), QStringList({s("Rohstoff"), s("Gewicht")}));
    EXPECT_EQ(list()->rowCount(), 11);
}

TEST_F(ExtraColumns, WidePaperCarriesTheColumnsTheRollDoesNot) {
    command(s("/PROZENT"));
    command(s("/KESSEL 120"));
    wiredwindow::choose(*window, s("Roggenmischbrot")); // the page's title is the recipe box's text
    window->amountEdit()->setText(s("250"));
    // Two pages asked for a second apart, not a double press.
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    Clock::install(&clock);
    // Each print advances the clock by a second and routes the default printer into a PDF of the
    // given paper size. It presses Ctrl+E and waits up to a minute for the lamp's DiscOnly mode,
    // then returns the PDF's simplified text lines.
    const auto print = [this, &clock](const char* name, const QSizeF& paper) {
        clock.advanceSeconds(1);
        const QString pdf = dir.file(s(name));
        PrintDevice::routeDefaultPrinter([pdf, paper] { return PrintDevice::pdfFile(pdf, paper, 300); });
        QTest::keyClick(window->amountEdit(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return window->lamp()->mode() == SStatusPic::DiscOnly; }, 60000));
        return pdftext::simplifiedLines(pdf);
    };
    // On A4 the extra headers share one line, and each ingredient line carries its share and
    // per-batch weight.
    const QStringList a4 = print("a4.pdf", QSizeF(210, 297));
    EXPECT_EQ(a4.mid(0, 4), QStringList({s("Roggenmischbrot"), s("% je Kessel"), s("Sauerteig"),
                                         s("Roggenmehl Type 1150 55.804 kg 40.0 18.601 kg")}));
    EXPECT_TRUE(a4.contains(s("Weizenmehl Type 1050 55.804 kg 40.0 18.601 kg")));
    EXPECT_TRUE(a4.contains(s("TA 172")));
    EXPECT_TRUE(a4.contains(kBatchLine));

    // The 80 mm roll shows only name and weight, with no TA row and no per-batch values.
    const QStringList roll = print("rolle.pdf", QSizeF(80, 297));
    EXPECT_EQ(roll.mid(0, 3),
              QStringList({s("Roggenmischbrot"), s("Sauerteig"), s("Roggenmehl Type 1150 55.804 kg")}));
    EXPECT_FALSE(roll.contains(s("TA 172")));
    EXPECT_FALSE(roll.join(u' ').contains(s("18.601")));
    // Uninstalled here because the local clock dies with this test.
    Clock::install(nullptr);
}

TEST_F(ExtraColumns, SecondFullScreenWindowKeepsItsListWithoutColumns) {
    command(s("/PROZENT"));
    window.reset();
    // The instance lock is kept in the temporary folder and reset afterwards, so the two windows
    // here compete only with each other and not with other tests.
    InstanceLock::setFolder(dir.path());
    // Setting "Groß Starten" to 1 makes both windows start in full-screen mode.
    dir.write(
        s("Prefs.ini"),
        dir.read(s("Prefs.ini")).replace("[Einstellungen]\n", "[Einstellungen]\nGroß Starten:=\"1\";\n"));
    CMehloraDlg first;
    first.initialise();
    EXPECT_EQ(first.ingredientList()->columnCount(), 3);
    CMehloraDlg second;
    second.initialise();
    // The first window holds the lock and shows the three columns, with percent still on from
    // before. The second window gets an empty list with no columns.
    EXPECT_EQ(second.ingredientList()->columnCount(), 0);
    InstanceLock::releaseForTests();
    InstanceLock::setFolder(QString());
}
