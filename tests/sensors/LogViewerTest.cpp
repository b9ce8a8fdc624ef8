/*
 * Drives the sensor log window dia_ServerLogs over a temporary program folder: history files go
 * under Serverdaten, limits and the off switch are kept in Prefs.ini in one section under keys
 * made from the device file name. The fixture opens the window with a fixed login, waits until it
 * is active and its table is filled, and reads settings back from disk to prove what was written.
 * The window's chart, its limit drawing and the spreadsheet export with its replace prompt are
 * checked through the window, and ReadingsChart's limit steps on a chart of its own.
 */
#include "controls/SButton.h"
#include "controls/SEdit.h"
#include "controls/SListCtrl.h"
#include "sensors/ReadingsChart.h"
#include "sensors/SpreadsheetExport.h"
#include "sensors/dia_ServerLogs.h"
#include "settings/SSaveIni.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
const QString kSection = QStringLiteral("Server Gerät");

QByteArray reading(const QString& date, const QString& time, const QString& value, const QString& reason = {},
                   const QString& address = QStringLiteral("192.168.1.20")) {
    return (date + u'#' + time + u'#' + reason + QStringLiteral("#x#y#Thermometer#Kühlraum 1#") + value +
            u'#' + address + u'\n')
        .toUtf8();
}
} // namespace

class LogViewer : public ::testing::Test {
protected:
    // Loads Prefs.ini before each test, so values the test sets are added to what the file holds.
    void SetUp() override { prefs->load(); }

    // The login hook returns a fixed name, so no login prompt waits for input; the window must be
    // active before focus-based edits, and the table filled before any row is read.
    std::unique_ptr<dia_ServerLogs> openViewer() {
        dia_ServerLogs::Hooks hooks;
        hooks.askLogin = [](QWidget*) { return std::optional<QString>(QStringLiteral("Anna")); };
        auto viewer = std::make_unique<dia_ServerLogs>(prefs, QFont(QStringLiteral("Arial"), 12), hooks);
        viewer->show();
        viewer->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
        waitForTable(*viewer);
        return viewer;
    }
    // ASSERT needs a void function; a timeout ends only this helper, and the calling test goes on
    // with its failure recorded.
    static void waitForTable(dia_ServerLogs& viewer) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.tableReady(); }));
    }
    static QStringList row(const dia_ServerLogs& viewer, int index) {
        QStringList texts;
        for (int column = 0; column < viewer.table()->columnCount(); ++column)
            texts << viewer.table()->text(index, column);
        return texts;
    }
    // Focus goes into the edit and then to another widget, with events handled after each step, so
    // whatever the window does on leaving an edit has run before the test checks.
    static void leave(QLineEdit* edit, QWidget* next) {
        edit->setFocus();
        QApplication::processEvents();
        next->setFocus();
        QApplication::processEvents();
    }
    // A fresh SSaveIni on the same path shows only what reached the disk; "<missing>" stays when
    // the key is absent, which tells an absent key from an empty one.
    QString stored(const QString& key) const {
        SSaveIni onDisk(prefs->path());
        onDisk.load();
        QString value = QStringLiteral("<missing>");
        onDisk.getValue(kSection, key, value);
        return value;
    }

    TempDir dir;
    ProgramFolderScope scope{dir.path()};
    // Declared after dir and scope, so the file path exists and the program folder is set before
    // prefs is built.
    std::shared_ptr<SSaveIni> prefs = std::make_shared<SSaveIni>(dir.file(QStringLiteral("Prefs.ini")));
};

