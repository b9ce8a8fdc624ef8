#pragma once
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <array>

namespace sensors {
// Field n (from 1) of a text split at every separator; empty fields count, a number beyond the
// last field gives the empty text, -1 is the last field.
QString field(const QString& text, int n, QChar separator = u'#');

// Fields 1 to 8 of a history line's bytes ('#'-separated) in one pass; missing ones are empty.
// Inline: it runs for every line of years of history.
inline std::array<QByteArrayView, 8> historyFields(QByteArrayView line) {
    std::array<QByteArrayView, 8> fields;
    for (qsizetype start = 0, n = 0; n < 8; ++n) {
        const qsizetype end = line.indexOf('#', start);
        fields[n] = line.sliced(start, (end < 0 ? line.size() : end) - start);
        if (end < 0)
            break;
        start = end + 1;
    }
    return fields;
}

// 1000 × major + minor of a "major.minor" text, both read like atoi; without "." 1000 × the whole.
int versionNumber(const QString& text);

// "dd.MM.yyyy hh:mm" of a reading; its first ten characters are the day the daily check compares.
QString readingStamp(const QDateTime& at);

// Removes surrounding blanks, tabs, CR and LF, and nothing else.
QString trimBlanks(const QString& text);
} // namespace sensors
