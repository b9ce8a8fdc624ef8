#pragma once
#include "allergens/Allergens.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <vector>

// "Allergene.ini" in a workspace's recipe folder, in the settings store's syntax: per raw material
// the allergens it contains, those it may hold as traces, and whether a person confirmed it. The
// save stamp lets the synchronisation carry the newer file across, as it does for recipes.
namespace allergens {

inline const QString kFileName = QStringLiteral("Allergene.ini");
// The section without a name holds the stamp, so that no raw material can clash with it.
inline const QString kStampKey = QStringLiteral("Stand");
inline const QString kContainsKey = QStringLiteral("Enthält");
inline const QString kTracesKey = QStringLiteral("Spuren");
inline const QString kConfirmedKey = QStringLiteral("Bestätigt");
inline const QString kYes = QStringLiteral("Ja");
inline const QString kNo = QStringLiteral("Nein");

struct Entry {
    QString name; // as first written
    Set contains;
    Set traces;
    bool confirmed = false;
    friend bool operator==(const Entry&, const Entry&) = default;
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

    // Writes the whole file atomically with a new stamp. A damaged file is first kept aside whole
    // (keptAside()), so that nothing it held is lost; false when that or the write fails.
    bool save(const QString& path, const QDateTime& savedAt);
    const QString& keptAside() const { return m_keptAside; }
    QByteArray bytes(const QDateTime& savedAt) const;

    const Entry* find(const QString& rawMaterial) const;
    void set(const Entry& entry);
    // Entries in the order they were read or first set.
    const std::vector<Entry>& entries() const { return m_entries; }
    const QString& stamp() const { return m_stamp; }
    // Raw materials read from the file as it stood at load.
    int loadedCount() const { return m_loadedCount; }

private:
    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_index; // nameKey → entries
    QString m_stamp;
    Status m_status = Status::Missing;
    int m_loadedCount = 0;
    QString m_keptAside;
};

// The 14-digit stamp of the file's bytes, as the synchronisation compares it; the recipe reader's
// error word when the bytes hold none.
QString stampOf(const QByteArray& bytes);

} // namespace allergens
