#include "sensors/HistoryTable.h"

#include "platform/Numbers.h"
#include "platform/Utf8.h"
#include "sensors/Fields.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>

namespace sensors {
namespace {
// QString::fromUtf8 drops a leading byte-order mark; inside a file it is a character like any other.
QString textOf(QByteArrayView bytes) {
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    return QChar(0xFEFF) + textOf(bytes.sliced(3));
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The order of the texts as QString compares them (UTF-16 code units); bytes of ASCII compare alike.
bool textLess(QByteArrayView a, QByteArrayView b) {
    if (isAscii(a) && isAscii(b))
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    return textOf(a) < textOf(b);
}

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "HH:mm" read without building a QTime for every line; anything else goes the long way.
std::optional<int> minuteOfDay(QByteArrayView time) {
    const auto digit = [&](int i) { return time[i] >= '0' && time[i] <= '9'; };
    if (time.size() == 5 && digit(0) && digit(1) && time[2] == ':' && digit(3) && digit(4)) {
        const int hour = (time[0] - '0') * 10 + (time[1] - '0');
        const int minute = (time[3] - '0') * 10 + (time[4] - '0');
        if (hour < 24 && minute < 60)
            return hour * 60 + minute;
        return std::nullopt;
    }
    const QTime clock = QTime::fromString(textOf(time), QStringLiteral("HH:mm"));
    return clock.isValid() ? std::optional<int>(clock.hour() * 60 + clock.minute()) : std::nullopt;
}

// "07.03.2024" and "05:04" as minutes since the epoch; nullopt for anything else. The day of the
// previous line is kept: a file holds a few hundred lines per date.
class Minutes {
public:
    std::optional<qint64> of(QByteArrayView date, QByteArrayView time) {
        if (date != m_date) {
            m_date = date.toByteArray();
            const QDate day = QDate::fromString(textOf(date), QStringLiteral("dd.MM.yyyy"));
            m_dayStart =
                day.isValid()
                    ? std::optional<qint64>(QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() / 60)
                    : std::nullopt;
        }
        if (!m_dayStart)
            return std::nullopt;
        const std::optional<int> minute = minuteOfDay(time);
        if (!minute)
            return std::nullopt;
        return *m_dayStart + *minute;
    }

private:
    QByteArray m_date;
    std::optional<qint64> m_dayStart;
};

// Views into the file's bytes, or into a mended line kept for the whole reading.
struct Day {
    int minimum = 0;
    int maximum = 0;
    QByteArrayView first;
    QByteArrayView last;
    int count = 0;
    QByteArrayView reason;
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

// Works on the bytes: a history of years holds close to a million lines. A line that is not
// well-formed UTF-8 is brought into the form QString would give it, so that the rows are the same as when the
// whole file is read as text.
History historyOf(const QByteArray& utf8) {
    History history;
    QHash<QByteArray, Day> days;
    QByteArray currentDate;
    Day* current = nullptr; // the day of the previous line: a file holds hundreds of lines per day
    QByteArrayView lastLine;
    std::vector<QByteArray> mended; // lines brought into form, kept while views point into them
    Minutes minutes;
    const char* const data = utf8.constData();
    const qsizetype size = utf8.size();
    // The file's own byte-order mark is no part of its first line.
    qsizetype pos = utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    history.readings.reserve(size / 64); // a line of history is some 70 bytes
    while (pos < size) {
        const char* newline = static_cast<const char*>(std::memchr(data + pos, '\n', size_t(size - pos)));
        const qsizetype end = newline ? newline - data : size;
        QByteArrayView line(data + pos, end - pos);
        pos = end + 1;
        if (const std::optional<qsizetype> length = utf8::utf16Length(line)) {
            if (*length > kMaxHistoryLine)
                break;
        } else {
            const QString text = textOf(line);
            if (text.size() > kMaxHistoryLine)
                break;
            mended.push_back(text.toUtf8());
            line = mended.back();
        }
        if (const qsizetype nul = line.indexOf('\0'); nul >= 0)
            line.truncate(nul);
        while (!line.isEmpty() && isBlankByte(line.front()))
            line = line.sliced(1);
        while (!line.isEmpty() && isBlankByte(line.back()))
            line.chop(1);
        // Type, name and address come from the last line.
        lastLine = line;

        const std::array<QByteArrayView, 8> fields = historyFields(line);
        const QByteArrayView date = fields[0];
        const QByteArrayView time = fields[1];
        const QByteArrayView valueText = fields[7];
        if (date.isEmpty() || time.isEmpty() || valueText.isEmpty())
            continue;
        // Every reading that is a number counts, -0.5 and 0.4 too; the day's lowest and highest
        // stay whole numbers as the table always showed them.
        const std::optional<double> reading = numbers::readNumber(valueText);
        if (!reading)
            continue;
        const int value = numbers::readWhole(valueText);

        if (!current || date != currentDate) {
            currentDate = date.toByteArray();
            current = &days[currentDate];
        }
        Day& day = *current;
        if (++day.count == 1) {
            day.minimum = day.maximum = value;
            day.first = day.last = time;
        } else {
            day.minimum = std::min(day.minimum, value);
            day.maximum = std::max(day.maximum, value);
            if (textLess(time, day.first))
                day.first = time;
            if (textLess(day.last, time))
                day.last = time;
        }
        if (day.reason.isEmpty())
            day.reason = fields[2];
        if (const auto minute = minutes.of(date, time))
            history.readings.append({*minute, *reading});
    }
    // Lines are appended as readings come, but a clock set back must not fold the chart.
    const auto earlier = [](const HistoryReading& a, const HistoryReading& b) { return a.minute < b.minute; };
    if (!std::is_sorted(history.readings.begin(), history.readings.end(), earlier))
        std::stable_sort(history.readings.begin(), history.readings.end(), earlier);

    const QString last = textOf(lastLine);
    const QString type = field(last, 6);
    const QString name = field(last, 7);
    const QString address = field(last, -1);
    QList<std::pair<QString, const Day*>> sorted;
    sorted.reserve(days.size());
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        sorted.append({textOf(it.key()), &it.value()});
    // Newest date text first, compared code unit by code unit.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return b.first < a.first; });

    QList<QStringList>& rows = history.rows;
    rows.reserve(sorted.size());
    for (const auto& [date, day] : sorted)
        rows.append({date,
                     QStringLiteral("%1 - %2 Einträge: %3")
                         .arg(textOf(day->first), textOf(day->last), QString::number(day->count)),
                     type, name, QStringLiteral("%1 - %2").arg(day->minimum).arg(day->maximum),
                     textOf(day->reason), address});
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
