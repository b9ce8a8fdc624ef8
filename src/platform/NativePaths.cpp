/*
 * Converts file names between raw bytes and QString text without losing bytes that are not UTF-8,
 * and runs stat, open, read, mkdir, unlink and rename on the byte form. fromBytes maps each
 * undecodable byte b to U+DC00+b, and toBytes turns those units back into the same bytes while
 * encoding the rest as UTF-8. A path joined from fromBytes texts therefore reaches the original
 * file, and every system call here takes its path through toBytes.
 */
#include "platform/NativePaths.h"

#include "platform/Cp1252.h"
#include "platform/Utf8.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nativepaths {
namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + byte, for bytes 0x80..0xFF that are not UTF-8

bool isEscape(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

bool escapedAt(QStringView text, qsizetype i) {
    // A low surrogate after a high one is half of a real character, not a kept byte.
    return isEscape(text[i].unicode()) && !(i > 0 && text[i - 1].isHighSurrogate());
}

using utf8::decodeOne;

} // namespace

void fromBytes(QByteArrayView bytes, QString& text, bool* keptBytes) {
    if (keptBytes)
        *keptBytes = false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    // One pass into a string of the largest length it can take, reusing the one given where it
    // can: a catalogue decodes thousands.
    text.resize(size);
    // Input size is enough room: each byte yields at most one unit, and a four-byte sequence
    // yields only two.
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype written = 0;
    for (qsizetype at = 0; at < size;) {
        if (data[at] < 0x80) {
            out[written++] = data[at++];
            continue;
        }
        char32_t character = 0;
        const int length = decodeOne(data, size, at, character);
        // A zero length from decodeOne keeps just this byte, e.g. 0xE9 becomes U+DCE9, and
        // decoding resumes at the next byte.
        if (length == 0) {
            out[written++] = char16_t(kEscapeBase + data[at++]);
            if (keptBytes)
                *keptBytes = true;
            continue;
        }
        if (character >= 0x10000) {
            out[written++] = QChar::highSurrogate(character);
            out[written++] = QChar::lowSurrogate(character);
        } else {
            out[written++] = char16_t(character);
        }
        at += length;
    }
    text.truncate(written);
}

QString fromBytes(QByteArrayView bytes, bool* keptBytes) {
    QString text;
    fromBytes(bytes, text, keptBytes);
    return text;
}

QByteArray toBytes(QStringView path) {
    qsizetype first = 0;
    while (first < path.size() && !escapedAt(path, first))
        ++first;
    if (first == path.size())
        return path.toUtf8();
    QByteArray bytes = path.first(first).toUtf8();
    // Alternates between runs: ordinary text is UTF-8 encoded, and each escaped unit becomes its
    // byte again, e.g. U+DCE9 gives 0xE9.
    for (qsizetype i = first; i < path.size();) {
        qsizetype run = i;
        while (run < path.size() && !escapedAt(path, run))
            ++run;
        bytes += path.sliced(i, run - i).toUtf8();
        for (i = run; i < path.size() && escapedAt(path, i); ++i)
            bytes += char(path[i].unicode() - kEscapeBase);
    }
    return bytes;
}

bool holdsKeptBytes(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (escapedAt(text, i))
            return true;
    return false;
}

QString shown(const QString& path) {
    if (!holdsKeptBytes(path))
        return path;
    QStringList parts;
    // Only the parts holding kept bytes go back to bytes and are read as Windows-1252; UTF-8 parts
    // stay as they are.
    for (const QStringView part : path.tokenize(u'/'))
        parts.append(holdsKeptBytes(part) ? cp1252::decode(toBytes(part)) : part.toString());
    return parts.join(u'/');
}

Kind kindOf(const QString& path) {
    // A trailing "/" would make the system look through a link.
    QByteArray bytes = toBytes(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    struct stat info {};
    // lstat reports a link as itself; any failure, not only a missing path, yields Missing.
    return ::lstat(bytes.constData(), &info) == 0 ? kindOfMode(info.st_mode) : Kind::Missing;
}

ChangeStamp changeStamp(const QString& path) {
    struct stat info {};
    // stat follows links, so the stamp describes the target; on failure the default stamp is
    // returned, equal to that of a missing path.
    if (::stat(toBytes(path).constData(), &info) != 0)
        return {};
    return {qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), qint64(info.st_size),
            quint64(info.st_ino)};
}

Kind kindOfMode(unsigned mode) {
    if (S_ISLNK(mode))
        return Kind::Link;
    if (S_ISDIR(mode))
        return Kind::Folder;
    return S_ISREG(mode) ? Kind::File : Kind::Other;
}

bool openForReading(QFile& file, const QString& path, Links links) {
    // O_NOFOLLOW makes the open fail when the last part is a link; O_CLOEXEC keeps the descriptor
    // out of child processes.
    const int flags = O_RDONLY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    int fd = -1;
    do
        fd = ::open(toBytes(path).constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info {};
    // A folder opens read-only without error, so it is rejected here; once QFile owns the
    // descriptor it closes it, otherwise it is closed by hand.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool readWhole(const QString& path, QByteArray& bytes, Links links) {
    QFile file;
    if (!openForReading(file, path, links))
        return false;
    bytes = file.readAll();
    return file.error() == QFile::NoError;
}

bool readStart(const QString& path, QByteArray& bytes, qint64 maxBytes) {
    int fd = -1;
    do
        fd = ::open(toBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    // The size is a first guess only: a file that grows meanwhile is read on to its end.
    qint64 want = maxBytes < 0 ? qint64(info.st_size) : std::min<qint64>(maxBytes, info.st_size);
    // The spare byte lets the read that finds the end run without growing the buffer; a file that
    // grew past it doubles the buffer.
    bytes.resize(qsizetype(want) + 1);
    qint64 have = 0;
    while (ok && (maxBytes < 0 || have < maxBytes)) {
        if (have == bytes.size())
            bytes.resize(bytes.size() * 2);
        // With a bound, reads never pass maxBytes: maxBytes 100 on a 1000-byte file gives a
        // 101-byte buffer, and the loop stops at have 100.
        const qint64 room =
            maxBytes < 0 ? bytes.size() - have : std::min<qint64>(bytes.size(), maxBytes) - have;
        const ssize_t got = ::read(fd, bytes.data() + have, size_t(room));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        have += got;
    }
    ::close(fd);
    bytes.resize(ok ? qsizetype(have) : 0);
    return ok;
}

bool makeFolder(const QString& path) { return ::mkdir(toBytes(path).constData(), 0777) == 0; }

bool removeFile(const QString& path) {
    // kindOf uses lstat, so a link named like a file is not removed.
    return kindOf(path) == Kind::File && ::unlink(toBytes(path).constData()) == 0;
}

bool moveFile(const QString& from, const QString& to) {
    // RENAME_NOREPLACE makes the kernel refuse an existing target in the same call that moves.
    return kindOf(from) == Kind::File && ::renameat2(AT_FDCWD, toBytes(from).constData(), AT_FDCWD,
                                                     toBytes(to).constData(), RENAME_NOREPLACE) == 0;
}

} // namespace nativepaths
