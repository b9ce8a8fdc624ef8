/*
 * Reads and writes the allergen file. It holds sections per raw material with contains, traces and
 * confirmed keys, and sections per recipe, under a prefix, with a sold mark; each section may
 * carry changed and synced stamps. parse keeps every section that reads fully and marks the file
 * Damaged for any that does not. set and setSold record changes and remember their keys as
 * pending, and save writes everything, stamps the pending sections with the save time, then clears
 * them. Entries and marks sit in vectors, each indexed by a hash from nameKey to position.
 */
#include "allergens/AllergenFile.h"

#include "platform/AtomicFile.h"
#include "platform/NativePaths.h"
#include "recipes/RecipeFile.h"
#include "settings/SSaveIni.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace allergens {

namespace {
// Fourteen digits; 7 March 2024, 04:30 becomes "20240307043000".
const QString kStampFormat = QStringLiteral("yyyyMMddHHmmss");

// Puts `value` into `list` by the key of its name; one already there keeps its first spelling.
template <typename T>
void putByName(std::vector<T>& list, QHash<QString, std::size_t>& index, const T& value, QString T::*name) {
    // Names without a key are dropped.
    const QString key = nameKey(value.*name);
    if (key.isEmpty())
        return;
    // A duplicate takes the new values but keeps the name as first stored.
    if (const auto it = index.constFind(key); it != index.cend()) {
        T& kept = list[*it];
        const QString first = kept.*name;
        kept = value;
        kept.*name = first;
        return;
    }
    // The index records the position before push_back; only this first insertion trims the name.
    index.insert(key, list.size());
    list.push_back(value);
    list.back().*name = (value.*name).trimmed();
}
} // namespace

bool isStamp(const QString& text) {
    static const QRegularExpression kDigits(QStringLiteral("^\\d{14}$"));
    return kDigits.match(text).hasMatch();
}

AllergenFile::Status AllergenFile::load(const QString& path) {
    *this = AllergenFile();
    QFile file;
    // Failing to open gives Missing only when the path is absent, and Damaged in every other case.
    if (!nativepaths::openForReading(file, path)) {
        m_status =
            nativepaths::kindOf(path) == nativepaths::Kind::Missing ? Status::Missing : Status::Damaged;
        return m_status;
    }
    return parse(file.readAll());
}

AllergenFile::Status AllergenFile::parse(const QByteArray& bytes) {
    *this = AllergenFile();
    // The file-level stamp is read under kStampKey; read.damaged records trouble outside the
    // sections.
    const SSaveIni::Stamped read = SSaveIni::readStamped(bytes, kStampKey);
    m_stamp = read.stamp;
    bool damaged = read.damaged;
    for (const auto& [section, keys] : read.sections) {
        // Stamps are optional: files written before them hold none.
        Stamps stamps;
        bool stampsReadable = true;
        // Returns true for either stamp key and records its value. A value that is not a 14-digit
        // stamp makes the whole section unreadable.
        const auto stampKey = [&](const QString& key, const QString& value) {
            if (key != kChangedKey && key != kSyncedKey)
                return false;
            stampsReadable = stampsReadable && isStamp(value);
            (key == kChangedKey ? stamps.changed : stamps.synced) = value;
            return true;
        };
        // Sections whose name starts with kRecipePrefix hold sale marks, not raw materials.
        if (section.startsWith(kRecipePrefix)) {
            SaleMark mark;
            mark.recipe = section.mid(kRecipePrefix.size());
            // Needs exactly one sold key and a recipe name with a non-empty key.
            bool readable = keys.count(kSoldKey) == 1 && !nameKey(mark.recipe).isEmpty();
            for (const auto& [key, value] : keys) {
                // A sold value other than kYes or kNo falls through to stampKey, which returns
                // false, so the mark is dropped.
                if (key == kSoldKey && (value == kYes || value == kNo))
                    mark.sold = value == kYes;
                else if (!stampKey(key, value))
                    readable = false;
            }
            if (!readable || !stampsReadable) {
                damaged = true;
                continue;
            }
            mark.stamps = stamps;
            setMarkAsIs(mark);
            continue;
        }
        Entry entry;
        entry.name = section;
        // An entry cut short could claim a confirmed raw material free of allergens.
        bool readable =
            keys.count(kContainsKey) == 1 && keys.count(kTracesKey) == 1 && keys.count(kConfirmedKey) == 1;
        // count() above rejects duplicated keys; this loop also rejects any key outside the known
        // set.
        for (const auto& [key, value] : keys) {
            if (key == kContainsKey || key == kTracesKey) {
                // A set that cannot be parsed stores an empty set, but readable is then false, so
                // the entry is dropped.
                const std::optional<Set> set = Set::fromText(value);
                readable = readable && set.has_value();
                (key == kContainsKey ? entry.contains : entry.traces) = set.value_or(Set());
            } else if (key == kConfirmedKey && (value == kYes || value == kNo)) {
                entry.confirmed = value == kYes;
            } else if (!stampKey(key, value)) {
                readable = false;
            }
        }
        // An entry that cannot be read fully is left out: it counts as no entry, never as less.
        if (!readable || !stampsReadable) {
            damaged = true;
            continue;
        }
        entry.stamps = stamps;
        // Loaded entries are not pending; two sections with the same key merge, the later
        // section's values under the first spelling.
        setAsIs(entry);
    }
    // An entry of a file written before entries carried stamps changed at the latest with the file.
    if (isStamp(m_stamp)) {
        for (Entry& entry : m_entries)
            if (entry.stamps.changed.isEmpty())
                entry.stamps.changed = m_stamp;
        for (SaleMark& mark : m_marks)
            if (mark.stamps.changed.isEmpty())
                mark.stamps.changed = m_stamp;
    }
    m_loadedCount = int(m_entries.size());
    m_status = damaged ? Status::Damaged : Status::Ok;
    return m_status;
}

