/*
 * Keeps sections of trimmed text values in memory, tied to one file: load parses it, setValue
 * records each change both in the values and among the unsaved changes, and save merges and
 * writes. The file's change stamp, taken at each read and write, tells save whether another
 * program wrote in between. If so, the file is read again under a folder lock and the unsaved
 * changes are laid back on top. The static functions use the same parser and writer for files
 * handled whole, and keep a damaged file aside before it is overwritten.
 */
#include "settings/SSaveIni.h"

#include <QStringDecoder>

#include "platform/AtomicFile.h"
#include "platform/FolderLock.h"
#include "platform/Numbers.h"
#include "platform/Prompter.h"
#include "settings/PrefsKeys.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {
constexpr QStringView kOpener = u":=\"";
constexpr QStringView kCloser = u"\";";
} // namespace

// Compares raw UTF-16 code units without locale or case folding, so "Zeit" sorts before "alarm"
// because 'Z' (0x5A) is below 'a' (0x61).
bool CodeUnitLess::operator()(const QString& a, const QString& b) const {
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

SSaveIni::SSaveIni(const QString& path) {
    // An empty path, or a folder that cannot be made, leaves m_path empty; load and save then
    // return false at once.
    if (!path.isEmpty() && ensureFolderExists(path)) {
        m_path = path;
        return;
    }
    Prompter::current().message(QStringLiteral("Fehler: Der übergeben Pfad ist ungültig.\n") + path);
}

bool SSaveIni::ensureFolderExists(const QString& path) {
    // Only the part before the last '/' has to exist: "/Prefs.ini" gives an empty folder (the
    // root) and "Prefs.ini" none at all, and both pass without mkpath.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return true; // a bare name lives in the working folder
    const QString folder = path.left(slash);
    if (folder.isEmpty())
        return true; // the root folder
    // mkpath also succeeds for a folder that already exists; the isDir check rejects a path that
    // mkpath reports but that is not a folder.
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

bool SSaveIni::load() {
    if (m_path.isEmpty())
        return false;
    // The stamp before the bytes: a write in between shows as a change at the next save.
    const nativepaths::ChangeStamp stamp = nativepaths::changeStamp(m_path);
    QFile file(m_path);
    // An unreadable file leaves the values and m_onDisk as they were.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    loadFromBytes(file.readAll());
    m_onDisk = stamp;
    return true;
}

namespace {
// Every value of the file bytes in file order, a later one of the same key replacing the earlier.
template <typename Visit> void forEachValue(const QByteArray& bytes, Visit visit) {
    const QString text = QString::fromUtf8(bytes);
    QString section;
    QString pending;
    // Lines are gathered in pending until one holds the closer, so a value may span lines; a
    // section header throws away whatever was pending.
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && trimmed.size() >= 2) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
            pending.clear();
            continue;
        }
        pending += u'\n';
        pending += line;
        // A line shorter than two characters cannot hold the two-character closer.
        if (line.size() < 2 || !line.contains(kCloser))
            continue;
        const QString taken = pending.trimmed();
        pending.clear();
        // Entries whose gathered text starts with '/' are comments and yield nothing.
        if (taken.isEmpty() || taken.startsWith(u'/'))
            continue;
        const qsizetype opener = taken.indexOf(kOpener);
        if (opener < 0)
            continue;
        const qsizetype valueStart = opener + kOpener.size();
        // The last two characters are taken as the closer. For Name:="Wert"; (13 characters) the
        // opener is at 4, the value starts at 7, and its length is 13 - 2 - 7 = 4, giving "Wert".
        const qsizetype valueLength = std::max<qsizetype>(0, taken.size() - 2 - valueStart);
        visit(section, taken.left(opener).trimmed(), taken.mid(valueStart, valueLength).trimmed());
    }
    // A pending text without its closer is dropped.
}
} // namespace

void SSaveIni::loadFromBytes(const QByteArray& bytes) {
    // A value read from the file drops the matching unsaved change, so after a plain load the file
    // wins; save restores its own changes itself.
    forEachValue(bytes, [this](const QString& section, const QString& key, const QString& value) {
        m_sections[section][key] = value;
        if (const auto unsaved = m_unsaved.find(section); unsaved != m_unsaved.end())
            unsaved->second.erase(key);
    });
}

SSaveIni::Sections SSaveIni::parse(const QByteArray& bytes) {
    Sections sections;
    forEachValue(bytes, [&sections](const QString& section, const QString& key, const QString& value) {
        sections[section][key] = value;
    });
    return sections;
}

SSaveIni::Stamped SSaveIni::readStamped(const QByteArray& bytes, const QString& stampKey) {
    Stamped read;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // A file counts as damaged when it is not valid UTF-8 or holds text the lenient parser would
    // drop.
    read.damaged = decoder.hasError() || !wellFormed(text);
    read.sections = parse(bytes);
    // Entries before any header land under the empty section name; only the stamp key may be
    // there, and any other key marks the file as damaged.
    if (const auto nameless = read.sections.find(QString()); nameless != read.sections.end()) {
        for (const auto& [key, value] : nameless->second)
            if (key == stampKey)
                read.stamp = value;
            else
                read.damaged = true;
        read.sections.erase(nameless);
    }
    return read;
}

QByteArray SSaveIni::toBytes() const { return bytesOf(m_sections); }

