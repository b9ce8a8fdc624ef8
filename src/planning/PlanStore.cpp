/*
 * Reads and writes plan files and the settings file in the SSaveIni section syntax. Reading goes
 * through fileBytes, then readableText, then SSaveIni::parse. Each field is then checked, and
 * every bad entry becomes a problem line naming the file while the rest is still used. Writing
 * builds sections from the structs, checks with storable that no text would break the syntax, and
 * hands the bytes to atomicfile::write. Losses are keyed by recipes::nameKey, and the name as
 * written is kept beside each key for writing back.
 */
#include "planning/PlanStore.h"

#include "platform/AtomicFile.h"
#include "platform/Csv.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "recipes/RecipeGraph.h"
#include "settings/SSaveIni.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <map>
#include <set>

namespace planning {

namespace {
const QString kHead = QStringLiteral("Plan");
const QString kSavedBy = QStringLiteral("Gespeichert von");
const QString kSavedAt = QStringLiteral("Gespeichert am");
const QString kMixer = QStringLiteral("Kessel kg");
const QString kRowPrefix = QStringLiteral("Zeile ");
const QString kRecipe = QStringLiteral("Rezept");
const QString kWeighing = QStringLiteral("Einwage ");
const QString kPieces = QStringLiteral("Stück ");
const QString kKilograms = QStringLiteral("kg");
const QString kLoss = QStringLiteral("Verlust %");
// Files that big are no plan: read no further than this.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

// A number after a prefix ("Zeile 12" → 12); nothing for anything else.
std::optional<qint64> numberAfter(const QString& text, const QString& prefix) {
    if (!text.startsWith(prefix))
        return std::nullopt;
    const std::optional<qint64> n = csv::count(text.mid(prefix.size()));
    // Only numbers from 1 to 1000000 count, so "Zeile 0" and "Zeile 1000001" both give nothing.
    return n && *n > 0 && *n <= 1000000 ? n : std::nullopt;
}

QString value(const SSaveIni::Section& section, const QString& key) {
    const auto it = section.find(key);
    // A missing key gives an empty string, so an absent value and an empty one look alike.
    return it == section.end() ? QString() : it->second;
}

// The store's syntax has no escape: a value or key that would break a line or the closer is refused.
bool fitsStore(const QString& text) {
    // Control characters include line breaks and tabs, so a name containing a newline is refused
    // just like one containing "\";".
    return !text.contains(QStringLiteral("\";")) && !text.contains(QStringLiteral(":=\"")) &&
           std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The bytes of a file, or the line saying why there are none; nothing when the file is missing.
std::optional<QByteArray> fileBytes(const QString& path, const QString& shown, QStringList& problems,
                                    bool& found) {
    // A missing file sets found false and adds no problem line. A file that cannot be read or is
    // too big keeps found true and adds one.
    found = nativepaths::kindOf(path) != nativepaths::Kind::Missing;
    if (!found)
        return std::nullopt;
    QByteArray bytes;
    if (!nativepaths::readWhole(path, bytes)) {
        problems.append(shown + QStringLiteral(": nicht lesbar"));
        return std::nullopt;
    }
    // The size is checked on the bytes readWhole already read.
    if (bytes.size() > kMaxBytes) {
        problems.append(shown + QStringLiteral(": zu groß, nicht gelesen"));
        return std::nullopt;
    }
    return bytes;
}

// Damaged bytes are no text of ours: the file is named and nothing of it is used.
bool readableText(const QByteArray& bytes, const QString& shown, QStringList& problems) {
    if (utf8::utf16Length(bytes))
        return true;
    problems.append(shown + QStringLiteral(": beschädigt (kein UTF-8), nicht gelesen"));
    return false;
}

QString write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(paths::folderOf(path));
    // The last error is cleared first, so lastFailureText speaks of this write; a generic sentence
    // stands in when it gives none.
    atomicfile::clearLastError();
    if (atomicfile::write(path, bytes))
        return {};
    const QString reason = atomicfile::lastFailureText();
    return reason.isEmpty() ? QStringLiteral("Die Datei ließ sich nicht schreiben.") : reason;
}
} // namespace

ReadPlan parsePlan(const QByteArray& bytes, const QString& shown) {
    ReadPlan read;
    // parsePlan always sets found, since it is given bytes. Bytes that are not UTF-8 give an
    // empty, damaged plan with one problem line.
    read.found = true;
    read.damaged = !readableText(bytes, shown, read.problems);
    if (read.damaged)
        return read;
    const SSaveIni::Sections sections = SSaveIni::parse(bytes);
    if (const auto head = sections.find(kHead); head != sections.end()) {
        read.plan.savedBy = value(head->second, kSavedBy);
        read.plan.savedAt = value(head->second, kSavedAt);
        const QString mixer = value(head->second, kMixer);
        // A stored mixer value must read with "." as the decimal mark. A bad value leaves mixerKg
        // empty, so the session falls back to its default mixer size.
        const std::optional<double> kg = csv::number(mixer, u'.');
        if (mixer.isEmpty() || (kg && *kg >= 0.0))
            read.plan.mixerKg = mixer;
        else
            read.problems.append(
                shown + QStringLiteral(": Kessel kg „%1“ ist keine Zahl ≥ 0").arg(paths::printable(mixer)));
    }
    // Rows in the order of their numbers, whatever order the file keeps them in.
    std::map<qint64, const SSaveIni::Section*> rows;
    for (const auto& [name, section] : sections) {
        if (name == kHead)
            continue;
        // A second section giving an already seen number is reported as doubled and skipped. Names
        // that are neither the head nor a numbered row are reported as unknown.
        if (const std::optional<qint64> n = numberAfter(name, kRowPrefix); n && !rows.count(*n))
            rows[*n] = &section;
        else if (n)
            read.problems.append(
                shown +
                QStringLiteral(": Abschnitt „%1“ doppelt, nicht gelesen").arg(paths::printable(name)));
        else
            read.problems.append(shown +
                                 QStringLiteral(": Abschnitt „%1“ unbekannt").arg(paths::printable(name)));
    }
    // The map yields rows in ascending number, so gaps such as "Zeile 2" followed by "Zeile 10"
    // are closed up in the plan's rows.
    for (const auto& [number, section] : rows) {
        const QString where = shown + QStringLiteral(", Zeile %1: ").arg(number);
        PlanRow row;
        row.recipe = value(*section, kRecipe);
        // A row without a recipe is dropped whole.
        if (row.recipe.isEmpty()) {
            read.problems.append(where + QStringLiteral("kein Rezept"));
            continue;
        }
        std::map<qint64, PieceCount> pieces;
        std::set<qint64> named;
        std::set<qint64> counted;
        for (const auto& [key, text] : *section) {
            if (key == kRecipe)
                continue;
            if (key == kKilograms) {
                // Kilograms are kept as the stored text, and only when it reads with "." as a
                // number ≥ 0.
                if (csv::number(text, u'.') && *csv::number(text, u'.') >= 0)
                    row.kilograms = text;
                else
                    read.problems.append(
                        where + QStringLiteral("kg „%1“ ist keine Zahl ≥ 0").arg(paths::printable(text)));
            } else if (const std::optional<qint64> n = numberAfter(key, kWeighing)) {
                // "Einwage n" and "Stück n" are paired by their number n into one PieceCount. Each
                // number may appear once per kind of key; a repeat is reported and ignored.
                if (!named.insert(*n).second)
                    read.problems.append(where +
                                         QStringLiteral("Eintrag „%1“ doppelt").arg(paths::printable(key)));
                else
                    pieces[*n].weighing = text;
            } else if (const std::optional<qint64> m = numberAfter(key, kPieces)) {
                if (!counted.insert(*m).second)
                    read.problems.append(where +
                                         QStringLiteral("Eintrag „%1“ doppelt").arg(paths::printable(key)));
                else if (const std::optional<qint64> count = csv::count(text))
                    pieces[*m].pieces = *count;
                else
                    read.problems.append(where + QStringLiteral("Stückzahl „%1“ ist keine ganze Zahl ≥ 0")
                                                     .arg(paths::printable(text)));
            } else {
                read.problems.append(where +
                                     QStringLiteral("Eintrag „%1“ unbekannt").arg(paths::printable(key)));
            }
        }
        // A count without a weighing name is dropped with a problem line. A weighing with no
        // "Stück" entry is kept with 0 pieces, and pairs enter the row in order of n.
        for (const auto& [n, count] : pieces) {
            if (count.weighing.isEmpty())
                read.problems.append(where + QStringLiteral("Stückzahl %1 ohne Einwage").arg(n));
            else
                row.pieces.push_back(count);
        }
        read.plan.rows.push_back(std::move(row));
    }
    return read;
}

ReadPlan readPlan(const QString& path, const QString& shown) {
    ReadPlan read;
    const std::optional<QByteArray> bytes = fileBytes(path, shown, read.problems, read.found);
    // Here damaged means the file exists but could not be read or was too big; fileBytes has
    // already added the problem line.
    read.damaged = read.found && !bytes;
    if (!bytes)
        return read;
    // parsePlan starts a fresh ReadPlan. This is sound because fileBytes adds no problems when it
    // returns bytes.
    return parsePlan(*bytes, shown);
}

QByteArray planBytes(const Plan& plan) {
    SSaveIni::Sections sections;
    // The head is always written, even with empty saved-by and saved-at; the mixer is written only
    // when the plan set it.
    SSaveIni::Section& head = sections[kHead];
    head[kSavedBy] = plan.savedBy;
    head[kSavedAt] = plan.savedAt;
    if (!plan.mixerKg.isEmpty())
        head[kMixer] = plan.mixerKg;
    int number = 0;
    for (const PlanRow& row : plan.rows) {
        // Rows are numbered from 1 in vector order, and pieces from 1 within each row, so reading
        // a file and writing it again closes any gaps.
        SSaveIni::Section& section = sections[kRowPrefix + QString::number(++number)];
        section[kRecipe] = row.recipe;
        if (!row.kilograms.isEmpty())
            section[kKilograms] = row.kilograms;
        int n = 0;
        for (const PieceCount& count : row.pieces) {
            ++n;
            section[kWeighing + QString::number(n)] = count.weighing;
            section[kPieces + QString::number(n)] = QString::number(count.pieces);
        }
    }
    return SSaveIni::bytesOf(sections);
}

double Settings::lossOf(const QString& recipe) const {
    // The lookup goes by nameKey, and a recipe without an entry has zero loss.
    return lossPercent.isEmpty() ? 0.0 : lossPercent.value(recipes::nameKey(recipe), 0.0);
}

void Settings::setLoss(const QString& recipe, double percent) {
    const QString key = recipes::nameKey(recipe);
    // Zero removes both entries, so the file lists only nonzero losses and lossOf's default of 0
    // covers the rest.
    if (percent == 0.0) {
        lossPercent.remove(key);
        names.remove(key);
        return;
    }
    lossPercent.insert(key, percent);
    // The trimmed spelling last given is kept and later becomes the key in the written file.
    names.insert(key, recipe.trimmed());
}

std::optional<double> lossOf(const QString& text) {
    const QString trimmed = text.trimmed();
    std::optional<double> value = csv::number(trimmed, u'.');
    if (!value)
        value = csv::number(trimmed, u',');
    // The negated range test also refuses NaN, which fails every comparison. Both 0 and 50 are
    // accepted.
    if (!value || !(*value >= 0.0 && *value <= kMaxLossPercent))
        return std::nullopt;
    return *value;
}

QString lossText(double percent) {
    // The fewest digits that read back as the same number, never in exponent form: a loss the plan was
    // computed with is the one stored.
    return QString::number(percent, 'f', QLocale::FloatingPointShortest);
}

ReadSettings parseSettings(const QByteArray& bytes, const QString& shown) {
    ReadSettings read;
    // Bytes that are not UTF-8 give empty settings and one problem line, so every loss reads as
    // zero.
    if (!readableText(bytes, shown, read.problems))
        return read;
    const SSaveIni::Sections sections = SSaveIni::parse(bytes);
    if (const auto head = sections.find(kHead); head != sections.end()) {
        read.settings.savedBy = value(head->second, kSavedBy);
        read.settings.savedAt = value(head->second, kSavedAt);
    }
    if (const auto loss = sections.find(kLoss); loss != sections.end())
        for (const auto& [recipe, text] : loss->second) {
            if (const std::optional<double> percent = lossOf(text))
                read.settings.setLoss(recipe, *percent);
            else
                read.problems.append(shown +
                                     QStringLiteral(": Verlust für „%1“ „%2“ ist keine Zahl von 0 bis 50")
                                         .arg(paths::printable(recipe), paths::printable(text)));
        }
    return read;
}

ReadSettings readSettings(const QString& path, const QString& shown) {
    ReadSettings read;
    bool found = false;
    const std::optional<QByteArray> bytes = fileBytes(path, shown, read.problems, found);
    // A missing file gives empty settings with no problem line; found is not looked at afterwards.
    if (!bytes)
        return read;
    return parseSettings(*bytes, shown);
}

QByteArray settingsBytes(const Settings& settings) {
    SSaveIni::Sections sections;
    SSaveIni::Section& head = sections[kHead];
    head[kSavedBy] = settings.savedBy;
    head[kSavedAt] = settings.savedAt;
    SSaveIni::Section& loss = sections[kLoss];
    for (auto it = settings.lossPercent.cbegin(); it != settings.lossPercent.cend(); ++it)
        loss[settings.names.value(it.key())] = lossText(it.value());
    return SSaveIni::bytesOf(sections);
}

bool storable(const Plan& plan) {
    // Piece counts are written as numbers, so only the text fields and the weighing names are
    // checked.
    bool fits = fitsStore(plan.savedBy) && fitsStore(plan.savedAt) && fitsStore(plan.mixerKg);
    for (const PlanRow& row : plan.rows) {
        fits = fits && fitsStore(row.recipe) && fitsStore(row.kilograms);
        for (const PieceCount& count : row.pieces)
            fits = fits && fitsStore(count.weighing);
    }
    return fits;
}

bool storable(const Settings& settings) {
    bool fits = fitsStore(settings.savedBy) && fitsStore(settings.savedAt);
    // A name is a key: it must not read as a comment or a section either, nor start with a byte-order
    // mark, which the reader takes off a line.
    for (const QString& name : settings.names)
        fits = fits && fitsStore(name) && !name.startsWith(u'/') && !name.startsWith(u'[') &&
               !name.startsWith(QChar(0xFEFF));
    return fits;
}

QString writePlan(const QString& path, const Plan& plan) {
    // The check comes before any folder is made or byte written, so a refused plan leaves the old
    // file as it was.
    if (!storable(plan))
        return QStringLiteral("Ein Name enthält Zeichen, die eine Plan-Datei nicht halten kann.");
    return write(path, planBytes(plan));
}

QString writeSettings(const QString& path, const Settings& settings) {
    // As with plans, refused settings leave the file on disk untouched.
    if (!storable(settings))
        return QStringLiteral("Ein Rezeptname enthält Zeichen, die die Einstellungen nicht halten können.");
    return write(path, settingsBytes(settings));
}

} // namespace planning
