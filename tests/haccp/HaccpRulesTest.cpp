/*
 * Checks the report rules on the fixture's history and on small hand-made histories. It covers the
 * default period, per-day figures and deviations across both clock changes, the share of time
 * within the limits, the limit trace format, and counting unreadable lines. deviceReport takes a
 * device file name, its history bytes, the current limits, the limit trace and the period. Its
 * DeviceReport feeds limitSteps, unreadableText and reportPages, and the final tests check the
 * text layout of the resulting pages.
 */
#include "HaccpFixture.h"
#include "haccp/HaccpPages.h"
#include "haccp/HaccpReport.h"
#include "support/TempDir.h"
#include "view/Commands.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace haccp;

using namespace haccpfixture;

namespace {

// Wall time in the report zone. It cannot choose a round of the repeated autumn hour, which is why
// that test builds those instants from epoch seconds instead.
QDateTime berlin(int y, int m, int d, int hh, int mm) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm), reportZone());
}
} // namespace

TEST(HaccpRules, DefaultPeriodIsTheLastFullMonth) {
    EXPECT_EQ(parseCommand(s("/haccp")), Command::Haccp);
    // The month before January falls in the previous year.
    EXPECT_EQ(defaultPeriod(QDate(2026, 1, 15)), std::make_pair(QDate(2025, 12, 1), QDate(2025, 12, 31)));
    // February 2026 has 28 days.
    EXPECT_EQ(defaultPeriod(QDate(2026, 3, 1)), std::make_pair(QDate(2026, 2, 1), QDate(2026, 2, 28)));
}

TEST(HaccpRules, DaysAcrossTheSpringChange) {
    // The current limits of 2.0/7.0 together with the trace rebuild which limits were in force at
    // each moment.
    const DeviceReport report = deviceReport(kDevice, marchHistory(), {2.0, 7.0}, {marchChanges(), {}},
                                             QDate(2026, 3, 28), QDate(2026, 3, 30));
    ASSERT_EQ(report.days.size(), 3);
    // The readings on the 27th and the 31st lie outside the period and are not counted.
    EXPECT_EQ(report.readings, 21 + 23 + 25);
    struct Row {
        int readings;
        double lowest, highest, mean;
        qint64 gap;
    };
    const Row expected[] = {
        {21, 4.0, 9.0, (18 * 4.0 + 9.0 + 8.5 + 7.5) / 21, 4 * 3600}, // silent 18:00–22:00
        {23, 1.0, 7.5, (21 * 4.0 + 1.0 + 7.5) / 23, 3600},           // 01:00–03:00 is one real hour
        {25, 4.0, 9.6, (23 * 4.0 + 9.5 + 9.6) / 25, 3600},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(report.days[i].readings, expected[i].readings);
        EXPECT_DOUBLE_EQ(report.days[i].lowest, expected[i].lowest);
        EXPECT_DOUBLE_EQ(report.days[i].highest, expected[i].highest);
        // Compared with a tolerance because the order of summation can change the last bits of the
        // mean.
        EXPECT_NEAR(report.days[i].mean, expected[i].mean, 1e-5);
        EXPECT_EQ(report.days[i].longestGapSecs, expected[i].gap);
    }
}