TEST_F(LogViewer, DayRowsFromTheHistoryFile) {
    QByteArray history;
    // 40 readings from 06:00 to 21:30, values 3.5 … 7.9, written out of order.
    for (int i = 39; i >= 0; --i) {
        // Integer arithmetic spreads 39 steps over 930 minutes: i = 0 gives 06:00 and i = 39 gives
        // 360 + 930 = 1290 minutes, 21:30; values run from 3.5 to 3.5 + 4.4 = 7.9.
        const int minutes = 6 * 60 + i * (15 * 60 + 30) / 39;
        const QString time = QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
        history += reading(s("31.01.2024"), time, QString::number(3.5 + i * 4.4 / 39, 'f', 1),
                           i == 20 ? s("Tür offen") : (i == 10 ? s("später") : QString()));
    }
    // The second day holds 0.4, 0 and -2.5, so its range is -2 to 0; its last line has a different
    // address, which both rows then show.
    history += reading(s("30.06.2024"), s("08:00"), s("0.4"));
    history += reading(s("30.06.2024"), s("09:00"), s("0"));
    history += reading(s("30.06.2024"), s("10:00"), s("-2.5"), {}, s("192.168.1.21"));
    dir.write(QStringLiteral("Serverdaten/kühlraum 2.dat"), reading(s("01.01.2024"), s("06:00"), s("5")));
    dir.write(QStringLiteral("Serverdaten/Kühlraum 1.dat"), history);
    // A non-.dat file and a folder whose name ends in .dat must both stay out of the device list.
    dir.write(QStringLiteral("Serverdaten/Bäckerei.txt"), "");
    QDir().mkpath(dir.file(QStringLiteral("Serverdaten/Ordner.dat")));

    auto viewer = openViewer();
    EXPECT_TRUE(viewer->windowState() & Qt::WindowMaximized);
    QStringList devices;
    for (int i = 0; i < viewer->devices()->count(); ++i)
        devices << viewer->devices()->itemText(i);
    EXPECT_EQ(devices, QStringList({s("Kühlraum 1.dat"), s("kühlraum 2.dat")}));

    ASSERT_EQ(viewer->table()->rowCount(), 2);
    // Type, name and address come from the file's last line, on every row.
    EXPECT_EQ(row(*viewer, 0),
              QStringList({s("31.01.2024"), s("06:00 - 21:30 Einträge: 40"), s("Thermometer"),
                           s("Kühlraum 1"), s("3 - 7"), s("Tür offen"), s("192.168.1.21")}));
    EXPECT_EQ(row(*viewer, 1), QStringList({s("30.06.2024"), s("08:00 - 10:00 Einträge: 3"), s("Thermometer"),
                                            s("Kühlraum 1"), s("-2 - 0"), QString(), s("192.168.1.21")}));
    // Figures are shown whole.
    const QFontMetrics metrics(viewer->table()->font());
    // Column 1 must be at least as wide as the longest span text.
    EXPECT_GE(viewer->table()->columnWidth(1), metrics.horizontalAdvance(s("06:00 - 21:30 Einträge: 40")));
}

TEST_F(LogViewer, LongLineStopsTheReading) {
    // A 1024-character line between two readings stops the reading, so only the first day's row
    // remains.
    dir.write(QStringLiteral("Serverdaten/Kühlraum 1.dat"), reading(s("01.02.2024"), s("06:00"), s("5")) +
                                                                QByteArray(1024, 'x') + '\n' +
                                                                reading(s("02.02.2024"), s("06:00"), s("5")));
    auto viewer = openViewer();
    ASSERT_EQ(viewer->table()->rowCount(), 1);
    EXPECT_EQ(viewer->table()->text(0, 0), s("01.02.2024"));
}

