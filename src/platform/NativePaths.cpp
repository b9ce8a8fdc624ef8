#include "platform/NativePaths.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QStringList>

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

// Length of the UTF-8 sequence at `at` and its character, or 0 when it is not one.
int decodeOne(const uchar* bytes, qsizetype size, qsizetype at, char32_t& character) {
    const uchar lead = bytes[at];
    int length = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, character = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, character = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, character = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = bytes[at + k];
        if ((next & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (next & 0x3F);
    }
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    return character < least || character > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace

QString fromBytes(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype ascii = 0;
    while (ascii < size && data[ascii] < 0x80)
        ++ascii;
    if (ascii == size)
        return QString::fromLatin1(bytes);
    QString text = QString::fromLatin1(bytes.first(ascii));
    text.reserve(size);
    for (qsizetype at = ascii; at < size;) {
        if (data[at] < 0x80) {
            text.append(QChar(data[at++]));
            continue;
        }
        char32_t character = 0;
        const int length = decodeOne(data, size, at, character);
        if (length == 0) {
            text.append(QChar(char16_t(kEscapeBase + data[at++])));
            continue;
        }
        if (character >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(character)));
            text.append(QChar(QChar::lowSurrogate(character)));
        } else {
            text.append(QChar(char16_t(character)));
        }
        at += length;
    }
    return text;
}

QByteArray toBytes(QStringView path) {
    qsizetype first = 0;
    while (first < path.size() && !escapedAt(path, first))
        ++first;
    if (first == path.size())
        return path.toUtf8();
    QByteArray bytes = path.first(first).toUtf8();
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

QString shown(QStringView path) {
    if (!holdsKeptBytes(path))
        return path.toString();
    QStringList parts;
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
    return ::lstat(bytes.constData(), &info) == 0 ? kindOfMode(info.st_mode) : Kind::Missing;
}

Kind kindOfMode(unsigned mode) {
    if (S_ISLNK(mode))
        return Kind::Link;
    if (S_ISDIR(mode))
        return Kind::Folder;
    return S_ISREG(mode) ? Kind::File : Kind::Other;
}

bool openForReading(QFile& file, const QString& path, Links links) {
    const int flags = O_RDONLY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    int fd = -1;
    do
        fd = ::open(toBytes(path).constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool makeFolder(const QString& path) { return ::mkdir(toBytes(path).constData(), 0777) == 0; }

bool removeFile(const QString& path) {
    return kindOf(path) == Kind::File && ::unlink(toBytes(path).constData()) == 0;
}

bool moveFile(const QString& from, const QString& to) {
    return kindOf(from) == Kind::File && ::renameat2(AT_FDCWD, toBytes(from).constData(), AT_FDCWD,
                                                     toBytes(to).constData(), RENAME_NOREPLACE) == 0;
}

} // namespace nativepaths
