/*
 * Checks the rules by which sensor history files become table rows and chart data. historyRows and
 * historyOf split each line at "#", keep lines that have a date, a time and a value, and fold each
 * day into one row with time span, entry count and whole-number value range. historyOf also keeps
 * each reading with a parsed time for the chart, where envelope folds them into one column per
 * pixel and Limits judges them. The spreadsheet tests compare the export byte for byte with a
 * fixture, and the last two tests check the field splitter and the UTF-16 length helper on their
 * own.
 */
#include "platform/Utf8.h"
#include "sensors/Fields.h"
#include "sensors/HistoryTable.h"
#include "sensors/ReadingsEnvelope.h"
#include "sensors/SpreadsheetExport.h"
#include "support/TempDir.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }

// Builds one history line with the reason as third field, two filler fields, type and name, the
// value as eighth field and the address last.
QByteArray reading(const char* date, const char* time, const char* value, const char* reason = "") {
    return QByteArray(date) + '#' + time + '#' + reason + "#x#y#Thermometer#Kuehlraum 1#" + value +
           "#192.168.1.20\n";
}

// An unreadable fixture gives an empty array, which the caller's isEmpty assertion then reports
// instead of comparing against nothing.
QByteArray fixture(const char* name) {
    QFile file(qEnvironmentVariable("MEHLORA_SOURCE_DIR") + QStringLiteral("/tests/sensors/data/") +
               QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Which value texts count, and as what whole number: every number counts, also between -1 and 1.
TEST(HistoryTable, WholeValueRule) {
    struct Case {
        const char* value;
        const char* shown; // empty: the line is not counted
    };
    // Fractions are cut toward zero, so -3.9 shows -3 and -0.5 shows 0, and leading digits count
    // even with text after them, so "12x" is 12; a lone sign, letters or no text leave the line
    // out. One reading makes both ends of the range equal.
    const Case cases[] = {{"4.5", "4 - 4"},  {"0.4", "0 - 0"}, {"0", "0 - 0"},   {"-3.9", "-3 - -3"},
                          {"+7", "7 - 7"},   {"abc", ""},      {"0.0", "0 - 0"}, {"12x", "12 - 12"},
                          {"-0.5", "0 - 0"}, {"-", ""},        {".5", "0 - 0"},  {"", ""}};
    for (const Case& c : cases) {
        const auto rows = sensors::historyRows(reading("01.02.2024", "06:00", c.value));
        // An empty shown text marks a case that must give no row at all.
        if (*c.shown == 0) {
            EXPECT_TRUE(rows.isEmpty()) << c.value;
        } else {
            ASSERT_EQ(rows.size(), 1) << c.value;
            EXPECT_EQ(rows[0][sensors::kValuesColumn], s(c.shown)) << c.value;
        }
    }
}

// A freezer at -0.5 and a cold room at 0.4: counted in the day and given to the chart as they are.
TEST(HistoryTable, ReadingsNearZeroReachTheCountAndTheChart) {
    QByteArray bytes;
    // All four readings fall on the same day: cut to whole numbers they are 3, 0, 0 and 2, so the
    // range is 0 to 3, while the chart keeps -0.5 and 0.4 unchanged.
    for (const char* value : {"3.0", "-0.5", "0.4", "2.5"})
        bytes += reading("01.02.2024", "06:00", value);
    const sensors::History history = sensors::historyOf(bytes);
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_EQ(history.rows[0][sensors::kTimeColumn], s("06:00 - 06:00 Einträge: 4"));
    EXPECT_EQ(history.rows[0][sensors::kValuesColumn], s("0 - 3"));
    ASSERT_EQ(history.readings.size(), 4);
    EXPECT_DOUBLE_EQ(history.readings[1].value, -0.5);
    EXPECT_DOUBLE_EQ(history.readings[2].value, 0.4);
}

TEST(HistoryTable, LinesWithoutDateTimeOrValueAndTextAfterNulAreLeftOut) {
    // The first three lines each lack date, time or value; the fourth keeps its 17 bytes of date
    // and time, then a NUL byte, so the value after it must not be read.
    QByteArray bytes = reading("", "06:00", "5") + reading("01.02.2024", "", "5") +
                       reading("01.02.2024", "06:00", "") + QByteArray("01.02.2024#07:00#", 17) + '\0' +
                       "#x#y#T#N#9#ip\n";
    EXPECT_TRUE(sensors::historyRows(bytes).isEmpty());
}

// 1023 characters are still a line; one more stops the reading there.
TEST(HistoryTable, LongLineStopsTheReading) {
    const QByteArray first = reading("01.02.2024", "06:00", "5");
    const QByteArray last = reading("02.02.2024", "06:00", "5");
    for (const int length : {1023, 1024}) {
        // Umlauts: the limit counts characters, not bytes.
        QByteArray padded = reading("03.02.2024", "06:00", "5", "");
        padded.chop(1);
        const qsizetype characters = QString::fromUtf8(padded).size();
        padded += '#' + QString(length - characters - 1, u'ä').toUtf8() + '\n';
        const auto rows = sensors::historyRows(first + padded + last);
        // At 1023 characters all three lines give a row; at 1024 reading stops at the padded line,
        // so only the first line's row remains.
        EXPECT_EQ(rows.size(), length == 1023 ? 3 : 1) << length;
        EXPECT_EQ(rows.last()[sensors::kDateColumn], s("01.02.2024"));
    }
}

// Texts from the file are shown as they stand, even when they look like placeholders.
TEST(HistoryTable, TimesHoldingPercentSigns) {
    // Both times fall on one day; the range runs from "%3" to "0%1:00" because "%" sorts before
    // "0" when the times are compared as text, and neither is treated as a format placeholder.
    const auto rows =
        sensors::historyRows(reading("08.03.2024", "0%1:00", "5") + reading("08.03.2024", "%3", "6"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][sensors::kTimeColumn], s("%3 - 0%1:00 Einträge: 2"));
}

TEST(HistoryTable, LimitText) {
    // A comma counts as a decimal point, the result is rounded to one decimal and blanks are
    // trimmed; blanks alone give a null text.
    EXPECT_EQ(sensors::limitText(s("4,26")), s("4.3"));
    EXPECT_EQ(sensors::limitText(s("  -2 ")), s("-2.0"));
    EXPECT_EQ(sensors::limitText(s("  ")), QString());
}

// The chart takes the readings the table counts, with the value as sent and in time order.
TEST(HistoryTable, ReadingsForTheChart) {
    // Five readings, two with a date or time that cannot be parsed (a short date form, hour 25);
    // those two stay out of the chart but still count in the table.
    const QByteArray bytes = reading("02.02.2024", "06:00", "4.5") + reading("01.02.2024", "23:59", "-1.25") +
                             reading("01.02.2024", "07:00", "0.4") + reading("1.2.2024", "08:00", "7") +
                             reading("01.02.2024", "25:00", "7");
    const sensors::History history = sensors::historyOf(bytes);
    ASSERT_EQ(history.readings.size(), 3);
    // Reading minutes are compared against minutes since the epoch, so each expected value is this
    // day start plus hours and minutes.
    const qint64 day = 1706745600 / 60; // 01.02.2024 00:00
    EXPECT_EQ(history.readings[0].minute, day + 7 * 60);
    EXPECT_DOUBLE_EQ(history.readings[0].value, 0.4);
    EXPECT_EQ(history.readings[1].minute, day + 23 * 60 + 59);
    EXPECT_DOUBLE_EQ(history.readings[1].value, -1.25);
    // The first line's reading sorts last: it is on the following day, 24 hours plus 6 hours after
    // the day start.
    EXPECT_EQ(history.readings[2].minute, day + 24 * 60 + 6 * 60);
    EXPECT_DOUBLE_EQ(history.readings[2].value, 4.5);
    // Odd dates and times still count in the table, as before.
    EXPECT_EQ(history.rows.size(), 3);
}

// A year of readings every five minutes on 800 columns: no column twice, every spike kept.
TEST(ReadingsEnvelope, OneColumnPerPixelKeepsTheExtremes) {
    // 365 days every 5 minutes gives 105120 readings, about 131 per column on 800 columns, with
    // two neighbouring spikes among them.
    QList<sensors::HistoryReading> readings;
    const qint64 from = 0;
    const qint64 to = 365 * 1440;
    for (qint64 minute = from; minute < to; minute += 5)
        readings.append({minute, 4.0});
    readings[50000].value = 11.5;
    readings[50001].value = -3.0;
    const auto columns = sensors::envelope(readings, from, to, 800);
    ASSERT_EQ(columns.size(), 800);
    // high and low start at 0 and every other reading is 4.0, so only the two spikes can move
    // them.
    double high = 0;
    double low = 0;
    int total = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].x, i);
        high = std::max(high, columns[i].high);
        low = std::min(low, columns[i].low);
        total += columns[i].count;
    }
    // The counts summing to the reading total shows that each reading lands in exactly one column.
    EXPECT_EQ(total, readings.size());
    EXPECT_EQ(high, 11.5);
    EXPECT_EQ(low, -3.0);
    // A time span of zero or a width of zero gives no columns.
    EXPECT_TRUE(sensors::envelope(readings, from, from, 800).isEmpty());
    EXPECT_TRUE(sensors::envelope(readings, from, to, 0).isEmpty());
}

