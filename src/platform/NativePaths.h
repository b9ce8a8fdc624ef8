#pragma once
#include <QByteArray>
#include <QString>

class QFile;

// File names as the file system keeps them: bytes, usually UTF-8, but a stick or an archive from
// Windows brings Windows-1252 names too. A path text from `fromBytes` keeps every byte that is not
// UTF-8 as one character U+DC80..U+DCFF, so that texts can be joined into paths and `toBytes`
// still names the same file. Every file operation on such a path goes through this file,
// `folders` or `filecopy`; QFile and QFileInfo would name another file.
namespace nativepaths {

// `keptBytes`, when given, tells whether any byte was kept that way.
QString fromBytes(QByteArrayView bytes, bool* keptBytes = nullptr);
// The same into `text`, whose memory is used again when it is large enough.
void fromBytes(QByteArrayView bytes, QString& text, bool* keptBytes = nullptr);
QByteArray toBytes(QStringView path);

// True when the text holds bytes of a name that is not UTF-8.
bool holdsKeptBytes(QStringView text);
// For the eye: every part of the path that is not UTF-8 is read as Windows-1252.
QString shown(const QString& path);

enum class Kind { Missing, File, Folder, Link, Other };
// What the path itself is; a link is reported as a link, never as what it points to.
Kind kindOf(const QString& path);
// The same from the mode bits of the system's file status.
Kind kindOfMode(unsigned mode);

// What shows that a file or folder changed: its last-write time, size and inode. The inode tells
// a file replaced by a rename apart even when the coarse clock of the file system gave both
// writes the same time. Equal to the default when the path is missing.
struct ChangeStamp {
    qint64 seconds = -1;
    qint64 nanoseconds = 0;
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const ChangeStamp&) const = default;
};
ChangeStamp changeStamp(const QString& path);

enum class Links { Follow, Refuse };
// Opens `file` for reading on the path (a folder fails); with Links::Refuse a link at the last
// part fails too.
bool openForReading(QFile& file, const QString& path, Links links = Links::Follow);
// The whole file's bytes; false when it cannot be opened or read to its end.
bool readWhole(const QString& path, QByteArray& bytes, Links links = Links::Follow);
// The first `maxBytes` (all for -1) of a file, read straight from the descriptor: for the many small
// files a plan or a report reads at once. False when it is no readable file.
bool readStart(const QString& path, QByteArray& bytes, qint64 maxBytes = -1);

// Creates one folder; an existing link of that name is not a folder.
bool makeFolder(const QString& path);
// Removes a plain file; a link or folder of that name stays.
bool removeFile(const QString& path);
// Moves a plain file to a name that is free; nothing already there is ever replaced.
bool moveFile(const QString& from, const QString& to);

} // namespace nativepaths
