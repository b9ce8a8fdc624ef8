/*
 * Text helpers for sensor messages and history: '#'-separated fields, version numbers, trimming of
 * blanks and time stamps of readings.
 */
#include "sensors/Fields.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <climits>

namespace sensors {

QString field(const QString& text, int n, QChar separator) {
    // With no separator, lastIndexOf gives -1, so the whole text is the last field.
    if (n == -1) {
        const qsizetype last = text.lastIndexOf(separator);
        return text.mid(last + 1);
    }
    if (n < 1)
        return {};
    qsizetype start = 0;
    // Skips n−1 separators. In "a#b#c", n=2 starts after the first '#' and ends at the second,
    // giving "b"; n=4 runs out of separators and gives the empty text.
    for (int i = 1; i < n; ++i) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

int versionNumber(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    // Without a dot the whole text is the major part: "2.15" gives 2015, and "3" gives 3000.
    const qint64 major = numbers::readWhole(dot < 0 ? QStringView(text) : QStringView(text).left(dot));
    const qint64 minor = dot < 0 ? 0 : numbers::readWhole(QStringView(text).mid(dot + 1));
    // Absurd texts saturate rather than overflow.
    return static_cast<int>(std::clamp<qint64>(1000 * major + minor, INT_MIN, INT_MAX));
}

QString trimBlanks(const QString& text) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString readingStamp(const QDateTime& at) {
    const QDate date = at.date();
    const QTime time = at.time();
    // Zero padding keeps the width fixed at sixteen characters, so the date is always the first
    // ten.
    return QString::asprintf("%02d.%02d.%04d %02d:%02d", date.day(), date.month(), date.year(), time.hour(),
                             time.minute());
}

} // namespace sensors
