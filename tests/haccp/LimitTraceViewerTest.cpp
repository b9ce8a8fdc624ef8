#include "controls/SEdit.h"
#include "platform/Clock.h"
#include "sensors/LimitTrace.h"
#include "sensors/ReadingsChart.h"
#include "sensors/dia_ServerLogs.h"
#include "settings/SSaveIni.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }

void leave(QLineEdit* edit, QWidget* next) {
    edit->setFocus();
    QApplication::processEvents();
    next->setFocus();
    QApplication::processEvents();
}
} // namespace

class LimitTraceViewer : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::install(&clock);
        dir.write(s("Serverdaten/Grenzwerte.log"), earlier);
        const QByteArray reading = "01.02.2026#06:00###login#Thermometer#x#5#1.0#10.0.0.2\n";
        dir.write(s("Serverdaten/Kühlraum 1.dat"), reading);
        dir.write(s("Serverdaten/Tiefkühler.dat"), reading);
        prefs->load();
        prefs->setValue(s("Server Gerät"), s("Kühlraum 1.dat-MIN"), s("2.0"), false);
        prefs->setValue(s("Server Gerät"), s("Kühlraum 1.dat-MAX"), s("8.0"), true);
        hooks.askLogin = [this](QWidget*) {
            ++logins;
            return nextLogin;
        };
    }
    void TearDown() override { Clock::install(nullptr); }

    std::unique_ptr<dia_ServerLogs> openViewer() {
        auto viewer = std::make_unique<dia_ServerLogs>(prefs, QFont(s("Arial"), 12), hooks);
        viewer->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->tableReady(); }));
        return viewer;
    }
    QList<QByteArray> traceLines() { return dir.read(s("Serverdaten/Grenzwerte.log")).split('\n'); }

    TempDir dir;
    ProgramFolderScope scope{dir.path()};
    FixedClock clock{QDateTime(QDate(2026, 3, 29), QTime(3, 15, 7))};
    const QByteArray earlier = "01.03.2026#08:00:00#Kühlraum 1.dat#MIN##1.0#Anna\n";
    std::shared_ptr<SSaveIni> prefs = std::make_shared<SSaveIni>(dir.file(s("Prefs.ini")));
    dia_ServerLogs::Hooks hooks;
    std::optional<QString> nextLogin = s("Jürgen");
    int logins = 0;
};

// A device's fields show its own limits; leaving a field or choosing another device writes nothing.
TEST_F(LimitTraceViewer, AnotherDeviceShowsItsOwnLimitsAndUnchangedFieldsWriteNothing) {
    const QByteArray prefsBefore = dir.read(s("Prefs.ini"));
    auto viewer = openViewer();
    ASSERT_EQ(viewer->devices()->currentText(), s("Kühlraum 1.dat"));
    EXPECT_EQ(viewer->lowerLimit()->text(), s("2.0"));
    leave(viewer->upperLimit(), viewer->lowerLimit());
    leave(viewer->lowerLimit(), viewer->upperLimit());

    viewer->devices()->setFocus();
    QTest::keyClick(viewer->devices(), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->tableReady(); }));
    ASSERT_EQ(viewer->devices()->currentText(), s("Tiefkühler.dat"));
    EXPECT_EQ(viewer->lowerLimit()->text(), QString());
    EXPECT_EQ(viewer->upperLimit()->text(), QString());
    EXPECT_FALSE(viewer->chart()->limits().lower);
    leave(viewer->lowerLimit(), viewer->upperLimit());
    // "2,0" is what is stored, only spelt otherwise.
    QTest::keyClick(viewer->devices(), Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->tableReady(); }));
    viewer->lowerLimit()->setText(s("2,0"));
    leave(viewer->lowerLimit(), viewer->upperLimit());
    EXPECT_EQ(viewer->lowerLimit()->text(), s("2.0"));
    viewer->accept();

    EXPECT_EQ(dir.read(s("Prefs.ini")), prefsBefore);
    EXPECT_EQ(dir.read(s("Serverdaten/Grenzwerte.log")), earlier);
    EXPECT_EQ(logins, 0);
}