TEST_F(LogViewer, LimitsAndSwitchAreStoredUnderTheSensorKeys) {
    dir.write(QStringLiteral("Serverdaten/Kühlraum 1.dat"), reading(s("01.02.2024"), s("06:00"), s("5")));
    dir.write(QStringLiteral("Serverdaten/Kühlraum 2.dat"), reading(s("01.02.2024"), s("06:00"), s("5")));
    prefs->setValue(kSection, s("Kühlraum 1.dat-MIN"), s("2.0"), false);
    prefs->setValue(kSection, s("Kühlraum 1.dat-MAX"), s("8.0"), false);
    prefs->setValue(kSection, s("Kühlraum 2.dat-Deaktiv"), s("1"), true);

    auto viewer = openViewer();
    // Device 1 has both limits and no Deaktiv key, so its switch shows unchecked.
    EXPECT_EQ(viewer->lowerLimit()->text(), s("2.0"));
    EXPECT_EQ(viewer->upperLimit()->text(), s("8.0"));
    EXPECT_FALSE(viewer->switchedOff()->isChecked());

    viewer->upperLimit()->setFocus();
    viewer->upperLimit()->selectAll();
    // "4,26" is stored and shown as "4.3" once the edit is left.
    QTest::keyClicks(viewer->upperLimit(), s("4,26"));
    leave(viewer->upperLimit(), viewer->lowerLimit());
    EXPECT_EQ(viewer->upperLimit()->text(), s("4.3"));
    EXPECT_EQ(stored(s("Kühlraum 1.dat-MAX")), s("4.3"));

    // A cleared limit is stored as an empty value rather than removed.
    viewer->lowerLimit()->clear();
    leave(viewer->lowerLimit(), viewer->upperLimit());
    EXPECT_EQ(stored(s("Kühlraum 1.dat-MIN")), QString());

    // The next device shows its own settings: no limits, switched off.
    viewer->devices()->setFocus();
    // Moving to the next device reloads the table, so the test waits again before reading.
    QTest::keyClick(viewer->devices(), Qt::Key_Down);
    waitForTable(*viewer);
    ASSERT_EQ(viewer->devices()->currentText(), s("Kühlraum 2.dat"));
    EXPECT_EQ(viewer->upperLimit()->text(), QString());
    EXPECT_TRUE(viewer->switchedOff()->isChecked());
    viewer->upperLimit()->setText(s("4.3"));
    leave(viewer->upperLimit(), viewer->lowerLimit());
    EXPECT_EQ(stored(s("Kühlraum 2.dat-MAX")), s("4.3"));
    // Only the edited limit is written; device 2's MIN key never appears.
    EXPECT_EQ(stored(s("Kühlraum 2.dat-MIN")), s("<missing>"));

    // The click lands 4 pixels in from the left edge, on the box, and unchecking stores "0" for
    // device 2 only, leaving device 1's MAX as it was.
    QTest::mouseClick(viewer->switchedOff(), Qt::LeftButton, {},
                      QPoint(4, viewer->switchedOff()->height() / 2));
    EXPECT_EQ(stored(s("Kühlraum 2.dat-Deaktiv")), s("0"));
    EXPECT_EQ(stored(s("Kühlraum 1.dat-MAX")), s("4.3"));
}

// The chart shows the selected device's readings with the stored limits and marks what breaks them.
TEST_F(LogViewer, ChartShowsReadingsLimitsAndBreaches) {
    QByteArray history;
    // 16 hourly readings, one of them 9.5 at noon, plus one more on the next day, give the 17
    // chart readings.
    for (int hour = 6; hour < 22; ++hour)
        history +=
            reading(s("01.02.2024"), QString::asprintf("%02d:00", hour), hour == 12 ? s("9.5") : s("4.5"));
    history += reading(s("02.02.2024"), s("06:00"), s("1.5"));
    dir.write(QStringLiteral("Serverdaten/Kühlraum 1.dat"), history);
    prefs->setValue(kSection, s("Kühlraum 1.dat-MAX"), s("8.0"), true);

    auto viewer = openViewer();
    ReadingsChart* chart = viewer->chart();
    ASSERT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->readingCount(), 17);
    EXPECT_GE(chart->height(), chart->minimumSizeHint().height());
    EXPECT_FALSE(chart->limits().lower);
    EXPECT_EQ(chart->limits().upper, 8.0);

    // The MAX line is drawn in its colour across the plot, and the 9.5 is marked.
    QImage picture = chart->grab().toImage();
    const QRect plot = chart->plotArea();
    const int ratio = int(picture.devicePixelRatio());
    // The grabbed image is in device pixels, so widget coordinates are scaled by the ratio before
    // reading the pixel on the 8.0 line.
    const QColor onLine =
        picture.pixelColor((plot.left() + plot.width() / 3) * ratio, chart->rowOf(8.0) * ratio);
    EXPECT_GT(onLine.red(), 150);
    EXPECT_LT(onLine.green(), 100);
    EXPECT_EQ(chart->drawnMarks(), 1);
    EXPECT_LE(chart->drawnColumns().size(), plot.width());

    // A lower limit typed in the viewer is stored and drawn at once: the 1.5 breaks it too.
    viewer->lowerLimit()->setFocus();
    QTest::keyClicks(viewer->lowerLimit(), s("2"));
    leave(viewer->lowerLimit(), viewer->upperLimit());
    EXPECT_EQ(chart->limits().lower, 2.0);
    // grab() draws the chart again, so drawnMarks then also counts the 1.5 below the new lower
    // limit.
    chart->grab();
    EXPECT_EQ(chart->drawnMarks(), 2);
}

