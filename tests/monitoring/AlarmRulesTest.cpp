#include "monitoring/AlarmRules.h"
#include "monitoring/AlarmMail.h"

#include <gtest/gtest.h>
#include <ctime>

using namespace monitoring;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QDateTime kStart(QDate(2024, 3, 9), QTime(2, 13));
const DeviceLimits kCold{2.0, 8.0};

// One step of a timeline: minutes after the start, then a reading (value) or only a tick.
struct Step {
    int minute;
    std::optional<double> value;
};

struct Case {
    const char* name;
    QList<Step> steps;
    // Each mail as "minute kind[+]" (+ for a repeat).
    QStringList expected;
};

QString kindName(AlarmKind kind) {
    switch (kind) {
    case AlarmKind::Above:
        return QStringLiteral("above");
    case AlarmKind::Below:
        return QStringLiteral("below");
    case AlarmKind::Silent:
        return QStringLiteral("silent");
    case AlarmKind::AllClear:
        return QStringLiteral("clear");
    case AlarmKind::NoBroker:
        return QStringLiteral("nobroker");
    case AlarmKind::BrokerBack:
        return QStringLiteral("brokerback");
    }
    return {};
}

QStringList run(const QList<Step>& steps, AlarmTiming timing = {}) {
    AlarmRules rules(timing);
    QStringList mails;
    for (const Step& step : steps) {
        const QDateTime now = kStart.addSecs(qint64(step.minute) * 60);
        QList<AlarmEvent> events;
        if (step.value)
            events += rules.reading(QStringLiteral("Kühlraum 1"), *step.value, kCold, now);
        events += rules.tick(now);
        for (const AlarmEvent& e : events)
            mails.append(QString::number(step.minute) + u' ' + kindName(e.kind) + (e.repeated ? "+" : ""));
    }
    return mails;
}
} // namespace

TEST(AlarmRules, OneMailPerConditionAndDeviceNeverOnePerReading) {
    const QList<Case> cases = {
        {"in range all the time", {{0, 5.0}, {10, 5.1}, {20, 4.9}, {29, 5.0}}, {}},
        {"open door shorter than the delay", {{0, 9.0}, {5, 9.5}, {10, 9.1}, {14, 7.5}, {20, 7.0}}, {}},
        {"breach that outlasts the delay mails once, then the all-clear",
         {{0, 9.4}, {5, 9.6}, {10, 9.8}, {15, 9.9}, {16, 10.0}, {25, 10.1}, {30, 6.0}},
         {"15 above", "30 clear"}},
        {"the delay counts from the first reading beyond, not the last",
         {{0, 9.0}, {14, 9.0}, {15, std::nullopt}},
         {"15 above"}},
        {"below the minimum likewise", {{0, 1.0}, {15, 1.2}, {20, 3.0}}, {"15 below", "20 clear"}},
        {"a breach that flips side starts its delay anew",
         {{0, 9.0}, {10, 1.0}, {24, 1.0}, {25, 1.0}},
         {"25 below"}},
        {"exactly on the limit is in range", {{0, 8.0}, {20, 2.0}, {25, 8.0}}, {}},
        {"repeated every four hours while it stands",
         {{0, 9.0}, {15, 9.0}, {29, 9.0}, {254, 9.0}, {255, 9.0}, {256, 9.0}, {495, 9.0}, {496, 5.0}},
         {"15 above", "255 above+", "495 above+", "496 clear"}},
        {"silence is an alarm, the next reading ends it",
         {{0, 5.0}, {30, std::nullopt}, {31, std::nullopt}, {40, std::nullopt}, {50, 5.0}},
         {"31 silent", "50 clear"}},
        {"silence repeats too",
         {{0, 5.0}, {31, std::nullopt}, {270, std::nullopt}, {271, std::nullopt}},
         {"31 silent", "271 silent+"}},
        {"breach, then silence, then back in range: three mails",
         {{0, 9.4}, {15, 9.4}, {46, std::nullopt}, {60, 5.0}},
         {"15 above", "46 silent", "60 clear"}},
        {"a sensor back from silence still beyond its limit gets no all-clear",
         {{0, 9.4}, {15, 9.4}, {46, std::nullopt}, {60, 9.4}, {70, 5.0}},
         {"15 above", "46 silent", "70 clear"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.steps), c.expected) << c.name;
}

// The rules keep their moments in UTC; what they hand out reads as the local time it was given.
TEST(AlarmRules, MomentsComeBackAsLocalTime) {
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    AlarmRules rules;
    const QDateTime start(QDate(2026, 7, 1), QTime(2, 13));
    rules.reading(QStringLiteral("Kühlraum 1"), 9.0, kCold, start);
    const QList<AlarmEvent> events = rules.tick(start.addSecs(15 * 60));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].since.toString(QStringLiteral("dd.MM. HH:mm")), s("01.07. 02:13"));
    EXPECT_EQ(rules.breachSince(QStringLiteral("Kühlraum 1")).toString(QStringLiteral("HH:mm")), s("02:13"));
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(AlarmRules, TimingFromTheSettings) {
    const AlarmTiming quick{5, 10, 1};
    EXPECT_EQ(run({{0, 9.0}, {4, 9.0}, {5, 9.0}, {65, 9.0}}, quick), QStringList({"5 above", "65 above+"}));
    EXPECT_EQ(run({{0, 5.0}, {11, std::nullopt}}, quick), QStringList({"11 silent"}));
}