QString AllergenFile::damagedLine(const QString& path) {
    return QStringLiteral("Allergene: ") + nativepaths::shown(path) +
           QStringLiteral(" ist beschädigt; lesbare Angaben gelten, die Datei bleibt unverändert");
}

QByteArray AllergenFile::bytes(const QDateTime& savedAt) const {
    const QString saved = stampText(savedAt);
    SSaveIni store{kFileName};
    // The file stamp goes into the unnamed section.
    store.setValue(QString(), kStampKey, saved, false);
    const auto writeStamps = [&](const QString& section, const Stamps& stamps, bool pending) {
        // Pending sections get the save time as their changed stamp; others keep theirs, and an
        // empty stamp is left out.
        const QString changed = pending ? saved : stamps.changed;
        if (!changed.isEmpty())
            store.setValue(section, kChangedKey, changed, false);
        if (!stamps.synced.isEmpty())
            store.setValue(section, kSyncedKey, stamps.synced, false);
    };
    for (const Entry& entry : m_entries) {
        store.setValue(entry.name, kContainsKey, entry.contains.text(), false);
        store.setValue(entry.name, kTracesKey, entry.traces.text(), false);
        store.setValue(entry.name, kConfirmedKey, entry.confirmed ? kYes : kNo, false);
        writeStamps(entry.name, entry.stamps, m_pending.contains(nameKey(entry.name)));
    }
    for (const SaleMark& mark : m_marks) {
        const QString section = kRecipePrefix + mark.recipe;
        store.setValue(section, kSoldKey, mark.sold ? kYes : kNo, false);
        writeStamps(section, mark.stamps, m_pendingMarks.contains(nameKey(mark.recipe)));
    }
    return store.toBytes();
}

bool AllergenFile::save(const QString& path, const QDateTime& savedAt) {
    // Whether the current file is damaged is passed along with m_keptAside; on failure nothing in
    // memory changes.
    if (!SSaveIni::replaceKeepingDamaged(path, bytes(savedAt), m_status == Status::Damaged, savedAt,
                                         m_keptAside))
        return false;
    // After a successful write, memory matches the bytes written: pending sections take the same
    // stamp, and the pending sets are cleared.
    m_stamp = stampText(savedAt);
    for (Entry& entry : m_entries)
        if (m_pending.contains(nameKey(entry.name)))
            entry.stamps.changed = m_stamp;
    for (SaleMark& mark : m_marks)
        if (m_pendingMarks.contains(nameKey(mark.recipe)))
            mark.stamps.changed = m_stamp;
    m_pending.clear();
    m_pendingMarks.clear();
    m_status = Status::Ok;
    m_loadedCount = int(m_entries.size());
    return true;
}

