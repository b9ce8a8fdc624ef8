/*
 * Reads, checks, keeps and writes the workspace's price store through SSaveIni: for each raw
 * material a dated history of purchase prices, and for each recipe a selling price. load and parse
 * reset the object, then take a section only if its fields pass the same checks that add and
 * setSale apply. Any other section is listed as unreadable and makes the status Damaged. add and
 * setSale round and clean their values and key entries by nameKey, so names that nameKey folds
 * together share one entry. bytes writes the records back numbered from 1 per material, and save
 * hands them to SSaveIni::replaceKeepingDamaged together with the damaged state. changeFile runs
 * load, change and save in one call.
 */
#include "costing/PriceFile.h"

#include "platform/AtomicFile.h"
#include "platform/NativePaths.h"
#include "recipes/RecipeFile.h"
#include "recipes/RecipeGraph.h"
#include "settings/SSaveIni.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <map>

namespace costing {

using recipes::nameKey;

namespace {
// Fields of one price, each key led by the price's number: "1 Ab", "1 Preis", …
const QString kFrom = QStringLiteral("Ab");
const QString kPrice = QStringLiteral("Preis");
const QString kPack = QStringLiteral("Packung");
const QString kUnitWeight = QStringLiteral("kg je Einheit");
const QString kSupplier = QStringLiteral("Lieferant");
const QString kSavedAt = QStringLiteral("Gespeichert");
// recordFrom refuses any key other than these seven, so one extra field makes the whole material
// section unreadable.
const QString kSavedBy = QStringLiteral("Von");
// Fields of a recipe's selling price.
const QString kGross = QStringLiteral("Verkaufspreis");
// A recipe section needs Verkaufspreis, MwSt, Geändert and Von exactly once; Stück may be absent.
const QString kVat = QStringLiteral("MwSt");
const QString kPiece = QStringLiteral("Stück");
const QString kChanged = QStringLiteral("Geändert");

// validFrom is written and read with this one format, so a date survives a save and load
// unchanged.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A figure of the file: "." as decimal mark, nothing else around it.
std::optional<double> fileFigure(const QString& text) {
    // Up to 12 integer digits and up to 6 decimals, with no sign, exponent or comma: "12.5"
    // passes, while "-1", "1e3", "12,5" and ".5" fail, so a negative figure is never read.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,12}(\\.[0-9]{1,6})?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// A text the store keeps as written: on one line, without blanks around it.
QString storable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029' ? u' ' : c;
    return out.trimmed();
}

// Builds one record from the fields sharing a key number. It gives nullopt on an unknown key, a
// missing required field, or a value that bytes() would not write back identically.
std::optional<PriceRecord> recordFrom(const QString& material, const std::map<QString, QString>& fields) {
    const auto field = [&](const QString& key) -> std::optional<QString> {
        const auto it = fields.find(key);
        return it == fields.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    for (const auto& [key, value] : fields)
        if (key != kFrom && key != kPrice && key != kPack && key != kUnitWeight && key != kSupplier &&
            key != kSavedAt && key != kSavedBy)
            return std::nullopt;
    const auto from = field(kFrom);
    const auto price = field(kPrice);
    const auto pack = field(kPack);
    const auto savedAt = field(kSavedAt);
    const auto savedBy = field(kSavedBy);
    // Only Lieferant and kg je Einheit may be absent; a missing supplier becomes an empty text.
    if (!from || !price || !pack || !savedAt || !savedBy)
        return std::nullopt;
    PriceRecord r;
    r.material = material;
    r.validFrom = QDate::fromString(*from, kDateFormat);
    const std::optional<double> euros = fileFigure(*price);
    const std::optional<Pack> parsed = parsePack(*pack);
    // Requiring packText of the parsed pack to equal the stored text refuses packs written in any
    // other form than bytes() writes.
    if (!euros || !parsed || packText(*parsed) != *pack)
        return std::nullopt;
    r.price = *euros;
    r.pack = *parsed;
    if (const auto weight = field(kUnitWeight)) {
        const std::optional<double> kg = fileFigure(*weight);
        // A unit weight is refused for a unit that does not need one; complete() below checks that
        // a unit needing one has it.
        if (!kg || !needsUnitWeight(r.pack.unit))
            return std::nullopt;
        r.unitKg = *kg;
    }
    r.supplier = field(kSupplier).value_or(QString());
    r.savedAt = *savedAt;
    r.savedBy = *savedBy;
    // Repeats the checks add() makes, so parse takes no record that add() would refuse.
    if (!r.complete() || !isStamp(r.savedAt) || storable(r.supplier) != r.supplier)
        return std::nullopt;
    return r;
}

bool laterThan(const PriceRecord& a, const PriceRecord& b) {
    // Orders by validFrom, then by savedAt. The stamps are fixed-width digit texts, so comparing
    // them as text orders them like the times stampText wrote.
    return std::tie(a.validFrom, a.savedAt) > std::tie(b.validFrom, b.savedAt);
}
} // namespace

bool isStamp(const QString& text) {
    // Exactly 14 digits, the width stampText writes; whether they form a real time is not checked.
    static const QRegularExpression kDigits(QStringLiteral("^\\d{14}$"));
    return kDigits.match(text).hasMatch();
}

QString stampText(const QDateTime& at) { return at.toString(QStringLiteral("yyyyMMddHHmmss")); }

std::optional<double> PriceRecord::perKg() const {
    // Example: 25.00 € for a 25 kg sack gives 1.00 €/kg. There is no figure when packKilograms has
    // no weight or gives zero or less.
    const std::optional<double> kg = packKilograms(pack, unitKg);
    if (!kg || !(*kg > 0))
        return std::nullopt;
    return price / *kg;
}

bool PriceRecord::complete(QString* problem) const {
    // The checks run in order and only the first failing one is reported; an empty text means the
    // record is complete.
    QString why;
    if (!PriceFile::isMaterialName(material))
        why = QStringLiteral("Kein Rohstoff gewählt");
    else if (!(pack.amount > 0) || pack.amount > kMaxAmount || storable(pack.name).simplified() != pack.name)
        why = QStringLiteral("Packung fehlt, z. B. \"25 kg Sack\", \"10 l\" oder \"30 Stück\"");
    else if (needsUnitWeight(pack.unit) && !(unitKg > 0 && unitKg <= kMaxAmount))
        why = QStringLiteral("Gewicht fehlt: ") + unitWeightCaption(pack.unit);
    else if (!needsUnitWeight(pack.unit) && unitKg != 0)
        why = QStringLiteral("Ein Gewicht je Einheit gibt es nur für Liter und Stück");
    else if (!(price >= 0) || price > kMaxPrice)
        why = QStringLiteral("Preis fehlt");
    else if (!validFrom.isValid() || validFrom.year() < 1900 || validFrom.year() > 9999)
        why = QStringLiteral("Datum fehlt");
    else if (savedBy.trimmed().isEmpty() || storable(savedBy) != savedBy)
        why = QStringLiteral("Nicht angemeldet");
    if (problem)
        *problem = why;
    return why.isEmpty();
}

QString PriceRecord::historyLine() const {
    QString line = QStringLiteral("ab ") + validFrom.toString(QStringLiteral("dd.MM.yyyy")) +
                   QStringLiteral(": ") + QString::asprintf("%.2f €", price) + QStringLiteral(" je ") +
                   packText(pack);
    if (needsUnitWeight(pack.unit))
        line += QStringLiteral(" zu ") + figureText(unitKg, kWeightDecimals) + u' ' +
                unitWeightCaption(pack.unit);
    if (const std::optional<double> kg = perKg())
        line += QString::asprintf(" (%.3f €/kg)", *kg);
    if (!supplier.isEmpty())
        line += QStringLiteral(", ") + supplier;
    const QDateTime saved = QDateTime::fromString(savedAt, QStringLiteral("yyyyMMddHHmmss"));
    line += QStringLiteral(", gespeichert ") + saved.toString(QStringLiteral("dd.MM.yyyy HH:mm")) +
            QStringLiteral(" von ") + savedBy;
    return line;
}

bool PriceFile::isMaterialName(const QString& name) {
    const QString trimmed = name.trimmed();
    // A name starting with the trimmed kRecipePrefix is refused, so a material section cannot be
    // taken for a recipe's selling-price section.
    return !trimmed.isEmpty() && storable(trimmed) == trimmed && !trimmed.startsWith(kRecipePrefix.trimmed());
}

PriceFile::Status PriceFile::load(const QString& path) {
    *this = PriceFile();
    QFile file;
    if (!nativepaths::openForReading(file, path)) {
        // A missing file counts as Missing, not Damaged. One that exists but cannot be opened is
        // Damaged and listed under kFileName.
        m_status =
            nativepaths::kindOf(path) == nativepaths::Kind::Missing ? Status::Missing : Status::Damaged;
        if (m_status == Status::Damaged)
            m_unreadable.append(kFileName);
        return m_status;
    }
    return parse(file.readAll());
}

PriceFile::Status PriceFile::parse(const QByteArray& bytes) {
    *this = PriceFile();
    const SSaveIni::Stamped read = SSaveIni::readStamped(bytes, kStampKey);
    m_stamp = read.stamp;
    bool damaged = read.damaged;
    for (const auto& [section, keys] : read.sections) {
        bool readable = true;
        // Sections under kRecipePrefix hold a selling price; every other section is a raw
        // material's price history.
        if (section.startsWith(kRecipePrefix)) {
            SalePrice sale;
            sale.recipe = section.mid(kRecipePrefix.size());
            readable = keys.count(kGross) == 1 && keys.count(kVat) == 1 && keys.count(kChanged) == 1 &&
                       keys.count(kSavedBy) == 1 && !nameKey(sale.recipe).isEmpty();
            for (const auto& [key, value] : keys) {
                if (key == kGross || key == kVat) {
                    const std::optional<double> figure = fileFigure(value);
                    // The gross price may reach kMaxPrice, the VAT rate at most 100.
                    readable = readable && figure && (key == kGross ? *figure <= kMaxPrice : *figure <= 100);
                    (key == kGross ? sale.gross : sale.vat) = figure.value_or(0);
                } else if (key == kPiece) {
                    sale.piece = value;
                    readable = readable && storable(value) == value;
                } else if (key == kChanged) {
                    sale.changed = value;
                    readable = readable && isStamp(value);
                } else if (key == kSavedBy) {
                    sale.savedBy = value;
                    readable = readable && !value.isEmpty() && storable(value) == value;
                } else {
                    readable = false;
                }
            }
            // A second section for the same recipe key is unreadable; the first one read stays.
            if (readable && !m_saleIndex.contains(nameKey(sale.recipe)))
                setSale(sale);
            else
                readable = false;
        } else {
            // Fields grouped by the number that leads their keys.
            std::map<int, std::map<QString, QString>> groups;
            // Key numbers run from 1 to 999999 without a leading zero. Grouping them in a std::map
            // reads the records in number order, and gaps in the numbering are allowed.
            static const QRegularExpression numbered(QStringLiteral("^([1-9][0-9]{0,5}) (.+)$"));
            for (const auto& [key, value] : keys) {
                const QRegularExpressionMatch m = numbered.match(key);
                if (!m.hasMatch()) {
                    readable = false;
                    break;
                }
                groups[m.captured(1).toInt()][m.captured(2)] = value;
            }
            std::vector<PriceRecord> records;
            for (const auto& [number, fields] : groups) {
                const std::optional<PriceRecord> record = recordFrom(section, fields);
                if (!record) {
                    readable = false;
                    break;
                }
                records.push_back(*record);
            }
            // A price history cut short could make an old price the current one: the raw material
            // counts as one without a price.
            readable = readable && !records.empty() && isMaterialName(section) &&
                       !m_index.contains(nameKey(section));
            if (readable)
                for (const PriceRecord& record : records)
                    add(record);
        }
        if (!readable) {
            damaged = true;
            m_unreadable.append(section);
        }
    }
    // Unreadable sections do not stop the others from loading; only the status records the damage.
    m_status = damaged ? Status::Damaged : Status::Ok;
    return m_status;
}

QString PriceFile::damagedLine(const QString& path) const {
    QString line = QStringLiteral("Preise: ") + nativepaths::shown(path) + QStringLiteral(" ist beschädigt");
    if (!m_unreadable.isEmpty())
        line += QStringLiteral(", nicht lesbar: ") + m_unreadable.join(QStringLiteral(", "));
    // Example: "Preise: <path> ist beschädigt, nicht lesbar: Mehl; lesbare Preise gelten, die
    // Datei bleibt unverändert".
    return line + QStringLiteral("; lesbare Preise gelten, die Datei bleibt unverändert");
}

QByteArray PriceFile::bytes(const QDateTime& savedAt) const { return bytes(stampText(savedAt)); }

QByteArray PriceFile::bytes(const QString& stamp) const {
    SSaveIni store{kFileName};
    // The stamp goes in the unnamed section under kStampKey. Records are numbered 1, 2, … in
    // stored order, oldest first, so a save may renumber the keys of an existing file.
    store.setValue(QString(), kStampKey, stamp, false);
    for (const Material& material : m_materials) {
        int number = 0;
        for (const PriceRecord& r : material.records) {
            const QString lead = QString::number(++number) + u' ';
            const auto set = [&](const QString& key, const QString& value) {
                store.setValue(material.name, lead + key, value, false);
            };
            set(kFrom, r.validFrom.toString(kDateFormat));
            set(kPrice, figureText(r.price, kPriceDecimals));
            set(kPack, packText(r.pack));
            // Written only where needed, matching recordFrom, which refuses a unit weight for
            // other units.
            if (needsUnitWeight(r.pack.unit))
                set(kUnitWeight, figureText(r.unitKg, kWeightDecimals));
            set(kSupplier, r.supplier);
            set(kSavedAt, r.savedAt);
            set(kSavedBy, r.savedBy);
        }
    }
    for (const SalePrice& sale : m_sales) {
        const QString section = kRecipePrefix + sale.recipe;
        store.setValue(section, kGross, figureText(sale.gross, kPriceDecimals), false);
        store.setValue(section, kVat, figureText(sale.vat, kVatDecimals), false);
        // Left out when empty; parse reads an absent Stück as an empty piece.
        if (!sale.piece.isEmpty())
            store.setValue(section, kPiece, sale.piece, false);
        store.setValue(section, kChanged, sale.changed, false);
        store.setValue(section, kSavedBy, sale.savedBy, false);
    }
    return store.toBytes();
}

bool PriceFile::save(const QString& path, const QDateTime& savedAt) {
    // Stamp, status and the unreadable list change only after the file was replaced; after a
    // failed save the object still reports Damaged.
    if (!SSaveIni::replaceKeepingDamaged(path, bytes(savedAt), m_status == Status::Damaged, savedAt,
                                         m_keptAside))
        return false;
    m_stamp = stampText(savedAt);
    m_status = Status::Ok;
    m_unreadable.clear();
    return true;
}

PriceFile::Material& PriceFile::materialFor(const QString& name) {
    // The first spelling seen, trimmed, becomes the material's name; later spellings with the same
    // nameKey reuse that entry.
    const QString key = nameKey(name);
    if (const auto it = m_index.constFind(key); it != m_index.cend())
        return m_materials[*it];
    m_index.insert(key, m_materials.size());
    m_materials.push_back({name.trimmed(), {}});
    return m_materials.back();
}

bool PriceFile::add(const PriceRecord& given) {
    PriceRecord record = given;
    record.material = record.material.trimmed();
    record.price = rounded(record.price, kPriceDecimals);
    // Rounding and cleaning come first, so a record that equals a kept one after rounding is found
    // as a duplicate. That case returns true without adding a second copy.
    record.unitKg = needsUnitWeight(record.pack.unit) ? rounded(record.unitKg, kWeightDecimals) : 0;
    record.pack.amount = rounded(record.pack.amount, 3);
    record.supplier = storable(record.supplier);
    record.pack.name = storable(record.pack.name).simplified();
    // Checked before materialFor, so a refused record leaves no empty material behind.
    if (!record.complete() || !isStamp(record.savedAt))
        return false;
    Material& material = materialFor(record.material);
    record.material = material.name;
    for (const PriceRecord& kept : material.records)
        if (kept == record)
            return true;
    // Kept in history order, so that the file lists them so.
    const auto at =
        std::upper_bound(material.records.begin(), material.records.end(), record,
                         [](const PriceRecord& a, const PriceRecord& b) { return laterThan(b, a); });
    // Records stay oldest first by validFrom, then savedAt. With records from day 1 and day 10,
    // one from day 5 goes between them, and one equal in both goes after its equal.
    material.records.insert(at, record);
    return true;
}

const PriceRecord* PriceFile::current(const QString& name, const QDate& date) const {
    const auto it = m_index.constFind(nameKey(name));
    if (it == m_index.cend())
        return nullptr;
    const std::vector<PriceRecord>& records = m_materials[*it].records;
    // Oldest first: the last one from that day or earlier holds.
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        if (r->validFrom <= date)
            return &*r;
    // Also nullptr when every record of the material starts after `date`.
    return nullptr;
}

std::vector<PriceRecord> PriceFile::history(const QString& name) const {
    const auto it = m_index.constFind(nameKey(name));
    // Returns a copy in stored order, oldest first; an unknown material gives an empty list.
    return it == m_index.cend() ? std::vector<PriceRecord>() : m_materials[*it].records;
}

QStringList PriceFile::materials() const {
    QStringList names;
    for (const Material& material : m_materials)
        names.append(material.name);
    return names;
}

const SalePrice* PriceFile::sale(const QString& recipe) const {
    const auto it = m_saleIndex.constFind(nameKey(recipe));
    return it == m_saleIndex.cend() ? nullptr : &m_sales[*it];
}

void PriceFile::setSale(const SalePrice& given) {
    SalePrice sale = given;
    const QString key = nameKey(sale.recipe);
    if (key.isEmpty())
        return;
    // A negative gross becomes 0 and the VAT rate is held between 0 and 100 before rounding. A
    // recipe already present keeps its first spelling and is overwritten in place, and an empty
    // nameKey is ignored.
    sale.gross = rounded(std::max(0.0, sale.gross), kPriceDecimals);
    sale.vat = rounded(std::clamp(sale.vat, 0.0, 100.0), kVatDecimals);
    sale.piece = storable(sale.piece);
    sale.savedBy = storable(sale.savedBy);
    if (const auto it = m_saleIndex.constFind(key); it != m_saleIndex.cend()) {
        sale.recipe = m_sales[*it].recipe;
        m_sales[*it] = sale;
        return;
    }
    sale.recipe = sale.recipe.trimmed();
    m_saleIndex.insert(key, m_sales.size());
    m_sales.push_back(sale);
}

bool changeFile(const QString& path, const QDateTime& now, const std::function<void(PriceFile&)>& change,
                QString* message, PriceFile* saved) {
    PriceFile file;
    // The load result is not checked: a missing file gives an empty store to change, and a damaged
    // one keeps its readable sections, with save told it was damaged.
    file.load(path);
    change(file);
    // Cleared first so that lastFailureText reports only this save's failure.
    atomicfile::clearLastError();
    if (!file.save(path, now)) {
        const QString reason = atomicfile::lastFailureText();
        if (message)
            *message = QStringLiteral("Die Preise konnten nicht gespeichert werden:\r\n") +
                       nativepaths::shown(path) +
                       (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason);
        return false;
    }
    // On success the message is empty, unless a damaged file was kept aside; then it names where.
    if (message)
        *message = file.keptAside().isEmpty()
                       ? QString()
                       : QStringLiteral("Die beschädigte Datei bleibt aufbewahrt als\r\n") +
                             nativepaths::shown(file.keptAside());
    if (saved)
        *saved = file;
    return true;
}

QString stampOf(const QByteArray& bytes) {
    PriceFile file;
    file.parse(bytes);
    // Parses the bytes only for their stamp and gives recipefile::kNotRecipeError when no 14-digit
    // stamp is found.
    return isStamp(file.stamp()) ? file.stamp() : recipefile::kNotRecipeError;
}

} // namespace costing
