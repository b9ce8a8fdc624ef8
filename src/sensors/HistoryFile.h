#pragma once
#include <QString>

namespace sensors {
// Result codes of appendLineToFile.
enum AppendResult : int {
    kAppended = 0,
    kNothingToAppend = -1, // empty line or path
    kCannotRead = -2,
    kCannotWrite = -3,  // cannot be created or written
    kAppendFailed = -9, // any other failure; the file keeps its earlier lines
};

// Adds one line, ended by LF, to a UTF-8 text file, creating the file when missing. A leading
// byte-order mark is dropped, and a last line without its LF gets one first, so the file reads as
// if it had been rewritten line by line. The line is on disk when 0 is returned.
int appendLineToFile(const QString& path, const QString& line);
} // namespace sensors