TEST(ReadingsEnvelope, LimitsFromTheirTexts) {
    EXPECT_EQ(sensors::limitValue(s(" 4,5 ")), 4.5);
    EXPECT_EQ(sensors::limitValue(s("")), std::nullopt);
    // A reading equal to a limit is within it; only values beyond it break it, and a Limits with
    // neither bound set breaks on nothing.
    const sensors::Limits limits{2.0, 8.0};
    EXPECT_TRUE(limits.broken(8.1));
    EXPECT_TRUE(limits.broken(1.9));
    EXPECT_FALSE(limits.broken(8.0));
    EXPECT_FALSE(sensors::Limits{}.broken(100));
}

TEST(SpreadsheetExport, WorkbookMatchesTheHandWrittenFixture) {
    const QByteArray expected = fixture("workbook.xml");
    ASSERT_FALSE(expected.isEmpty());
    const QByteArray bytes =
        spreadsheet::workbook({s("Grund"), s("Größe")}, {{s("Tür offen & <zu>"), s("a\"b'c")}});
    EXPECT_EQ(bytes, expected);

    // A spreadsheet program reads it back as the same texts.
    QXmlStreamReader xml(bytes);
    QStringList data;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Data")
            data << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(data, QStringList({s("Grund"), s("Größe"), s("Tür offen & <zu>"), s("a\"b'c")}));
}

