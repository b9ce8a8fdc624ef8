#pragma once
#include "allergens/Allergens.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <vector>

// "Allergene.ini" in a workspace's recipe folder, in the settings store's syntax: per raw material
// the allergens it contains, those it may hold as traces, and whether a person confirmed it; per
// recipe whether it is sold. Every entry carries when it changed, so that a synchronisation merges
// two files entry by entry.
namespace allergens {

inline const QString kFileName = QStringLiteral("Allergene.ini");
// The section without a name holds the stamp, so that no raw material can clash with it.
inline const QString kStampKey = QStringLiteral("Stand");
inline const QString kContainsKey = QStringLiteral("Enthält");
inline const QString kTracesKey = QStringLiteral("Spuren");
inline const QString kConfirmedKey = QStringLiteral("Bestätigt");
inline const QString kChangedKey = QStringLiteral("Geändert");
inline const QString kSyncedKey = QStringLiteral("Abgeglichen");
inline const QString kSoldKey = QStringLiteral("Im Verkauf");
// Sections of recipes start with it; a raw material is never called so.
inline const QString kRecipePrefix = QStringLiteral("Rezept: ");
inline const QString kYes = QStringLiteral("Ja");
inline const QString kNo = QStringLiteral("Nein");

// When an entry last changed ("yyyyMMddHHmmss"), and that stamp as the last synchronisation of this
// side took it over. Both are empty in files written before entries carried them.
struct Stamps {
    QString changed;
    QString synced;
    friend bool operator==(const Stamps&, const Stamps&) = default;
};

struct Entry {
    QString name; // as first written
    Set contains;
    Set traces;
    bool confirmed = false;
    Stamps stamps;
    friend bool operator==(const Entry&, const Entry&) = default;
    // The same declaration, whenever it was made.
    bool declaresSame(const Entry& other) const {
        return contains == other.contains && traces == other.traces && confirmed == other.confirmed;
    }
};

// A recipe marked "nicht im Verkauf" is left out of the counter list; every other one is listed.
struct SaleMark {
    QString recipe;
    bool sold = true;
    Stamps stamps;
    friend bool operator==(const SaleMark&, const SaleMark&) = default;
};

class AllergenFile {
public:
    enum class Status { Missing, Ok, Damaged };

    // The file of a workspace's recipe folder (which ends in "/").
    static QString pathIn(const QString& recipeFolder) { return recipeFolder + kFileName; }

    // Reads the file; a damaged file keeps what could be read of it.
    Status load(const QString& path);
    Status parse(const QByteArray& bytes);
    Status status() const { return m_status; }
    // The one line for the message area about a damaged file.
    static QString damagedLine(const QString& path);

    // Writes the whole file atomically with a new stamp; what was set since it was read changed at
    // `savedAt`. A damaged file is first kept aside whole (keptAside()), so that nothing it held is
    // lost; false when that or the write fails.
    bool save(const QString& path, const QDateTime& savedAt);
    const QString& keptAside() const { return m_keptAside; }
    QByteArray bytes(const QDateTime& savedAt) const;

    const Entry* find(const QString& rawMaterial) const;
    // A person's entry: when it declares something else than before, it changes at the next save.
    void set(const Entry& entry);
    // An entry as it stands, stamps included (a synchronisation's merge).
    void setAsIs(const Entry& entry);
    // Entries in the order they were read or first set.
    const std::vector<Entry>& entries() const { return m_entries; }

    // Whether the recipe is sold; true unless it is marked otherwise.
    bool isSold(const QString& recipe) const;
    const SaleMark* findMark(const QString& recipe) const;
    void setSold(const QString& recipe, bool sold);
    void setMarkAsIs(const SaleMark& mark);
    const std::vector<SaleMark>& saleMarks() const { return m_marks; }

    const QString& stamp() const { return m_stamp; }
    // Raw materials read from the file as it stood at load.
    int loadedCount() const { return m_loadedCount; }

private:
    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_index; // nameKey → entries
    std::vector<SaleMark> m_marks;
    QHash<QString, std::size_t> m_markIndex; // nameKey → marks
    QSet<QString> m_pending;                 // keys of entries a person changed since the last save
    QSet<QString> m_pendingMarks;            // the same for marks
    QString m_stamp;
    Status m_status = Status::Missing;
    int m_loadedCount = 0;
    QString m_keptAside;
};

// Whether a recipe of the workspace whose recipe folder (ending in "/") holds the file is sold.
bool isSoldIn(const QString& recipeFolder, const QString& recipe);
// Marks the recipe sold or "nicht im Verkauf" in that file when the mark changes. False when the
// file could not be written; `message` then says so, or names where a damaged file was kept aside.
bool markSold(const QString& recipeFolder, const QString& recipe, bool sold, const QDateTime& now,
              QString* message = nullptr);

// The 14-digit stamp of the file's bytes, as the synchronisation compares it; the recipe reader's
// error word when the bytes hold none.
QString stampOf(const QByteArray& bytes);
// "yyyyMMddHHmmss"
QString stampText(const QDateTime& at);
// Whether the text is such a stamp: 14 digits.
bool isStamp(const QString& text);

} // namespace allergens