const Entry* AllergenFile::find(const QString& rawMaterial) const {
    const auto it = m_index.constFind(nameKey(rawMaterial));
    return it == m_index.cend() ? nullptr : &m_entries[*it];
}

void AllergenFile::set(const Entry& entry) {
    const QString key = nameKey(entry.name);
    if (key.isEmpty())
        return;
    // find applies nameKey again, so passing the key gives the same lookup.
    const Entry* kept = find(key);
    // An entry that declares the same as the stored one is not marked pending and gets no new
    // stamp.
    if (kept && kept->declaresSame(entry))
        return;
    Entry changed = entry;
    // Stamps are carried over, so a synced stamp survives a change.
    changed.stamps = kept ? kept->stamps : Stamps();
    setAsIs(changed);
    m_pending.insert(key);
}

void AllergenFile::setAsIs(const Entry& entry) {
    // A raw material of that name would read back as a recipe's mark.
    if (!entry.name.trimmed().startsWith(kRecipePrefix))
        putByName(m_entries, m_index, entry, &Entry::name);
}

const SaleMark* AllergenFile::findMark(const QString& recipe) const {
    const auto it = m_markIndex.constFind(nameKey(recipe));
    return it == m_markIndex.cend() ? nullptr : &m_marks[*it];
}

bool AllergenFile::isSold(const QString& recipe) const {
    const SaleMark* mark = findMark(recipe);
    // A recipe without a mark counts as sold.
    return !mark || mark->sold;
}

void AllergenFile::setSold(const QString& recipe, bool sold) {
    const QString key = nameKey(recipe);
    // No-op when nothing changes: with no mark, setSold(recipe, true) records nothing, since the
    // recipe already counts as sold.
    if (key.isEmpty() || isSold(recipe) == sold)
        return;
    const SaleMark* kept = findMark(recipe);
    setMarkAsIs({recipe, sold, kept ? kept->stamps : Stamps()});
    m_pendingMarks.insert(key);
}

void AllergenFile::setMarkAsIs(const SaleMark& mark) {
    putByName(m_marks, m_markIndex, mark, &SaleMark::recipe);
}

bool isSoldIn(const QString& recipeFolder, const QString& recipe) {
    AllergenFile file;
    // Load status is ignored: a missing file counts the recipe as sold, and a damaged one still
    // gives its readable marks.
    file.load(AllergenFile::pathIn(recipeFolder));
    return file.isSold(recipe);
}

bool markSold(const QString& recipeFolder, const QString& recipe, bool sold, const QDateTime& now,
              QString* message) {
    const QString path = AllergenFile::pathIn(recipeFolder);
    AllergenFile file;
    file.load(path);
    // Nothing is written when the mark already matches.
    if (file.isSold(recipe) == sold)
        return true;
    file.setSold(recipe, sold);
    if (!file.save(path, now)) {
        if (message)
            *message =
                QStringLiteral("Der Vermerk \"nicht im Verkauf\" konnte nicht gespeichert werden:\r\n") +
                nativepaths::shown(path);
        return false;
    }
    // On success, a message is set only when a damaged file was kept aside.
    if (message && !file.keptAside().isEmpty())
        *message = QStringLiteral("Die beschädigte Datei bleibt aufbewahrt als\r\n") +
                   nativepaths::shown(file.keptAside());
    return true;
}

QString stampText(const QDateTime& at) { return at.toString(kStampFormat); }

QString stampOf(const QByteArray& bytes) {
    AllergenFile file;
    file.parse(bytes);
    // Returns the file stamp, or recipefile::kNotRecipeError when the bytes hold no valid stamp.
    return isStamp(file.stamp()) ? file.stamp() : recipefile::kNotRecipeError;
}

} // namespace allergens
