#pragma once
#include "costing/Packs.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

// "Preise.ini" in a workspace's recipe folder, in the settings store's syntax: per raw material every
// price it had, each with its pack, the date from which it holds, the supplier and who saved it
// when (the price history); per recipe the selling price of one piece with its VAT rate. A new price
// never replaces an old one, so that two copies of the file merge by taking the prices of both.
namespace costing {

inline const QString kFileName = QStringLiteral("Preise.ini");
// The section without a name holds the stamp, so that no raw material can clash with it.
inline const QString kStampKey = QStringLiteral("Stand");
// Sections of recipes start with it; a raw material is never called so.
inline const QString kRecipePrefix = QStringLiteral("Rezept: ");
inline constexpr double kDefaultVat = 7.0;
// Decimal places kept: cents of a cent for prices, grams for weights, a tenth of a percent for VAT.
inline constexpr int kPriceDecimals = 4;
inline constexpr int kWeightDecimals = 4;
inline constexpr int kVatDecimals = 1;

// One price of a raw material.
struct PriceRecord {
    QString material; // as first written
    QDate validFrom;  // from this day on
    double price = 0; // euros for one pack
    Pack pack;
    double unitKg = 0; // kilograms of one litre or one piece; 0 for masses
    QString supplier;
    QString savedAt; // "yyyyMMddHHmmss"
    QString savedBy; // the Mehlora user who saved it
    friend bool operator==(const PriceRecord&, const PriceRecord&) = default;

    // Euros per kilogram; nothing when the pack holds no weight.
    std::optional<double> perKg() const;
    // Whether it is a price a person may save: a pack, a weight where the unit needs one, a price
    // within bounds, a date, a user. `problem`, when given, says what is missing.
    bool complete(QString* problem = nullptr) const;
    // "ab 01.11.2026: 84.00 € je 10 kg Karton (8.400 €/kg), Molkerei Berg, gespeichert 01.11.2026
    // 08:00 von Bäckermeister"
    QString historyLine() const;
};

// The selling price of one piece of a recipe, gross, with its VAT rate.
struct SalePrice {
    QString recipe;   // as first written
    double gross = 0; // euros per piece, VAT included; 0: none
    double vat = kDefaultVat;
    QString piece;   // the weighing row it is for; empty: the first
    QString changed; // "yyyyMMddHHmmss"
    QString savedBy;
    friend bool operator==(const SalePrice&, const SalePrice&) = default;
    bool isSet() const { return gross > 0; }
};

class PriceFile {
public:
    enum class Status { Missing, Ok, Damaged };

    // The file of a workspace's recipe folder (which ends in "/").
    static QString pathIn(const QString& recipeFolder) { return recipeFolder + kFileName; }

    // Reads the file; a damaged file keeps what could be read of it.
    Status load(const QString& path);
    Status parse(const QByteArray& bytes);
    Status status() const { return m_status; }
    // Sections that could not be read whole, as named in the file ("Butter", "Rezept: Hefezopf").
    const QStringList& unreadable() const { return m_unreadable; }
    // The one line about a damaged file: what could not be read, and that the file stays.
    QString damagedLine(const QString& path) const;

    // Writes the whole file atomically with a new stamp. A damaged file is first kept aside whole
    // (keptAside()), so that nothing it held is lost; false when that or the write fails.
    bool save(const QString& path, const QDateTime& savedAt);
    const QString& keptAside() const { return m_keptAside; }
    QByteArray bytes(const QDateTime& savedAt) const;
    QByteArray bytes(const QString& stamp) const;

    // The price that holds on `date`: the latest "from" up to that day, of those the one saved last.
    const PriceRecord* current(const QString& material, const QDate& date) const;
    // Every price of the raw material, oldest first.
    std::vector<PriceRecord> history(const QString& material) const;
    // A new price; one the file holds already changes nothing. False for a record that is not
    // complete or whose name cannot be a section.
    bool add(const PriceRecord& record);
    // Raw materials with a price, first spelling, in the order they were read or added.
    QStringList materials() const;

    const SalePrice* sale(const QString& recipe) const;
    // Replaces what the recipe had; a price of 0 takes it away but keeps when that happened.
    void setSale(const SalePrice& sale);
    const std::vector<SalePrice>& sales() const { return m_sales; }

    const QString& stamp() const { return m_stamp; }

    // Whether a raw material of that name can be kept: not empty, no line break, not a recipe's.
    static bool isMaterialName(const QString& name);

private:
    struct Material {
        QString name;
        std::vector<PriceRecord> records;
    };
    Material& materialFor(const QString& name);

    std::vector<Material> m_materials;
    QHash<QString, std::size_t> m_index; // nameKey → materials
    std::vector<SalePrice> m_sales;
    QHash<QString, std::size_t> m_saleIndex; // nameKey → sales
    QString m_stamp;
    Status m_status = Status::Missing;
    QStringList m_unreadable;
    QString m_keptAside;
};

// Reads the file anew, applies `change` and saves it at `now`, so that what another program wrote
// meanwhile stays. False when it could not be saved: `message` then says why (a full disk, say);
// after a save it names where a damaged file was kept aside, if it was. `saved` gets the file as saved.
bool changeFile(const QString& path, const QDateTime& now, const std::function<void(PriceFile&)>& change,
                QString* message, PriceFile* saved = nullptr);

// The 14-digit stamp of the file's bytes, as the synchronisation compares it; the recipe reader's
// error word when the bytes hold none.
QString stampOf(const QByteArray& bytes);
// "yyyyMMddHHmmss"
QString stampText(const QDateTime& at);
bool isStamp(const QString& text);

} // namespace costing