TEST(AlarmRules, DevicesAreApartAndSwitchedOffOnesStayQuiet) {
    AlarmRules rules;
    rules.reading(QStringLiteral("A"), 9.0, kCold, kStart);
    rules.reading(QStringLiteral("B"), 9.0, kCold, kStart);
    rules.seed(QStringLiteral("C"), kStart.addSecs(-3600)); // known from before the start
    const QList<AlarmEvent> events = rules.tick(kStart.addSecs(15 * 60), {QStringLiteral("B")});
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].device, "A");
    EXPECT_EQ(events[0].kind, AlarmKind::Above);
    EXPECT_EQ(events[1].device, "C");
    EXPECT_EQ(events[1].kind, AlarmKind::Silent);
    EXPECT_EQ(events[1].since, kStart.addSecs(-3600));
}

TEST(AlarmMail, GermanTextsWithDeviceValuesLimitsSinceAndWorkspace) {
    AlarmEvent above{s("Kühlraum 1"), AlarmKind::Above, 9.4, kCold, kStart, false};
    MailText text = alarmText(above, s("Bäckerei Korn"));
    EXPECT_EQ(text.subject, s("[Bäckerei Korn] Kühlraum 1: 9.4 °C über MAX 8.0 seit 02:13"));
    EXPECT_TRUE(text.body.contains(s("Arbeitsbereich \"Bäckerei Korn\""))) << text.body.toStdString();
    EXPECT_TRUE(text.body.contains(s("Grenzen: MIN 2.0, MAX 8.0")));
    EXPECT_TRUE(text.body.contains(s("Abweichung seit: 09.03.2024 02:13")));

    AlarmEvent silent{s("Kühlraum 1"), AlarmKind::Silent, 5.0, kCold, kStart, true};
    text = alarmText(silent, s("Korn"));
    EXPECT_EQ(text.subject, s("[Korn] Weiterhin: Kühlraum 1: keine Messung seit 02:13"));
    AlarmEvent clear{s("Kühlraum 1"), AlarmKind::AllClear, 6.0, kCold, kStart, false};
    EXPECT_EQ(alarmText(clear, s("Korn")).subject, s("[Korn] Entwarnung Kühlraum 1: 6.0 °C seit 02:13"));
}

TEST(AlarmMail, MessageHeadersAreEncodedAndCannotBeInjected) {
    const QByteArray mail =
        composeMessage(s("alarm@baeckerei.example"), {s("a@example.org"), s("b@example.org")},
                       {s("Kühlraum\r\nBcc: evil@example.org"), s("Zeile 1\nZeile 2")}, kStart);
    const QByteArray headers = mail.left(mail.indexOf("\r\n\r\n"));
    EXPECT_FALSE(headers.contains("\r\nBcc:"));
    EXPECT_TRUE(headers.contains("Subject: =?UTF-8?B?"));
    EXPECT_TRUE(headers.contains("To: <a@example.org>, <b@example.org>"));
    EXPECT_TRUE(mail.endsWith("\r\n\r\nZeile 1\r\nZeile 2\r\n"));
    for (const QByteArray& line : headers.split('\n'))
        EXPECT_LE(line.size(), 78) << line.toStdString();
}
