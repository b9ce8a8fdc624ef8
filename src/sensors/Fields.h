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
    // One pass over the bytes: the fields are a few bytes each, too short for a search per field.
    const char* const data = line.data();
    const qsizetype size = line.size();
    qsizetype start = 0;
    std::size_t n = 0;
    for (qsizetype at = 0; at < size && n < 7; ++at)
        if (data[at] == '#') {
            fields[n++] = QByteArrayView(data + start, at - start);
            start = at + 1;
        }
    if (n < 8) {
        qsizetype end = start;
        while (end < size && data[end] != '#')
            ++end;
        fields[n] = QByteArrayView(data + start, end - start);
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
