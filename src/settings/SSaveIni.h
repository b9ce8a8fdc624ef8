#pragma once
#include <QString>
#include <map>

struct SettingKey;

// Orders texts by plain UTF-16 code units, so upper case sorts before lower case.
struct CodeUnitLess {
    bool operator()(const QString& a, const QString& b) const;
};

// The settings store: sections of named text values, backed by one UTF-8 file in a syntax of
// its own (key:="value"; entries that may span lines, "[section]" headers, "/" comments).
class SSaveIni {
public:
    using Section = std::map<QString, QString, CodeUnitLess>;
    using Sections = std::map<QString, Section, CodeUnitLess>;

    // Makes sure the file's folder exists; an unusable path leaves the store without a file.
    explicit SSaveIni(const QString& path);
    virtual ~SSaveIni() = default;

    const QString& path() const { return m_path; }

    bool load();
    bool save() const;

    bool setValue(const QString& section, const QString& key, const QString& value, bool saveNow);
    bool setIntValue(const QString& section, const QString& key, int number, bool saveNow);
    bool getValue(const QString& section, const QString& key, QString& value) const;
    bool getIntValue(const QString& section, const QString& key, int& number) const;
    // The value under a named key, empty when there is none.
    QString value(const SettingKey& key) const;
    // "*" counts through the keys of all sections in order.
    QString keyNameAt(const QString& section, int index) const;

    const Sections& sections() const { return m_sections; }

    // Parses file bytes into the store (what load does after reading the file).
    void loadFromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

private:
    static bool ensureFolderExists(const QString& path);

    QString m_path;
    Sections m_sections;
};
