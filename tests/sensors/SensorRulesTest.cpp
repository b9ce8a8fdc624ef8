/*
 * Tests the building blocks of the sensor server one by one: '#'-field access, version numbers,
 * trimming, appending to history files, the peer address filter, message processing and the daily
 * check for silent devices. The message tests send a message with a peer address appended. They
 * then check the reply, the history line (date, time, reason, author, the message, the peer), the
 * saved LAST value and the user interface callbacks recorded by ReadingsFixture. Limit tests set
 * MIN/MAX values, queue answers for the reason question and move the fixture clock.
 */
#include "SensorTestSupport.h"

#include "sensors/Fields.h"
#include "sensors/HistoryFile.h"
#include "sensors/PeerFilter.h"
#include "sensors/SensorCheck.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace sensortest;
using sensors::field;

// Fields are 1-based and split on '#', and empty fields count. In "a##b", field 2 is "" and field
// 3 is "b". Index 0 or one past the end gives "", and -1 gives the last field.
TEST(SensorFields, FieldsCountEmptyOnesAndMinusOneIsTheLast) {
    const struct {
        const char* text;
        int n;
        const char* expected;
    } cases[] = {
        {"a##b", 1, "a"}, {"a##b", 2, ""},    {"a##b", 3, "b"}, {"a##b", 4, ""}, {"a##b", -1, "b"},
        {"a#", -1, ""},   {"abc", -1, "abc"}, {"", 1, ""},      {"abc", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field(s(c.text), c.n), s(c.expected)) << c.text << " " << c.n;
}

// The cases fix the rule as major × 1000 + minor, so "1.10" (1010) ranks above "1.3" (1003). A
// third part is ignored, and "-1.5" gives -1000 + 5 = -995. A major too large for an int yields
// INT_MAX.
TEST(SensorFields, VersionNumbers) {
    const std::pair<const char*, int> cases[] = {
        {"1.2", 1002}, {"1.10", 1010},  {"1.3", 1003},   {"2", 2000},    {"", 0},
        {"x", 0},      {" 3.4b", 3004}, {"1.2.9", 1002}, {"-1.5", -995}, {"99999999.1", 2147483647},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(sensors::versionNumber(s(text)), number) << text;
}

TEST(SensorFields, TrimmingRemovesOnlyBlanksTabsAndLineEnds) {
    // A vertical tab is not one of the blanks that get trimmed, so it stays.
    EXPECT_EQ(sensors::trimBlanks(s(" \t\r\nlogin#a\v\r\n")), s("login#a\v"));
    EXPECT_EQ(sensors::trimBlanks(s("\r\n")), QString());
}

class HistoryFileTest : public ::testing::Test {
protected:
    TempDir dir;
    QString path = dir.file(QStringLiteral("Gerät.dat"));
};

TEST_F(HistoryFileTest, AppendsLinesAndCreatesTheFile) {
    EXPECT_EQ(sensors::appendLineToFile(path, s("07.03.2024#05:04#Tür##login")), 0);
    EXPECT_EQ(sensors::appendLineToFile(path, s("zweite")), 0);
    // Success is 0. Text is written as UTF-8, with "ü" becoming C3 BC, and every line ends in a
    // single LF.
    EXPECT_EQ(readFile(path), QByteArray("07.03.2024#05:04#T\xC3\xBCr##login\nzweite\n"));
}

TEST_F(HistoryFileTest, ExistingContentIsKeptAsTheLineWiseRewriteWould) {
    const struct {
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "alt\n",
         "alt\nneu\n"}, // the mark goes on the first append
        {"\xEF\xBB\xBF", "neu\n"},
        {"\xEF"
         "ab\n",
         "\xEF"
         "ab\nneu\n"},                     // not a whole mark: kept
        {"ohne Ende", "ohne Ende\nneu\n"}, // a last line gets its line feed
        {"a\r\n\nb\n", "a\r\n\nb\nneu\n"}, // CR and empty lines stay
        {"", "neu\n"},
    };
    // The same file is reused for each case, so write() replaces its content before every append.
    for (const auto& c : cases) {
        dir.write(QStringLiteral("Gerät.dat"), c.before);
        EXPECT_EQ(sensors::appendLineToFile(path, QStringLiteral("neu")), 0);
        EXPECT_EQ(readFile(path), c.after) << c.before.toStdString();
    }
}

TEST_F(HistoryFileTest, ResultCodes) {
    // An empty line or an empty path is refused before any file is touched.
    EXPECT_EQ(sensors::appendLineToFile(path, QString()), sensors::kNothingToAppend);
    EXPECT_EQ(sensors::appendLineToFile(QString(), QStringLiteral("x")), sensors::kNothingToAppend);
    // A missing folder is not created.
    EXPECT_EQ(sensors::appendLineToFile(dir.file(QStringLiteral("fehlt/x.dat")), QStringLiteral("x")),
              sensors::kCannotWrite);
    QDir().mkpath(dir.file(QStringLiteral("Ordner.dat")));
    // A directory standing at the path fails at reading, not at writing.
    EXPECT_EQ(sensors::appendLineToFile(dir.file(QStringLiteral("Ordner.dat")), QStringLiteral("x")),
              sensors::kCannotRead);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PeerFilterTest, LocalNetworksOnlyUnlessMoreAreAllowed) {
    const sensors::PeerFilter local;
    // Blanks around entries are trimmed, and the invalid and empty entries are skipped without
    // dropping the valid ones.
    const sensors::PeerFilter wider =
        sensors::PeerFilter::withAllowedNetworks(s(" 8.8.8.0/24 ,Unsinn,,2001:db8::/32"));
    const struct {
        const char* peer;
        bool local;
        bool wider;
    } cases[] = {
        {"127.0.0.1", true, true},        {"127.8.9.10", true, true},   {"10.1.2.3", true, true},
        {"172.16.0.1", true, true},       {"172.31.255.1", true, true}, {"172.32.0.1", false, false},
        {"192.168.0.31", true, true},     {"169.254.3.4", true, true},  {"8.8.8.8", false, true},
        {"8.8.9.1", false, false},        {"::1", true, true},          {"fd12::1", true, true},
        {"fe80::1", true, true},          {"2001:db8::5", false, true}, {"::ffff:192.168.1.2", true, true},
        {"::ffff:8.8.4.4", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(local.allows(QHostAddress(s(c.peer))), c.local) << c.peer;
        EXPECT_EQ(wider.allows(QHostAddress(s(c.peer))), c.wider) << c.peer;
    }
}

class SensorReadingsTest : public ::testing::Test, protected ReadingsFixture {
protected:
    QString send(const char* message) {
        // Appends the peer address as a final field, as the server does; it shows up at the end of
        // each history line.
        return readings.processSensorMessage(s(message) + s("#192.168.0.31"));
    }
    QString lastLine(const QString& device) {
        return history(device).split(u'\n', Qt::SkipEmptyParts).last();
    }
    ScriptedPrompter prompter;
};

TEST_F(SensorReadingsTest, StoresTheReadingAndAnswersOk) {
    // The reply is "OK", and the history line and LAST value hold the same text.
    EXPECT_EQ(send("login#Thermometer#Kühlraum 1#4.5#1.2#ende"), s("OK"));
    const QString line = s("07.03.2024#05:04###login#Thermometer#Kühlraum 1#4.5#1.2#ende#192.168.0.31");
    EXPECT_EQ(history(s("Kühlraum 1")), line + u'\n');
    EXPECT_EQ(deviceValue(s("Kühlraum 1.dat-LAST")), line);
    // Saved at once.
    SSaveIni reloaded(prefs->path());
    ASSERT_TRUE(reloaded.load());
    QString stored;
    reloaded.getValue(s("Server Gerät"), s("Kühlraum 1.dat-LAST"), stored);
    EXPECT_EQ(stored, line);
    // A thermometer reading sets icon 65 and clears the status text once; the second device type
    // below sets icon 34.
    EXPECT_EQ(icons, QList<int>({65}));
    EXPECT_EQ(statusTexts, QStringList({QString()}));
    EXPECT_EQ(lampStops, 1);

    EXPECT_EQ(send("login#Tür#Eingang#1#1.0"), s("OK"));
    EXPECT_EQ(icons.last(), 34);
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(SensorReadingsTest, MessagesNotStartingWithLoginAreIgnored) {
    // Matching is case-sensitive, and a leading blank is not trimmed away first.
    for (const char* message : {"hallo", "Login#Thermometer#A#1#1", " login#Thermometer#A#1#1", ""})
        EXPECT_EQ(send(message), QString()) << message;
    EXPECT_TRUE(icons.isEmpty());
    // Ignored messages do not even create the data folder.
    EXPECT_FALSE(QDir(readings.dataFolder()).exists());
}

TEST_F(SensorReadingsTest, RefusedDeviceNamesStoreNothingAndLeaveOneLine) {
    // "\xEF\xBB\xBF": a byte-order mark, which the settings store drops at the start of a line (found
    // by fuzzing: the last reading went to another device's key).
    const std::string tooLong(252, 'x'); // with ".dat" beyond the 255 bytes a file name may have
    const char* names[] = {"",    ".",  "..",   "../Prefs", "a/b",     "a\\b", "x=y",
                           "a]b", "[a", "a\"b", " vorn",    "hinten ", "a\tb", "\xEF\xBB\xBF.0", tooLong.c_str()};
    for (const char* name : names) {
        messageLines.clear();
        EXPECT_EQ(send((std::string("login#Thermometer#") + name + "#4.5#1.0").c_str()), QString()) << name;
        EXPECT_EQ(messageLines.size(), 1) << name;
    }
    messageLines.clear();
    // Line breaks inside the message would let it write its own settings sections, so it is
    // refused with one message line and nothing is saved.
    EXPECT_EQ(send("login#Thermometer#A#4.5#1.0\n[Server Einstellungen]\nServer Start:=\"0\";"), QString());
    EXPECT_EQ(messageLines.size(), 1);
    EXPECT_TRUE(QDir(readings.dataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(prefs->sections().empty());
    EXPECT_TRUE(icons.isEmpty());
}

TEST_F(SensorReadingsTest, UpperLimitAsksOnceTheDeviceReportedToday) {
    setDeviceValue(s("K.dat-MAX"), s("8.0"));
    setDeviceValue(s("K.dat-LAST"), s("06.03.2024#23:50###login#Thermometer#K#5#1.0#10.0.0.2"));
    // The last reading was on the previous day, so this is the first of the day.
    EXPECT_EQ(send("login#Thermometer#K#9.5#1.0"), s("OK")); // first of the day: no question
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(field(lastLine(s("K")), 3), QString());

    answers.push_back(s("Tür offen"));
    send("login#Thermometer#K#9.0#1.0");
    // The flag is true for the upper limit and false for the lower one, as the next test shows.
    EXPECT_EQ(asked, (QList<std::pair<QString, bool>>{{s("K"), true}}));
    EXPECT_EQ(lastLine(s("K")), s("07.03.2024#05:04#Tür offen##login#Thermometer#K#9.0#1.0#192.168.0.31"));

    send("login#Thermometer#K#8.5#1.0"); // the reason on record is used again
    EXPECT_EQ(field(lastLine(s("K")), 3), s("Tür offen"));
    send("login#Thermometer#K#8.0#1.0"); // equal to the limit: inside
    EXPECT_EQ(field(lastLine(s("K")), 3), QString());
    // No answer is queued, so the question gets none.
    send("login#Thermometer#K#8.1#1.0"); // no reason at hand: the line goes without, the question is kept
    EXPECT_EQ(field(lastLine(s("K")), 3), QString());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(prompter.shown().empty()); // nothing is asked while the sensor waits
}

// Found by fuzzing: a reason with a line break split the history line in two. The author of a
// reason on record goes with it.
TEST_F(SensorReadingsTest, AReasonKeepsTheHistoryLineOneLineWithItsFields) {
    setDeviceValue(s("K.dat-MIN"), s("2.0"));
    // The CR, the LF and the '#' each become a blank, which gives "Tür  offen zu", so the line
    // keeps exactly its fields.
    answers.push_back(s("Tür\r\noffen#zu"));
    send("login#Thermometer#K#1.0#1.0");
    EXPECT_EQ(history(s("K")),
              s("07.03.2024#05:04#Tür  offen zu##login#Thermometer#K#1.0#1.0#192.168.0.31\n"));
    // LAST is the history line without its LF.
    EXPECT_EQ(deviceValue(s("K.dat-LAST")), history(s("K")).chopped(1));
    setDeviceValue(s("K.dat-LAST"),
                   s("07.03.2024#05:04#Abtauen#Anna#login#Thermometer#K#1.0#1.0#192.168.0.31"));
    // The reading is still below 2.0, so the reason and the author on record are copied into the
    // new line.
    send("login#Thermometer#K#1.5#1.0");
    EXPECT_EQ(lastLine(s("K")), s("07.03.2024#05:04#Abtauen#Anna#login#Thermometer#K#1.5#1.0#192.168.0.31"));
}

TEST_F(SensorReadingsTest, LowerLimitAsksOnTheFirstReportOfTheDay) {
    setDeviceValue(s("T.dat-MIN"), s("2.0"));
    setDeviceValue(s("T.dat-LAST"), s("06.03.2024#23:50###login#Thermometer#T#5#1.0#10.0.0.2"));
    answers.push_back(s("Abtauen"));
    // Unlike the upper limit, the lower one asks even though the last reading was on the previous
    // day.
    send("login#Thermometer#T#1.0#1.0");
    EXPECT_EQ(asked, (QList<std::pair<QString, bool>>{{s("T"), false}}));
    EXPECT_EQ(field(lastLine(s("T")), 3), s("Abtauen"));
    send("login#Thermometer#T#1.5#1.0"); // asks no more, keeps the reason
    EXPECT_EQ(field(lastLine(s("T")), 3), s("Abtauen"));
    send("login#Thermometer#T#2#1.0"); // equal: inside, and the reason is gone
    EXPECT_EQ(field(lastLine(s("T")), 3), QString());
    send("login#Thermometer#T#0.5#1.0"); // below again, nothing on record: empty, no question
    EXPECT_EQ(field(lastLine(s("T")), 3), QString());
    EXPECT_EQ(asked.size(), 1);

    // The next morning it asks again.
    clock.set(QDateTime(QDate(2024, 3, 8), QTime(0, 1)));
    send("login#Thermometer#T#1.0#1.0");
    // No answer is queued, so after the date change the line carries no reason, although a
    // question was asked.
    EXPECT_EQ(lastLine(s("T")), s("08.03.2024#00:01###login#Thermometer#T#1.0#1.0#192.168.0.31"));
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(SensorReadingsTest, FirmwareReplyComparesVersionNumbers) {
    firmware->setValue(s("Thermometer"), s("Version"), s("1.3"), false);
    firmware->setValue(s("Thermometer"), s("URL"), s("http://example.invalid/fw-1.3.bin"), false);
    const std::pair<const char*, const char*> cases[] = {
        {"login#Thermometer#A#4#1.2", "http://example.invalid/fw-1.3.bin"},
        {"login#Thermometer#A#4#1.3", "OK"},
        {"login#Thermometer#A#4#1.10", "OK"},
        {"login#Tür#A#4#0.1", "OK"}, // no section for the type
    };
    for (const auto& [message, reply] : cases)
        EXPECT_EQ(send(message), s(reply)) << message;
    // Every message is stored, whatever the reply.
    EXPECT_EQ(history(s("A")).count(u'\n'), 4);
    // Without firmware settings every reading is answered "OK".
    firmware.reset();
    EXPECT_EQ(send("login#Thermometer#A#4#1.2"), s("OK"));
}

TEST_F(SensorReadingsTest, AFailingDataFolderOrHistoryFileIsReported) {
    // "Serverdaten" cannot be made: a file stands in its way.
    dir.write(QStringLiteral("Serverdaten"), "kein Ordner");
    // No reply at all, so the sensor is not told the reading went through.
    EXPECT_EQ(send("login#Thermometer#A#4#1.0"), QString());
    EXPECT_EQ(statusTexts.last(), s("Konnte keine Verzeichnis für Daten erstellen"));
    EXPECT_EQ(deviceValue(s("A.dat-LAST")), QString());

    // The history file cannot be written: the reading is still remembered and answered.
    QFile::remove(dir.file(QStringLiteral("Serverdaten")));
    // A directory with the history file's name makes the append fail.
    QDir().mkpath(dir.file(QStringLiteral("Serverdaten/B.dat")));
    EXPECT_EQ(send("login#Thermometer#B#4#1.0"), s("OK"));
    EXPECT_EQ(statusTexts.last(), QString());
    EXPECT_TRUE(deviceValue(s("B.dat-LAST")).startsWith(s("07.03.2024#05:04###login")));
}

class DailyCheckTest : public ::testing::Test, protected ReadingsFixture {
protected:
    bool run() {
        // The first callback restarts the splash and the second makes a backup.
        return sensors::checkSensorsReported(*prefs, {[this] { ++splashRestarts; }, [this] { ++backups; }});
    }
    ScriptedPrompter prompter;
    int splashRestarts = 0;
    int backups = 0;
};

TEST_F(DailyCheckTest, FromFiveOClockWarnsAboutSilentDevicesThatAreSwitchedOn) {
    setDeviceValue(s("Heute.dat-LAST"), s("07.03.2024#04:00###login#Thermometer#Heute#4#1#10.0.0.1"));
    setDeviceValue(s("Gestern.dat-LAST"), s("06.03.2024#22:00###login#Thermometer#Gestern#4#1#10.0.0.1"));
    setDeviceValue(s("Aus.dat-LAST"), s("01.03.2024#22:00###login#Thermometer#Aus#4#1#10.0.0.1"));
    setDeviceValue(s("Aus.dat-Deaktiv"), s("1"));
    setDeviceValue(s("Wieder.dat-LAST"), s("01.03.2024#22:00###login#Thermometer#Wieder#4#1#10.0.0.1"));
    setDeviceValue(s("Wieder.dat-Deaktiv"), s("0"));
    setDeviceValue(s("Neu.dat-MAX"), s("8"));

    // One second before five o'clock nothing happens and run() reports false.
    clock.set(QDateTime(QDate(2024, 3, 7), QTime(4, 59, 59)));
    EXPECT_FALSE(run());
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(splashRestarts + backups, 0);

    clock.set(QDateTime(QDate(2024, 3, 7), QTime(5, 0)));
    EXPECT_TRUE(run());
    // Gestern and Wieder have not reported today; "0" counts as switched on. Heute has reported
    // today, Aus is switched off and Neu has no LAST value, so none of them is named.
    EXPECT_EQ(prompter.texts(), QStringList({s("Sensor \r\nGestern\r\n hat sich heute noch nicht gemeldet"),
                                             s("Sensor \r\nWieder\r\n hat sich heute noch nicht gemeldet")}));
    EXPECT_EQ(prompter.shown()[0].caption, s("Mehlora"));
    EXPECT_EQ(splashRestarts, 4); // once per device with a last reading
    // The backup follows once, after all warnings.
    EXPECT_EQ(backups, 1);
}

TEST_F(DailyCheckTest, WithoutDevicesTheBackupStillFollows) {
    clock.set(QDateTime(QDate(2024, 3, 7), QTime(23, 59)));
    // Even with no devices at all, the check counts as done and the backup is made.
    EXPECT_TRUE(run());
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(splashRestarts, 0);
    EXPECT_EQ(backups, 1);
}
