#pragma once
#include <QByteArray>
#include <QStringList>

// The small 8-bit line files of the program folder ("KWMLPW.dll", "gruppe.ini", "config.ini"),
// read the way a 1024-byte line buffer read them.
namespace ansilines {

struct Lines {
    bool opened = false;
    // False when a line longer than 1023 bytes ended the reading; lines before it are kept.
    bool complete = true;
    QStringList lines;
};

// LF ends a line and a CR before it is dropped; a last line without line end counts; a NUL ends
// the text of its line.
Lines read(const QString& path);
Lines parse(const QByteArray& bytes);

// Every line in Windows-1252 followed by CR LF.
QByteArray bytes(const QStringList& lines);

} // namespace ansilines