TEST(HaccpRules, DeviationsUseTheLimitsInForce) {
    const DeviceReport report = deviceReport(kDevice, marchHistory(), {2.0, 7.0}, {marchChanges(), {}},
                                             QDate(2026, 3, 28), QDate(2026, 3, 30));
    // The starting MAX is the old value of the change inside the period, not the current 7.0.
    EXPECT_EQ(report.limitsAtStart.upper, 8.0);
    EXPECT_EQ(report.limitsAtEnd.upper, 7.0);
    EXPECT_EQ(report.limitsAtStart.lower, 2.0);
    // Only Kühlraum 1's change is kept. The Tiefkühler line in the same trace is dropped.
    ASSERT_EQ(report.changes.size(), 1);
    EXPECT_EQ(report.changes[0].who, s("Anna"));
    // The chart's limits: MAX 8.0 from the start, 7.0 from Anna's change on.
    const auto steps = limitSteps(report);
    ASSERT_EQ(steps.size(), 2);
    // An invalid time marks the step that is in force from the start of the period.
    EXPECT_FALSE(steps[0].first.isValid());
    EXPECT_EQ(steps[0].second.upper, 8.0);
    EXPECT_EQ(steps[1].first, report.changes[0].when);
    EXPECT_EQ(steps[1].second.upper, 7.0);
    EXPECT_EQ(steps[1].second.lower, 2.0);

    // 7.5 at 14:00 on the 28th was within MAX 8.0; the same on the 29th after noon was not.
    ASSERT_EQ(report.deviations.size(), 4);
    struct Expected {
        QDateTime start, end;
        qint64 secs;
        bool above;
        double extreme, limit;
        QString reason;
    };
    const Expected expected[] = {
        {berlin(2026, 3, 28, 10, 0), berlin(2026, 3, 28, 12, 0), 7200, true, 9.0, 8.0, s("Tür offen")},
        {berlin(2026, 3, 29, 1, 0), berlin(2026, 3, 29, 3, 0), 3600, false, 1.0, 2.0, QString()},
        {berlin(2026, 3, 29, 15, 0), berlin(2026, 3, 29, 16, 0), 3600, true, 7.5, 7.0, s("Ware eingelagert")},
        // Still open at the period's end: as long as the readings of the period show.
        {berlin(2026, 3, 30, 23, 0), QDateTime(), 1800, true, 9.6, 7.0, s("Kühlung defekt")},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Deviation& d = report.deviations[i];
        EXPECT_EQ(d.start, expected[i].start);
        // An open deviation has an invalid end, so the end is compared only when it is valid.
        EXPECT_EQ(d.end.isValid(), expected[i].end.isValid());
        if (d.end.isValid()) {
            EXPECT_EQ(d.end, expected[i].end);
        }
        // Durations are real seconds: 01:00 to 03:00 on the spring day is 3600.
        EXPECT_EQ(d.durationSecs, expected[i].secs);
        EXPECT_EQ(d.above, expected[i].above);
        EXPECT_NEAR(d.extreme, expected[i].extreme, 1e-5);
        EXPECT_DOUBLE_EQ(d.limit, expected[i].limit);
        EXPECT_EQ(d.reason, expected[i].reason);
    }
}