TEST(SpreadsheetExport, WritesOrKeepsTheOldFile) {
    TempDir dir;
    const QString path = dir.write(QStringLiteral("Log.xml"), "old");
    // An existing file is replaced and true returned; a target in a folder that does not exist
    // gives false.
    ASSERT_TRUE(spreadsheet::writeWorkbook(path, {s("A")}, {}));
    EXPECT_EQ(dir.read(QStringLiteral("Log.xml")), spreadsheet::workbook({s("A")}, {}));
    EXPECT_FALSE(spreadsheet::writeWorkbook(dir.file(QStringLiteral("missing/Log.xml")), {s("A")}, {}));
}

// The fields are split in one pass: they must be what a split at every "#" gives, eight at most,
// the eighth ending at the next "#".
TEST(HistoryTable, FieldsOfALine) {
    const char* lines[] = {"",
                           "#",
                           "a",
                           "a#b",
                           "01.02.2026#04:05###login#Thermometer#Kühlraum#4.5#1.2#10.0.0.1",
                           "########",
                           "1#2#3#4#5#6#7#8#9#10",
                           "#x#",
                           "a##b"};
    for (const char* line : lines) {
        // split.value gives an empty array past the last field, so lines with fewer than eight
        // fields expect empty views there, and the ten-field line expects its eighth field to stop
        // at the next "#".
        const QList<QByteArray> split = QByteArray(line).split('#');
        const std::array<QByteArrayView, 8> fields = sensors::historyFields(line);
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(fields[std::size_t(n)], split.value(n)) << line << " field " << n;
    }
}

TEST(HistoryTable, LengthInUtf16OfWellFormedAndBrokenBytes) {
    const QByteArray cases[] = {"",
                                "abc",
                                "0123456789abcdefXYZ",
                                "Kühlraum Süd über 8 Zeichen hinaus",
                                "\xF0\x9F\x8D\x9E Brot und mehr als acht",
                                "12345678\xC3",
                                "abcdefgh\xFF"
                                "abcdefgh",
                                "\xE2\x82\xAC"};
    for (const QByteArray& bytes : cases) {
        const std::optional<qsizetype> length = utf8::utf16Length(bytes);
        const QString text = QString::fromUtf8(bytes);
        // Bytes that survive a round trip through QString unchanged are well-formed and must give
        // the QString length; truncated or invalid sequences must give no length.
        if (text.toUtf8() == bytes)
            EXPECT_EQ(length, text.size()) << bytes.toStdString();
        else
            EXPECT_FALSE(length) << bytes.toStdString();
    }
}
