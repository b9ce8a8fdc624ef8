/*
 * Drives the HACCP report end to end in a temporary program folder. The fixture installs a fixed
 * clock at 15.04.2026 09:30 and routes the default printer to none, so the report is saved as a
 * PDF. It also writes two device histories, a limit trace built from the fixture's changes, and
 * the preferences. The first test opens the report from the log viewer, edits the period in the
 * real dialog and reads the PDF back line by line. The other tests check that a rejected dialog,
 * or a progress callback returning false, creates no output folder.
 */
#include "haccp/HaccpPrint.h"
#include "HaccpFixture.h"
#include "haccp/dia_Haccp.h"
#include "platform/Clock.h"
#include "platform/PrintDevice.h"
#include "sensors/LimitTrace.h"
#include "sensors/dia_ServerLogs.h"
#include "settings/SSaveIni.h"
#include "support/PdfText.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace haccpfixture;

namespace {
// Runs `step` on the report dialog once it is open.
void whenDialogOpens(const std::function<void(dia_Haccp&)>& step) {
    // A zero-delay timer fires only when an event loop runs again. Here that is the modal loop of
    // the report dialog opened by the click that follows, so the step finds the dialog as the
    // active modal widget.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<dia_Haccp*>(QApplication::activeModalWidget());
        // ASSERT_NE inside the lambda returns only from the lambda, so the caller keeps a flag to
        // learn whether the step really ran.
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
    });
}
} // namespace

class HaccpPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before anything reads the time, so the default period and "Erstellt am" derive
        // from 15 April.
        Clock::install(&clock);
        // No printer: the report goes to "Ausdrucke" as a PDF.
        PrintDevice::routeDefaultPrinter([] { return nullptr; });
        dir.write(s("Serverdaten/Kühlraum 1.dat"), marchHistory());
        dir.write(s("Serverdaten/Kühlraum 2.dat"), line("10.02.2026", "06:00", "5.0"));
        // The trace holds both fixture changes, and the Tiefkühler change must not reach Kühlraum
        // 1's section.
        QByteArray trace;
        for (const sensors::LimitChange& change : marchChanges())
            trace += sensors::traceLine(change).toUtf8() + '\n';
        dir.write(s("Serverdaten/Grenzwerte.log"), trace);
        prefs->load();
        prefs->setValue(s("Einstellungen"), s("AktuelleGruppe"), s("Backstube"), false);
        // The current limits are MIN 2.0 and MAX 7.0, so the report's starting MAX of 8.0 can only
        // come from the old value recorded in the trace.
        prefs->setValue(s("Server Gerät"), s("Kühlraum 1.dat-MIN"), s("2.0"), false);
        prefs->setValue(s("Server Gerät"), s("Kühlraum 1.dat-MAX"), s("7.0"), true);
    }
    void TearDown() override {
        // Undoes the global printer routing and the clock so that later tests are not affected.
        PrintDevice::routeDefaultPrinter({});
        Clock::install(nullptr);
    }

    // Declared before the members that use its path, since members are built in declaration order.
    TempDir dir;
    ProgramFolderScope scope{dir.path()};
    FixedClock clock{QDateTime(QDate(2026, 4, 15), QTime(9, 30))};
    std::shared_ptr<SSaveIni> prefs = std::make_shared<SSaveIni>(dir.file(s("Prefs.ini")));
};

