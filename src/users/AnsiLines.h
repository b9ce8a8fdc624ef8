#pragma once
#include <QByteArray>
#include <QStringList>

// The small 8-bit line files of the program folder ("KWMLPW.dll", "gruppe.ini", "config.ini"),
// read the way a 1024-byte line buffer read them.
namespace ansilines {

struct Lines {
    bool opened = false;
    QStringList lines;
    // The bytes from a line longer than 1023 bytes, which ended the reading, to the end of the
    // file: a rewrite puts them back unchanged, so nothing behind such a line is lost.
    QByteArray unread;
};

// LF ends a line and a CR before it is dropped; a last line without line end counts; a NUL ends
// the text of its line.
// With records of several lines, a record that an over-long line cut short goes to the unread
// bytes whole.
Lines read(const QString& path, int linesPerRecord = 1);
Lines parse(const QByteArray& bytes, int linesPerRecord = 1);

// Every line in Windows-1252 followed by CR LF, then the unread bytes as they were.
QByteArray bytes(const QStringList& lines, const QByteArray& unread = QByteArray());

} // namespace ansilines
