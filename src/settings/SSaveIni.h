#pragma once
#include "platform/NativePaths.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>

struct SettingKey;

// Orders texts by plain UTF-16 code units, so upper case sorts before lower case.
struct CodeUnitLess {
    bool operator()(const QString& a, const QString& b) const;
};

// The settings store: sections of named text values, backed by one UTF-8 file in a syntax of
// its own (key:="value"; entries that may span lines, "[section]" headers, "/" comments).
// The window and the sensor service write "Prefs.ini" both: a save takes in first what another
// program wrote since this store last read or wrote the file, and the values set here win only
// for their own keys.
class SSaveIni {
public:
    using Section = std::map<QString, QString, CodeUnitLess>;
    using Sections = std::map<QString, Section, CodeUnitLess>;

    // Makes sure the file's folder exists; an unusable path leaves the store without a file.
    explicit SSaveIni(const QString& path);
    virtual ~SSaveIni() = default;

    const QString& path() const { return m_path; }

    bool load();
    // Reads the file again when another program wrote it since this store last read or wrote it;
    // true when it did.
    bool reloadIfChanged();
    bool save();

    bool setValue(const QString& section, const QString& key, const QString& value, bool saveNow);
    bool setIntValue(const QString& section, const QString& key, int number, bool saveNow);
    bool getValue(const QString& section, const QString& key, QString& value) const;
    bool getIntValue(const QString& section, const QString& key, int& number) const;
    // The value under a named key, empty when there is none.
    QString value(const SettingKey& key) const;
    // "*" counts through the keys of all sections in order.
    QString keyNameAt(const QString& section, int index) const;

    const Sections& sections() const { return m_sections; }

    // Parses file bytes into the store (what load does after reading the file): their values
    // replace the store's, keys only the store has stay.
    void loadFromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // The same syntax for files that are read and written whole, without a store behind them.
    static Sections parse(const QByteArray& bytes);
    // A file of ours that keeps its stamp under `stampKey` in the nameless section, read whole: the
    // other sections, the stamp, and whether it is damaged (no UTF-8, more than the store reads, or
    // other keys beside the stamp).
    struct Stamped {
        Sections sections;
        QString stamp;
        bool damaged = false;
    };
    static Stamped readStamped(const QByteArray& bytes, const QString& stampKey);
    static QByteArray bytesOf(const Sections& sections);
    // Whether the text holds nothing the store would drop: the store reads leniently, so a file
    // of ours with more in it was cut or damaged.
    static bool wellFormed(const QString& text);
    // A damaged file copied whole beside itself ("Preise 2026-12-13 06-15-00.beschädigt") before a
    // save replaces it, so that nothing it held is lost; the copy's path, nothing when it failed.
    static std::optional<QString> keepDamagedAside(const QString& path, const QDateTime& at);
    // Writes `bytes` over the file at `path` whole; a file there that was read as damaged is kept
    // aside first, its copy's path in `keptAside` (empty otherwise). False when either fails.
    static bool replaceKeepingDamaged(const QString& path, const QByteArray& bytes, bool damaged,
                                      const QDateTime& at, QString& keptAside);

private:
    static bool ensureFolderExists(const QString& path);

    QString m_path;
    Sections m_sections;
    Sections m_unsaved;                // values set since they were last read or written
    nativepaths::ChangeStamp m_onDisk; // the file as this store last read or wrote it
};
