#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Tables as a spreadsheet program saves them (order files of branches, price lists of suppliers):
// ";" or "," between cells, cells in double quotes that may hold either and line breaks, UTF-8 with
// or without byte-order mark or Windows-1252, CR LF or LF.
namespace csv {

struct Row {
    QStringList cells;
    int line = 0; // where the row starts in the file, from 1
};

struct Table {
    QList<Row> rows; // the header first; empty lines are left out
    QChar separator = u';';
    bool windows1252 = false;
    // What could not be read as written, with its line ("Zeile 7: Anführungszeichen nicht geschlossen").
    QStringList problems;
};

// The separator is the one of ";" and "," found more often outside quotes in the first line.
Table read(const QByteArray& bytes);

// The decimal mark a file's numbers use: "," when a number cell holds a "," and none a ".",
// otherwise ".". Said per file, so that "1,29" and "1.29" never mean the same in one file by chance.
QChar decimalMarkOf(const Table& table, const QList<int>& numberColumns);
// A decimal number with that mark, blanks around it allowed; a thousands mark (the other one) only
// between groups of three digits ("1.234,5"). Nothing for anything else ("12 kg", "1,2,3").
std::optional<double> number(const QString& text, QChar decimalMark);
// A whole number of at least 0 ("12"; not "12,5", "-3" or "12 Stück").
std::optional<qint64> count(const QString& text);

} // namespace csv
