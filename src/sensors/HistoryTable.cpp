#include "sensors/HistoryTable.h"

#include "platform/Numbers.h"
#include "sensors/Fields.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>
#include <optional>

namespace sensors {
namespace {
// "07.03.2024" and "05:04" as minutes since the epoch; nullopt for anything else. The day of the
// previous line is kept: a file holds a few hundred lines per date.
class Minutes {
public:
    std::optional<qint64> of(const QString& date, const QString& time) {
        if (date != m_date) {
            m_date = date;
            const QDate day = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
            m_dayStart =
                day.isValid()
                    ? std::optional<qint64>(QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() / 60)
                    : std::nullopt;
        }
        const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm"));
        if (!m_dayStart || !clock.isValid())
            return std::nullopt;
        return *m_dayStart + clock.hour() * 60 + clock.minute();
    }

private:
    QString m_date;
    std::optional<qint64> m_dayStart;
};

struct Day {
    int minimum = 0;
    int maximum = 0;
    QString first;
    QString last;
    int count = 0;
    QString reason;
};

} // namespace

QStringList historyHeaders() {
    return {QStringLiteral("Datum"), QStringLiteral("Zeit"),           QStringLiteral("Art"),
            QStringLiteral("Name"),  QStringLiteral("Wert min - max"), QStringLiteral("Grund bei Fehler"),
            QStringLiteral("IP")};
}

double historyColumnShare(int column) {
    switch (column) {
    case kNameColumn:
        return 0.2;
    case kReasonColumn:
        return 0.3;
    default:
        return 0.1;
    }
}

QStringList historyDevices(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int byCase = a.compare(b, Qt::CaseInsensitive);
        return byCase != 0 ? byCase < 0 : a < b;
    });
    return names;
}

History historyOf(const QByteArray& utf8) {
    History history;
    const QString text = QString::fromUtf8(utf8);
    std::map<QString, Day> days; // QString's operator< compares code unit by code unit
    QString type;
    QString name;
    QString address;
    Minutes minutes;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = text.size();
        QString line = text.mid(pos, end - pos);
        pos = end + 1;
        if (line.size() > kMaxHistoryLine)
            break;
        if (const qsizetype nul = line.indexOf(QChar(0)); nul >= 0)
            line.truncate(nul);
        line = trimBlanks(line);

        const QString date = field(line, 1);
        const QString time = field(line, 2);
        const QString reason = field(line, 3);
        const QString valueText = field(line, 8);
        type = field(line, 6);
        name = field(line, 7);
        address = field(line, -1);
        if (date.isEmpty() || time.isEmpty() || valueText.isEmpty())
            continue;
        const int value = numbers::readWhole(valueText);
        if (value == 0 && valueText != u"0")
            continue;

        Day& day = days[date];
        if (++day.count == 1) {
            day.minimum = day.maximum = value;
            day.first = day.last = time;
        } else {
            day.minimum = std::min(day.minimum, value);
            day.maximum = std::max(day.maximum, value);
            if (time < day.first)
                day.first = time;
            if (time > day.last)
                day.last = time;
        }
        if (day.reason.isEmpty() && !reason.isEmpty())
            day.reason = reason;
        if (const auto minute = minutes.of(date, time))
            history.readings.append({*minute, numbers::readDecimal(valueText)});
    }
    // Lines are appended as readings come, but a clock set back must not fold the chart.
    std::stable_sort(history.readings.begin(), history.readings.end(),
                     [](const HistoryReading& a, const HistoryReading& b) { return a.minute < b.minute; });

    QList<QStringList>& rows = history.rows;
    rows.reserve(qsizetype(days.size()));
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        const Day& day = it->second;
        rows.append(
            {it->first,
             QStringLiteral("%1 - %2 Einträge: %3").arg(day.first, day.last, QString::number(day.count)),
             type, name, QStringLiteral("%1 - %2").arg(day.minimum).arg(day.maximum), day.reason, address});
    }
    return history;
}

History readHistory(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return historyOf(file.readAll());
}

std::optional<double> limitValue(const QString& text) {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    trimmed.replace(u',', u'.');
    return numbers::readDecimal(trimmed);
}

QString limitText(const QString& text) {
    const std::optional<double> value = limitValue(text);
    return value ? QString::asprintf("%.1f", *value) : QString();
}
} // namespace sensors
