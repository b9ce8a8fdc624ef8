#pragma once
#include <QDateTime>
#include <QString>

namespace sensors {
// Field n (from 1) of a text split at every separator; empty fields count, a number beyond the
// last field gives the empty text, -1 is the last field.
QString field(const QString& text, int n, QChar separator = u'#');

// 1000 × major + minor of a "major.minor" text, both read like atoi; without "." 1000 × the whole.
int versionNumber(const QString& text);

// "dd.MM.yyyy hh:mm" of a reading; its first ten characters are the day the daily check compares.
QString readingStamp(const QDateTime& at);

// Removes surrounding blanks, tabs, CR and LF, and nothing else.
QString trimBlanks(const QString& text);
} // namespace sensors
