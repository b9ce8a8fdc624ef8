#include "HaccpFixture.h"
#include "haccp/HaccpReport.h"
#include "support/TempDir.h"
#include "view/Commands.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace haccp;

using namespace haccpfixture;

namespace {

QDateTime berlin(int y, int m, int d, int hh, int mm) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm), reportZone());
}
} // namespace

TEST(HaccpRules, DefaultPeriodIsTheLastFullMonth) {
    EXPECT_EQ(parseCommand(s("/haccp")), Command::Haccp);
    EXPECT_EQ(defaultPeriod(QDate(2026, 1, 15)), std::make_pair(QDate(2025, 12, 1), QDate(2025, 12, 31)));
    EXPECT_EQ(defaultPeriod(QDate(2026, 3, 1)), std::make_pair(QDate(2026, 2, 1), QDate(2026, 2, 28)));
}

TEST(HaccpRules, DaysAcrossTheSpringChange) {
    const DeviceReport report = deviceReport(kDevice, marchHistory(), {2.0, 7.0}, {marchChanges(), {}},
                                             QDate(2026, 3, 28), QDate(2026, 3, 30));
    ASSERT_EQ(report.days.size(), 3);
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
        EXPECT_NEAR(report.days[i].mean, expected[i].mean, 1e-5);
        EXPECT_EQ(report.days[i].longestGapSecs, expected[i].gap);
    }
}

TEST(HaccpRules, DeviationsUseTheLimitsInForce) {
    const DeviceReport report = deviceReport(kDevice, marchHistory(), {2.0, 7.0}, {marchChanges(), {}},
                                             QDate(2026, 3, 28), QDate(2026, 3, 30));
    EXPECT_EQ(report.limitsAtStart.upper, 8.0);
    EXPECT_EQ(report.limitsAtEnd.upper, 7.0);
    EXPECT_EQ(report.limitsAtStart.lower, 2.0);
    ASSERT_EQ(report.changes.size(), 1);
    EXPECT_EQ(report.changes[0].who, s("Anna"));
    // The chart's limits: MAX 8.0 from the start, 7.0 from Anna's change on.
    const auto steps = limitSteps(report);
    ASSERT_EQ(steps.size(), 2);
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
        EXPECT_EQ(d.end.isValid(), expected[i].end.isValid());
        if (d.end.isValid()) {
            EXPECT_EQ(d.end, expected[i].end);
        }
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
    const DeviceReport autumn =
        deviceReport(kDevice, history, {{}, 8.0}, {}, QDate(2026, 10, 25), QDate(2026, 10, 26));
    ASSERT_EQ(autumn.deviations.size(), 1);
    EXPECT_EQ(autumn.deviations[0].durationSecs, 3600);
    // 01:30 to 06:30 are six real hours, one of them beyond the limit.
    ASSERT_TRUE(autumn.shareWithin);
    EXPECT_NEAR(*autumn.shareWithin, 5.0 / 6.0, 1e-9);
    // 06:30 is 7.5 real hours into the day, 17.5 before its end.
    EXPECT_EQ(autumn.days[0].longestGapSecs, 25 * 3600 - 7 * 3600 - 1800);
    // A day without readings is as long as it really is.
    EXPECT_EQ(autumn.days[1].readings, 0);
    EXPECT_EQ(autumn.days[1].longestGapSecs, 24 * 3600);

    const DeviceReport empty =
        deviceReport(kDevice, history, {{}, 8.0}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(empty.readings, 0);
    EXPECT_FALSE(empty.shareWithin);
    EXPECT_TRUE(empty.deviations.isEmpty());
    EXPECT_EQ(empty.days[28].longestGapSecs, 23 * 3600);
}

TEST(HaccpRules, TraceLinesRoundTripAndBadLinesAreSkipped) {
    TempDir dir;
    const LimitChange change{
        QDateTime(QDate(2026, 3, 29), QTime(12, 0, 5)), kDevice, kWhatMin, QString(), s("2.0"), s("Jür#gen")};
    ASSERT_TRUE(appendLimitChange(dir.file(s("Serverdaten")), change));
    // A damaged line between two good ones.
    QFile file(dir.file(s("Serverdaten/Grenzwerte.log")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("kaputt#1\n");
    file.close();
    ASSERT_TRUE(appendLimitChange(dir.file(s("Serverdaten")), change));
    const QList<LimitChange> read = readLimitChanges(dir.file(s("Serverdaten"))).changes;
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].when, change.when);
    EXPECT_EQ(read[0].device, kDevice);
    EXPECT_EQ(read[0].oldValue, QString());
    EXPECT_EQ(read[0].newValue, s("2.0"));
    EXPECT_EQ(read[0].who, s("Jür gen")); // '#' would shift the fields
    EXPECT_EQ(durationText(3600 + 5 * 60 + 29), s("1:05 h"));
    EXPECT_EQ(durationText(25 * 3600), s("25:00 h"));
}