QByteArray SSaveIni::bytesOf(const Sections& sections) {
    QString text;
    // Sections and keys are written in CodeUnitLess order, not the order they were read or set in,
    // and each entry is written on one line as key, opener, value and closer.
    for (const auto& [name, keys] : sections) {
        text += u'[';
        text += name;
        text += QStringLiteral("]\n");
        for (const auto& [key, value] : keys) {
            text += key;
            text += kOpener;
            text += value;
            text += kCloser;
            text += u'\n';
        }
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool SSaveIni::wellFormed(const QString& text) {
    QString pending;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        const QStringView trimmed = line.trimmed();
        // Unlike the parser, blank lines and headers are skipped only between entries; inside a
        // pending entry they become part of its text.
        if (pending.isEmpty() && trimmed.isEmpty())
            continue;
        if (pending.isEmpty() && trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
            continue;
        pending += u'\n';
        pending += line;
        if (line.size() >= 2 && line.contains(kCloser)) {
            const QString taken = pending.trimmed();
            pending.clear();
            if (taken.startsWith(u'/'))
                continue;
            const qsizetype opener = taken.indexOf(kOpener);
            // Text with no opener, or a key part that spans lines, is text the parser would
            // silently lose or misread.
            if (opener < 0 || taken.left(opener).contains(u'\n'))
                return false;
        }
    }
    // Text left over without a closer is dropped by the parser, so it makes the file ill-formed.
    return pending.trimmed().isEmpty();
}

std::optional<QString> SSaveIni::keepDamagedAside(const QString& path, const QDateTime& at) {
    QByteArray old;
    if (!nativepaths::readWhole(path, old))
        return std::nullopt;
    const qsizetype dot = path.lastIndexOf(u'.');
    // The extension is cut only when its dot comes after the last slash: "/x/Preise.ini" gives
    // "/x/Preise", but in "/a.b/Preise" the whole path is kept.
    const QString stem = dot > path.lastIndexOf(u'/') ? path.left(dot) : path;
    const QString aside =
        stem + at.toString(QStringLiteral(" yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".beschädigt");
    if (!atomicfile::write(aside, old))
        return std::nullopt;
    return aside;
}

bool SSaveIni::replaceKeepingDamaged(const QString& path, const QByteArray& bytes, bool damaged,
                                     const QDateTime& at, QString& keptAside) {
    keptAside.clear();
    // What could not be read would be lost: the damaged bytes are kept aside first.
    if (damaged && nativepaths::kindOf(path) != nativepaths::Kind::Missing) {
        const std::optional<QString> aside = keepDamagedAside(path, at);
        if (!aside)
            return false;
        keptAside = *aside;
    }
    return atomicfile::write(path, bytes);
}

bool SSaveIni::reloadIfChanged() {
    // False also when the stamp changed but the read failed, for example because the file was
    // removed.
    return !m_path.isEmpty() && nativepaths::changeStamp(m_path) != m_onDisk && load();
}

bool SSaveIni::save() {
    if (m_path.isEmpty())
        return false;
    // The lock is held over the reload and the write, so no other writer using the same lock can
    // slip in between them.
    const FolderLock lock(m_path);
    // Written by another program since: its values first, then ours again on top.
    const Sections ours = m_unsaved;
    if (reloadIfChanged())
        for (const auto& [section, keys] : ours)
            for (const auto& [key, value] : keys)
                m_sections[section][key] = value;
    // On a failed write m_unsaved is kept, so the next save tries these changes again.
    if (!atomicfile::write(m_path, toBytes()))
        return false;
    m_onDisk = nativepaths::changeStamp(m_path);
    m_unsaved.clear();
    return true;
}

bool SSaveIni::setValue(const QString& section, const QString& key, const QString& value, bool saveNow) {
    // Section, key and value are trimmed because the parser trims them too; a value with outer
    // spaces would not read back as it was set.
    const QString name = section.trimmed();
    const QString entry = key.trimmed();
    const QString text = value.trimmed();
    m_sections[name][entry] = text;
    m_unsaved[name][entry] = text;
    // Without saveNow the change waits in memory and in m_unsaved for a later save, and the result
    // is always true.
    return saveNow ? save() : true;
}

bool SSaveIni::setIntValue(const QString& section, const QString& key, int number, bool saveNow) {
    return setValue(section, key, QString::number(number), saveNow);
}

bool SSaveIni::getValue(const QString& section, const QString& key, QString& value) const {
    const auto s = m_sections.find(section);
    if (s == m_sections.end())
        return false;
    const auto k = s->second.find(key);
    if (k == s->second.end())
        return false;
    value = k->second;
    return true;
}

QString SSaveIni::value(const SettingKey& key) const {
    QString text;
    getValue(key.section, key.key, text);
    return text;
}

bool SSaveIni::getIntValue(const QString& section, const QString& key, int& number) const {
    QString text;
    if (!getValue(section, key, text))
        return false;
    // True whenever the key exists, whatever its text; the number is whatever numbers::readWhole
    // makes of that text.
    number = numbers::readWhole(text);
    return true;
}

QString SSaveIni::keyNameAt(const QString& section, int index) const {
    if (index < 0)
        return {};
    // "*" walks the sections in order: with A{a,b} and B{c}, index 2 passes both keys of A,
    // becomes 0 and gives "c", while index 3 gives empty. A section actually named "*" cannot be
    // walked by itself.
    if (section == u"*") {
        for (const auto& [name, keys] : m_sections) {
            if (index < static_cast<int>(keys.size()))
                return std::next(keys.begin(), index)->first;
            index -= static_cast<int>(keys.size());
        }
        return {};
    }
    const auto s = m_sections.find(section);
    if (s == m_sections.end() || index >= static_cast<int>(s->second.size()))
        return {};
    return std::next(s->second.begin(), index)->first;
}