TEST(HaccpRules, ShareOfTimeWithinAndTheAutumnHour) {
    // The 25-hour day: 02:30 comes twice; the deviation lasts from the first to the second.
    QByteArray history = line("25.10.2026", "01:30", "4.0") + line("25.10.2026", "02:30", "9.0", "Abtauen") +
                         line("25.10.2026", "02:30", "4.0") + line("25.10.2026", "06:30", "4.0");
    // Only an upper limit of 8.0 is set. The empty brace leaves MIN unset, and no trace is passed.
    const DeviceReport autumn =
        deviceReport(kDevice, history, {{}, 8.0}, {}, QDate(2026, 10, 25), QDate(2026, 10, 26));
    ASSERT_EQ(autumn.deviations.size(), 1);
    // From 02:30 summer time to 02:30 winter time is one real hour.
    EXPECT_EQ(autumn.deviations[0].durationSecs, 3600);
    // 01:30 to 06:30 are six real hours, one of them beyond the limit.
    ASSERT_TRUE(autumn.shareWithin);
    // 1 + 1 + 4 real hours, with the hour between the two 02:30 readings beyond the limit.
    EXPECT_NEAR(*autumn.shareWithin, 5.0 / 6.0, 1e-9);
    // 06:30 is 7.5 real hours into the day, 17.5 before its end.
    EXPECT_EQ(autumn.days[0].longestGapSecs, 25 * 3600 - 7 * 3600 - 1800);
    // A day without readings is as long as it really is.
    EXPECT_EQ(autumn.days[1].readings, 0);
    EXPECT_EQ(autumn.days[1].longestGapSecs, 24 * 3600);

    // The October history lies wholly outside March.
    const DeviceReport empty =
        deviceReport(kDevice, history, {{}, 8.0}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(empty.readings, 0);
    // With no readings there is no share at all, rather than 0 or 100 %.
    EXPECT_FALSE(empty.shareWithin);
    EXPECT_TRUE(empty.deviations.isEmpty());
    // Index 28 is 29 March, the spring day of 23 hours.
    EXPECT_EQ(empty.days[28].longestGapSecs, 23 * 3600);
}

TEST(HaccpRules, TraceLinesRoundTripAndBadLinesAreSkipped) {
    TempDir dir;
    const LimitChange change{
        QDateTime(QDate(2026, 3, 29), QTime(12, 0, 5)), kDevice, kWhatMin, QString(), s("2.0"), s("Jür#gen")};
    // Given the Serverdaten folder, appendLimitChange writes Grenzwerte.log inside it. This MIN
    // change has no old value.
    ASSERT_TRUE(appendLimitChange(dir.file(s("Serverdaten")), change));
    // A damaged line between two good ones.
    QFile file(dir.file(s("Serverdaten/Grenzwerte.log")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("kaputt#1\n");
    file.close();
    ASSERT_TRUE(appendLimitChange(dir.file(s("Serverdaten")), change));
    const QList<LimitChange> read = readLimitChanges(dir.file(s("Serverdaten"))).changes;
    // The damaged line is skipped, and both appended copies are read.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].when, change.when);
    EXPECT_EQ(read[0].device, kDevice);
    EXPECT_EQ(read[0].oldValue, QString());
    EXPECT_EQ(read[0].newValue, s("2.0"));
    EXPECT_EQ(read[0].who, s("Jür gen")); // '#' would shift the fields
    // The 29 seconds do not show in the minutes.
    EXPECT_EQ(durationText(3600 + 5 * 60 + 29), s("1:05 h"));
    // Hours do not roll over into days.
    EXPECT_EQ(durationText(25 * 3600), s("25:00 h"));
}

// Damaged lines are counted on their own day, or on the day of the readable line before them; a
// trace line counts for the device it names, or for the report as a whole when it names none.
TEST(HaccpRules, UnreadableLinesAreCountedPerDay) {
    // Two lines are readable readings, one on each day. The rest are broken in different ways: no
    // fields, a bad time, a value that is not a number, empty fields, an empty line, hour 25, and
    // a line cut off after its time.
    const QByteArray history = "kaputt\n" + line("12.10.2026", "06:00", "4.0") +
                               line("12.10.2026", "6:1", "4.0") + line("12.10.2026", "07:00", "abc") +
                               "####\n\n" + line("11.10.2026", "25:00", "4.0") +
                               line("13.10.2026", "06:00", "4.0") + "13.10.2026#06:30\n";
    const LimitTrace trace = readLimitTrace("12.10.2026#08:00:00#Kühlraum 1.dat#MAX#8.0#7.0#Anna\n"
                                            "12.10.2026#8 Uhr#Kühlraum 1.dat#MAX#7.0#6.0#Anna\n"
                                            "zerrissen\n"
                                            "\r\n"
                                            "01.10.2026#08:00:00#Kühlraum 1.dat#MIN\n");
    // Only the first trace line is read, and three of the others count as unreadable.
    ASSERT_EQ(trace.changes.size(), 1);
    ASSERT_EQ(trace.unreadable.size(), 3);
    const DeviceReport report =
        deviceReport(kDevice, history, {{}, 7.0}, trace, QDate(2026, 10, 12), QDate(2026, 10, 13));
    EXPECT_EQ(report.readings, 2);
    // Four broken lines fall on the 12th and one on the 13th.
    const UnreadableLines history12and13{{QDate(2026, 10, 12), 4}, {QDate(2026, 10, 13), 1}};
    EXPECT_EQ(report.unreadableHistory, history12and13);
    // The count chooses singular or plural per day.
    EXPECT_EQ(unreadableText(report.unreadableHistory),
              s("4 unlesbare Zeilen am 12.10.2026, 1 unlesbare Zeile am 13.10.2026"));
    const UnreadableLines trace12{{QDate(2026, 10, 12), 1}};
    // Only the broken trace line dated the 12th that names Kühlraum 1 counts for this device. The
    // one from 1 October lies before the period.
    EXPECT_EQ(report.unreadableTrace, trace12);
    // The line that names no device counts for the report as a whole, on the day of the readable
    // line before it.
    EXPECT_EQ(unreadableWithoutDevice(trace, QDate(2026, 10, 12)), trace12);
    // The trace line before the period hides nothing of it.
    EXPECT_TRUE(unreadableWithoutDevice(trace, QDate(2026, 10, 13)).isEmpty());
    // A file without any readable date.
    EXPECT_EQ(unreadableText(deviceReport(kDevice, "x\ny\n", {}, {}, QDate(2026, 10, 12), QDate(2026, 10, 13))
                                 .unreadableHistory),
              s("2 unlesbare Zeilen ohne Datum"));
}

// The hour that comes twice: the trace keeps which round a change was made in, and the report
// marks both rounds.
TEST(HaccpRules, RepeatedAutumnHourIsMarked) {
    // 01:30 plus one hour is the first 02:30, in summer time. One more hour gives the same wall
    // time again in winter time.
    const QDateTime first =
        QDateTime::fromSecsSinceEpoch(berlin(2026, 10, 25, 1, 30).toSecsSinceEpoch() + 3600, reportZone());
    const QDateTime second = QDateTime::fromSecsSinceEpoch(first.toSecsSinceEpoch() + 3600, reportZone());
    ASSERT_EQ(second.time(), first.time());
    // Only the repeated hour carries a summer or winter mark. Ordinary times on either change day
    // carry none.
    EXPECT_EQ(stampText(first), s("25.10.2026 02:30 MESZ"));
    EXPECT_EQ(stampText(second), s("25.10.2026 02:30 MEZ"));
    EXPECT_EQ(stampText(berlin(2026, 10, 25, 3, 30)), s("25.10.2026 03:30"));
    EXPECT_EQ(stampText(berlin(2026, 3, 29, 3, 30)), s("29.03.2026 03:30"));

    LimitChange change{second.toLocalTime(), kDevice, kWhatMax, s("8.0"), s("7.0"), s("Anna")};
    const QString traced = traceLine(change);
    // The second round is written with " MEZ" after the seconds.
    EXPECT_EQ(traced, s("25.10.2026#02:30:00 MEZ#Kühlraum 1.dat#MAX#8.0#7.0#Anna"));
    for (const QDateTime& when : {first, second}) {
        change.when = when.toLocalTime();
        const std::optional<LimitChange> read = parseTraceLine(traceLine(change));
        ASSERT_TRUE(read);
        // Both rounds read back to their own instant, so the mark decides which 02:30 is meant.
        EXPECT_EQ(read->when.toSecsSinceEpoch(), when.toSecsSinceEpoch());
    }
    // An unknown zone suffix makes the whole line unreadable.
    EXPECT_FALSE(parseTraceLine(s("25.10.2026#02:30:00 MEZZ#Kühlraum 1.dat#MAX#8.0#7.0#Anna")));
}

namespace {
// Page geometry passed to reportPages and used by the width check below.
const printpage::Paper kA4{600, 600, 4724, 200, 6803};

// Collects the text items of all pages in the order they are stored.
QStringList textsOf(const QList<printpage::Items>& pages) {
    QStringList texts;
    for (const printpage::Items& page : pages)
        for (const printpage::Item& item : page)
            if (item.kind == printpage::Item::Kind::Text)
                texts.append(item.text);
    return texts;
}
} // namespace

// A device without readings still shows its limits and their changes; a reason names who gave it.
TEST(HaccpPages, LimitsOfEveryDeviceAndWhoGaveAReason) {
    // Switched-off changes for a device that has no history.
    const QList<LimitChange> changes{{QDateTime(QDate(2026, 3, 28), QTime(9, 0)), s("Tiefkühler.dat"),
                                      kWhatSwitchedOff, s("0"), s("1"), s("Anna")},
                                     {QDateTime(QDate(2026, 3, 28), QTime(17, 0)), s("Tiefkühler.dat"),
                                      kWhatSwitchedOff, s("1"), s("0"), s("Ben")}};
    // The middle line names Jürgen in the field after the reason, which line() leaves empty.
    const QByteArray history =
        line("28.03.2026", "06:00", "4.0") +
        "28.03.2026#07:00#Tür offen#Jürgen#login#Thermometer#Kühlraum 1#9.5#1.2#1.2.3.4\n" +
        line("28.03.2026", "08:00", "4.0");
    const QList<DeviceReport> reports{
        deviceReport(kDevice, history, {{}, 8.0}, {changes, {}}, QDate(2026, 3, 28), QDate(2026, 3, 28)),
        deviceReport(s("Tiefkühler.dat"), {}, {{}, -18.0}, {changes, {}}, QDate(2026, 3, 28),
                     QDate(2026, 3, 28))};
    ASSERT_EQ(reports[0].deviations.size(), 1);
    EXPECT_EQ(reports[0].deviations[0].reasonBy, s("Jürgen"));
    const QStringList texts = textsOf(
        reportPages({s("Backstube"), QDate(2026, 3, 28), QDate(2026, 3, 28), {}, {}, {}}, reports, kA4));
    // The switched-off values 0 and 1 print as nein and ja, a missing MIN prints as keiner, and
    // device names lose ".dat".
    const QStringList wanted{s("Tür offen (von Jürgen)"),
                             s("Gerät: Tiefkühler"),
                             s("Grenzwerte zu Beginn: MIN keiner   MAX -18.0"),
                             s("28.03.2026 09:00:00   Ausgeschaltet von nein auf ja   durch Anna"),
                             s("28.03.2026 17:00:00   Ausgeschaltet von ja auf nein   durch Ben"),
                             s("Keine Messwerte im Zeitraum.")};
    // A wrapped cell reads as one text.
    const QString all = texts.join(u'\n');
    // A text counts as found if it appears with either newline or space joining, since a wrapped
    // cell is split across items.
    for (const QString& text : wanted)
        EXPECT_TRUE(all.contains(text) || texts.join(u' ').contains(text)) << text.toStdString() << "\n"
                                                                           << all.toStdString();
    // The device's heading comes before its note that it has no readings.
    EXPECT_LT(texts.indexOf(s("Gerät: Tiefkühler")), texts.indexOf(s("Keine Messwerte im Zeitraum.")));
}

// 20 devices over a month: every text within the printable width and clear of its neighbours on
// the line, and every page a day table runs onto has the table's header above its rows.
TEST(HaccpPages, WideReportsWrapAndTablesKeepTheirHeader) {
    QByteArray history;
    // Every fifth day has -12.5, below MIN 2.0, with a long reason, so the deviation tables must
    // wrap their cells.
    for (int day = 1; day <= 31; ++day)
        history += line(QString::asprintf("%02d.03.2026", day).toLatin1(), "06:00", day % 5 ? "4.0" : "-12.5",
                        day % 5 ? "" : "Abtauung der Verdampferlamellen nach Herstellerangabe");
    QList<DeviceReport> reports;
    for (int n = 1; n <= 20; ++n)
        reports.append(deviceReport(QStringLiteral("Kühlraum Backstube Nord %1.dat").arg(n), history,
                                    {2.0, 8.0}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31)));
    const QList<printpage::Items> pages =
        reportPages({s("Backstube"), QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}, {}}, reports, kA4);
    // The printable right edge lies 15 mm in from the page width.
    const int right = kA4.widthPx - 15 * kA4.pixelsPerMm();
    int continued = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // Text items are grouped into lines by their y position.
        QMap<int, QList<printpage::Item>> rows;
        int header = -1;
        for (const printpage::Item& item : pages[p]) {
            if (item.kind != printpage::Item::Kind::Text)
                continue;
            EXPECT_LE(item.box.x() + estimatedWidth(item.text, item.font), right) << item.text.toStdString();
            rows[item.box.y()].append(item);
            // The first "Datum" on a page is the day table's header.
            if (item.text == s("Datum") && header < 0)
                header = item.box.y();
            if (item.text.endsWith(s("Tageswerte (Fortsetzung)")))
                ++continued;
            // A cell that is just a date is a day-table row, and it must sit below a header on the
            // same page.
            if (QDate::fromString(item.text, s("dd.MM.yyyy")).isValid()) {
                EXPECT_TRUE(header >= 0 && header < item.box.y())
                    << "page " << p + 1 << " " << item.text.toStdString();
            }
        }
        // Within a line, each text must end before its right-hand neighbour begins.
        for (QList<printpage::Item>& row : rows) {
            std::sort(row.begin(), row.end(),
                      [](const auto& a, const auto& b) { return a.box.x() < b.box.x(); });
            for (qsizetype i = 0; i + 1 < row.size(); ++i)
                EXPECT_LE(row[i].box.x() + estimatedWidth(row[i].text, row[i].font), row[i + 1].box.x())
                    << row[i].text.toStdString() << " | " << row[i + 1].text.toStdString();
        }
    }
    // At least one day table must run onto a further page.
    EXPECT_GT(continued, 0);
    // Every device is named in the title block.
    const QString title = textsOf(pages).mid(0, 12).join(u' ');
    EXPECT_TRUE(title.contains(s("Kühlraum Backstube Nord 20"))) << title.toStdString();
}
