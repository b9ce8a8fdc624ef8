#include "controls/SEdit.h"
#include "haccp/LimitTrace.h"
#include "platform/Clock.h"
#include "sensors/dia_ServerLogs.h"
#include "settings/SSaveIni.h"
#include "support/ProgramFolderScope.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
} // namespace

// Every change made in the log viewer leaves one line in "Grenzwerte.log"; leaving an edit that
// was not changed leaves none, and earlier lines stay as they were.
TEST(LimitTraceViewer, ChangesInTheViewerAreAppended) {
    TempDir dir;
    ProgramFolderScope scope{dir.path()};
    FixedClock clock(QDateTime(QDate(2026, 3, 29), QTime(3, 15, 7)));
    Clock::install(&clock);
    haccp::setSignedInUser(s("Jürgen"));
    const QByteArray earlier = "01.03.2026#08:00:00#Kühlraum 1.dat#MIN##1.0#Anna\n";
    dir.write(s("Serverdaten/Grenzwerte.log"), earlier);
    dir.write(s("Serverdaten/Kühlraum 1.dat"), "01.02.2026#06:00###login#Thermometer#Kühlraum 1#5#1.0#10.0.0.2\n");
    auto prefs = std::make_shared<SSaveIni>(dir.file(s("Prefs.ini")));
    prefs->load();
    prefs->setValue(s("Server Gerät"), s("Kühlraum 1.dat-MAX"), s("8.0"), true);

    {
        dia_ServerLogs viewer(prefs, QFont(s("Arial"), 12));
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.tableReady(); }));
        const auto leave = [](QLineEdit* edit, QWidget* next) {
            edit->setFocus();
            QApplication::processEvents();
            next->setFocus();
            QApplication::processEvents();
        };
        // Unchanged: no line.
        leave(viewer.upperLimit(), viewer.lowerLimit());
        viewer.upperLimit()->setText(s("7,04"));
        leave(viewer.upperLimit(), viewer.lowerLimit());
        clock.advanceSeconds(60);
        viewer.lowerLimit()->setText(s("2"));
        leave(viewer.lowerLimit(), viewer.upperLimit());
        haccp::setSignedInUser(QString());
        QTest::mouseClick(viewer.switchedOff(), Qt::LeftButton, {}, QPoint(4, viewer.switchedOff()->height() / 2));
    }
    Clock::install(nullptr);

    const QList<QByteArray> lines = dir.read(s("Serverdaten/Grenzwerte.log")).split('\n');
    ASSERT_EQ(lines.size(), 5); // four lines and the end after the last LF
    EXPECT_EQ(lines[0] + '\n', earlier);
    EXPECT_EQ(QString::fromUtf8(lines[1]), s("29.03.2026#03:15:07#Kühlraum 1.dat#MAX#8.0#7.0#Jürgen"));
    EXPECT_EQ(QString::fromUtf8(lines[2]), s("29.03.2026#03:16:07#Kühlraum 1.dat#MIN##2.0#Jürgen"));
    // Nobody signed in: the account of the operating system.
    const std::optional<haccp::LimitChange> off = haccp::parseTraceLine(QString::fromUtf8(lines[3]));
    ASSERT_TRUE(off);
    EXPECT_EQ(off->what, s("Ausgeschaltet"));
    EXPECT_EQ(off->oldValue, s("0"));
    EXPECT_EQ(off->newValue, s("1"));
    EXPECT_FALSE(off->who.isEmpty());
    EXPECT_NE(off->who, s("Jürgen"));
    EXPECT_TRUE(lines[4].isEmpty());
}