// A change asks once per opening for a login and names that user; a cancelled login changes nothing
// and puts the field back.
TEST_F(LimitTraceViewer, ChangesNameTheSignedInUserAndACancelledLoginChangesNothing) {
    {
        auto viewer = openViewer();
        nextLogin = std::nullopt;
        viewer->upperLimit()->setText(s("7,04"));
        leave(viewer->upperLimit(), viewer->lowerLimit());
        EXPECT_EQ(viewer->upperLimit()->text(), s("8.0"));
        QTest::mouseClick(viewer->switchedOff(), Qt::LeftButton, {},
                          QPoint(4, viewer->switchedOff()->height() / 2));
        EXPECT_FALSE(viewer->switchedOff()->isChecked());
        EXPECT_EQ(logins, 2);
        EXPECT_EQ(dir.read(s("Serverdaten/Grenzwerte.log")), earlier);

        nextLogin = s("Jürgen");
        viewer->upperLimit()->setText(s("7,04"));
        leave(viewer->upperLimit(), viewer->lowerLimit());
        clock.advanceSeconds(60);
        viewer->lowerLimit()->clear();
        leave(viewer->lowerLimit(), viewer->upperLimit());
        QTest::mouseClick(viewer->switchedOff(), Qt::LeftButton, {},
                          QPoint(4, viewer->switchedOff()->height() / 2));
        EXPECT_EQ(logins, 3);
        // Typed and closed with Enter, without leaving the field.
        viewer->upperLimit()->setFocus();
        viewer->upperLimit()->setText(s("6"));
        viewer->accept();
    }
    SSaveIni onDisk(dir.file(s("Prefs.ini")));
    onDisk.load();
    QString value;
    onDisk.getValue(s("Server Gerät"), s("Kühlraum 1.dat-MAX"), value);
    EXPECT_EQ(value, s("6.0"));

    const QList<QByteArray> lines = traceLines();
    ASSERT_EQ(lines.size(), 6); // five lines and the end after the last LF
    EXPECT_EQ(lines[0] + '\n', earlier);
    EXPECT_EQ(QString::fromUtf8(lines[1]), s("29.03.2026#03:15:07#Kühlraum 1.dat#MAX#8.0#7.0#Jürgen"));
    EXPECT_EQ(QString::fromUtf8(lines[2]), s("29.03.2026#03:16:07#Kühlraum 1.dat#MIN#2.0##Jürgen"));
    EXPECT_EQ(QString::fromUtf8(lines[3]), s("29.03.2026#03:16:07#Kühlraum 1.dat#Ausgeschaltet#0#1#Jürgen"));
    EXPECT_EQ(QString::fromUtf8(lines[4]), s("29.03.2026#03:16:07#Kühlraum 1.dat#MAX#7.0#6.0#Jürgen"));
}

// Without a trace line there is no change: a trace that cannot be written leaves the limit as it was.
TEST_F(LimitTraceViewer, ChangeWithoutItsTraceLineIsTakenBack) {
    auto viewer = openViewer();
    QFile::remove(dir.file(s("Serverdaten/Grenzwerte.log")));
    QDir().mkpath(dir.file(s("Serverdaten/Grenzwerte.log"))); // a folder in its place
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Answer::Ok);
    viewer->upperLimit()->setText(s("5"));
    leave(viewer->upperLimit(), viewer->lowerLimit());
    EXPECT_EQ(prompter.lastText(), s("Die Änderung ließ sich nicht speichern."));
    EXPECT_EQ(viewer->upperLimit()->text(), s("8.0"));
    SSaveIni onDisk(dir.file(s("Prefs.ini")));
    onDisk.load();
    QString value;
    onDisk.getValue(s("Server Gerät"), s("Kühlraum 1.dat-MAX"), value);
    EXPECT_EQ(value, s("8.0"));
}