TEST_F(HaccpPrint, ReportFromTheViewerReadsBackFigureByFigure) {
    dia_ServerLogs::Hooks hooks;
    hooks.openReport = [this](QWidget* parent) {
        return dia_Haccp::openReport(parent, QFont(s("Arial"), 12), dir.path(), s("Backstube"), *prefs);
    };
    dia_ServerLogs viewer(prefs, QFont(s("Arial"), 12), hooks);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    ScriptedPrompter prompter;
    // nullopt lets the real dialog run instead of a scripted result. The Ok answer is for the
    // message that later names the saved file.
    prompter.dialog(std::nullopt); // the real dialog
    prompter.answer(Prompter::Answer::Ok);
    bool defaultsSeen = false;
    whenDialogOpens([&](dia_Haccp& dialog) {
        // The last full month and every device, unless changed.
        EXPECT_EQ(dialog.from(), QDate(2026, 3, 1));
        EXPECT_EQ(dialog.to(), QDate(2026, 3, 31));
        EXPECT_EQ(dialog.devices(), QStringList({s("Kühlraum 1.dat"), s("Kühlraum 2.dat")}));
        defaultsSeen = true;
        // A period that ends before it begins cannot be printed.
        dialog.fromEdit()->setDate(QDate(2026, 4, 1));
        EXPECT_FALSE(dialog.printButton()->isEnabled());
        dialog.fromEdit()->setDate(QDate(2026, 3, 28));
        dialog.toEdit()->setDate(QDate(2026, 3, 30));
        QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
    });
    // This click returns only after the modal dialog has ended, so by then the step has run and
    // the PDF has been written.
    QTest::mouseClick(viewer.reportButton(), Qt::LeftButton);
    ASSERT_TRUE(defaultsSeen);

    // The file name is built from the group and the chosen period.
    const QString pdf = dir.file(s("Ausdrucke/HACCP Backstube 28.03.2026 bis 30.03.2026.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(prompter.lastText().endsWith(s("HACCP Backstube 28.03.2026 bis 30.03.2026.pdf")));
    const QStringList text = pdftext::simplifiedLines(pdf);
    const auto has = [&](const QString& wanted) {
        EXPECT_TRUE(text.contains(wanted)) << wanted.toStdString() << "\n" << text.join(u'\n').toStdString();
    };
    has(s("HACCP-Temperaturbericht"));
    has(s("Arbeitsbereich: Backstube"));
    has(s("Zeitraum: 28.03.2026 bis 30.03.2026"));
    has(s("Geräte: Kühlraum 1, Kühlraum 2"));
    has(s("Erstellt am: 15.04.2026 09:30"));
    has(s("Erstellt von: ") + sensors::systemAccount());
    has(s("Gerät: Kühlraum 1"));
    has(s("Grenzwerte zu Beginn: MIN 2.0 MAX 8.0"));
    has(s("29.03.2026 12:00:00 MAX von 8.0 auf 7.0 durch Anna"));
    has(s("Grenzwerte am Ende: MIN 2.0 MAX 7.0"));
    has(s("Datum Messwerte Tiefster Höchster Mittel Längste Lücke"));
    // The silent evening, the 23-hour night, and the day that ends in a deviation.
    has(s("28.03.2026 21 4.0 9.0 4.6 4:00 h"));
    // On the 29th there is no 02:00, so 23 readings remain. The mean is 92.5/23 = 4.02, and 01:00
    // to 03:00 is one real hour.
    has(s("29.03.2026 23 1.0 7.5 4.0 1:00 h"));
    // On the 30th there are 23 hourly readings plus 23:00 and 23:30, giving a mean of 111.1/25 =
    // 4.44. The reading at 00:00 on the 31st falls outside the period.
    has(s("30.03.2026 25 4.0 9.6 4.4 1:00 h"));
    has(s("Beginn Ende Dauer Extremwert Grenze Grund"));
    // The reason comes from the 11:00 line inside the deviation. The 7.5 at 14:00 is no deviation
    // under MAX 8.0.
    has(s("28.03.2026 10:00 28.03.2026 12:00 2:00 h 9.0 MAX 8.0 Tür offen"));
    has(s("29.03.2026 01:00 29.03.2026 03:00 1:00 h 1.0 MIN 2.0 kein Grund angegeben"));
    has(s("29.03.2026 15:00 29.03.2026 16:00 1:00 h 7.5 MAX 7.0 Ware eingelagert"));
    // The deviation is open at 23:30, so its duration runs only up to the last reading in the
    // period.
    has(s("30.03.2026 23:00 noch offen ≥ 0:30 h 9.6 MAX 7.0 Kühlung defekt"));
    has(s("Die letzte Abweichung dauerte am Ende des Zeitraums noch an."));
    // 70.5 hours from the first to the last reading, 4.5 of them beyond a limit.
    has(s("Anteil der Zeit innerhalb der Grenzen: 93.6 %"));
    has(s("Gerät: Kühlraum 2"));
    // Kühlraum 2's only reading is from February.
    has(s("Keine Messwerte im Zeitraum."));
    has(s("Geprüft: ________________ Datum: ________________"));
    // The chart of the one device with readings, drawn as lines and texts.
    EXPECT_EQ(text.filter(s("Messwerte (69)")).size(), 1);
    EXPECT_EQ(pdftext::images(pdf), 0);
    EXPECT_TRUE(text.last().contains(s("HACCP Backstube 28.03.2026 bis 30.03.2026 – Seite")));
}

TEST_F(HaccpPrint, CancelledDialogPrintsNothing) {
    ScriptedPrompter prompter;
    prompter.dialog(QDialog::Rejected);
    // A rejected dialog yields an empty path and no output folder.
    EXPECT_EQ(dia_Haccp::openReport(nullptr, QFont(), dir.path(), s("Backstube"), *prefs), QString());
    EXPECT_FALSE(QDir(dir.file(s("Ausdrucke"))).exists());
}

// The report reports each step; a cancel before the job starts prints nothing.
TEST_F(HaccpPrint, StepsKeepTheWindowAnsweringAndACancelPrintsNothing) {
    const haccpprint::Request request{dir.path(),
                                      s("Backstube"),
                                      QDate(2026, 3, 28),
                                      QDate(2026, 3, 30),
                                      {s("Kühlraum 1.dat"), s("Kühlraum 2.dat")},
                                      {}};
    QList<std::pair<int, int>> steps;
    // Returning false from the first step cancels the job, so printReport gives no outcome.
    EXPECT_FALSE(haccpprint::printReport(request, *prefs, clock.now(), [&](int done, int total) {
        steps.append({done, total});
        return false;
    }));
    // Only device 1 of 2 is reported before the cancel stops the job.
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{1, 2}}));
    EXPECT_FALSE(QDir(dir.file(s("Ausdrucke"))).exists());

    steps.clear();
    const std::optional<recipeprint::Outcome> outcome =
        haccpprint::printReport(request, *prefs, clock.now(), [&](int done, int total) {
            steps.append({done, total});
            return true;
        });
    ASSERT_TRUE(outcome);
    // With no printer routed, the report is saved as a PDF.
    EXPECT_EQ(outcome->kind, recipeprint::Outcome::Kind::SavedAsPdf);
    // Two devices, then each page.
    ASSERT_GE(steps.size(), 3);
    EXPECT_EQ(steps[1], (std::pair<int, int>{2, 2}));
    EXPECT_EQ(steps.last().first, steps.last().second);
    // After the two device steps each page adds one step, so the final count minus 2 equals the
    // page count of the saved PDF.
    EXPECT_EQ(steps.last().first - 2, pdftext::pages(outcome->where));
}