// A limit changed within the shown days: each reading is judged, and each line drawn, by the limit
// in force at its time.
TEST(ReadingsChartSteps, EachLimitHoldsUntilItsChange) {
    const qint64 day = 24 * 60;
    // Minutes since the epoch at the start of the first day, measured in UTC to match the
    // readings' minutes.
    const qint64 first = QDateTime(QDate(2026, 3, 28), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() / 60;
    ReadingsChart chart;
    chart.resize(900, 400);
    chart.setReadings(
        {{first + 12 * 60, 7.5}, {first + day + 6 * 60, 4.0}, {first + 2 * day + 12 * 60, 7.5}});
    // The upper limit is 8.0 from the first day on and 7.0 from noon of the second day; limits()
    // reports the one last in force.
    chart.setLimitSteps({{first, {std::nullopt, 8.0}}, {first + day + 12 * 60, {std::nullopt, 7.0}}});
    EXPECT_EQ(chart.limits().upper, 7.0);
    const QImage picture = chart.grab().toImage();
    EXPECT_EQ(chart.drawnMarks(), 1); // only the 7.5 after the change
    const QRect plot = chart.plotArea();
    const int ratio = int(picture.devicePixelRatio());
    // A dashed line: some pixel of a dash's length is red.
    const auto red = [&](int x, double value) {
        for (int dx = 0; dx < 12; ++dx) {
            const QColor pixel = picture.pixelColor((x + dx) * ratio, chart.rowOf(value) * ratio);
            if (pixel.red() > 150 && pixel.green() < 100)
                return true;
        }
        return false;
    };
    // Points near the left and right ends of the plot, where the first and the second upper limit
    // are drawn.
    const int dayOne = plot.left() + plot.width() / 12;
    const int dayThree = plot.left() + plot.width() * 11 / 12;
    EXPECT_TRUE(red(dayOne, 8.0));
    EXPECT_FALSE(red(dayOne, 7.0));
    EXPECT_TRUE(red(dayThree, 7.0));
    EXPECT_FALSE(red(dayThree, 8.0));
}

TEST_F(LogViewer, ExportWritesTheTableAndAsksBeforeReplacing) {
    // A reason holding characters that XML must escape.
    dir.write(QStringLiteral("Serverdaten/Kühlraum 1.dat"),
              reading(s("01.02.2024"), s("06:00"), s("5"), s("<Tür> & \"zu\"")));
    auto viewer = openViewer();
    const QString target = dir.file(QStringLiteral("Log.xml"));
    ScriptedPrompter prompter;

    // The scripted file answers the save chooser; the prompter records each prompt's kind and
    // text.
    prompter.file(target);
    QTest::mouseClick(viewer->exportButton(), Qt::LeftButton);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, s("save"));
    EXPECT_EQ(prompter.shown()[0].text, s("Log-Dateien (*.xml)|xml"));
    const QByteArray written = dir.read(QStringLiteral("Log.xml"));
    EXPECT_EQ(written,
              spreadsheet::workbook({s("Datum"), s("Zeit"), s("Art"), s("Name"), s("Wert min - max"),
                                     s("Grund bei Fehler"), s("IP")},
                                    {{s("01.02.2024"), s("06:00 - 06:00 Einträge: 1"), s("Thermometer"),
                                      s("Kühlraum 1"), s("5 - 5"), s("<Tür> & \"zu\""), s("192.168.1.20")}}));
    EXPECT_TRUE(written.contains("&lt;Tür&gt; &amp; &quot;zu&quot;"));

    // Replacing is asked; No keeps the old file, cancelling the chooser writes nothing.
    dir.write(QStringLiteral("Log.xml"), "old");
    prompter.file(target);
    prompter.answer(Prompter::Answer::No);
    QTest::mouseClick(viewer->exportButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.lastText(), s("Log.xml ist bereits vorhanden.\r\nMöchten Sie sie ersetzen?"));
    EXPECT_EQ(dir.read(QStringLiteral("Log.xml")), QByteArray("old"));
    // No file is scripted for this click, so the chooser is cancelled and the old file stays.
    QTest::mouseClick(viewer->exportButton(), Qt::LeftButton);
    EXPECT_EQ(dir.read(QStringLiteral("Log.xml")), QByteArray("old"));

    prompter.file(target);
    prompter.answer(Prompter::Answer::Yes);
    QTest::mouseClick(viewer->exportButton(), Qt::LeftButton);
    EXPECT_EQ(dir.read(QStringLiteral("Log.xml")), written);
    // Every scripted file and answer must have been taken by a prompt.
    EXPECT_TRUE(prompter.scriptUsedUp());
}
