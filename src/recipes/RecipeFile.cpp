#include "recipes/RecipeFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/NativePaths.h"
#include "platform/Numbers.h"

#include <QFile>
#include <array>
#include <limits>

namespace recipefile {

namespace {

// readSaveStamp() passes a limit so that only the file's start is read; the other callers keep the
// default.
bool readFile(const QString& path, QByteArray& bytes, qint64 maxBytes = -1) {
    return nativepaths::readStart(path, bytes, maxBytes); // names that are not UTF-8 keep their bytes
}

// Reads lines into `into` until one satisfies `isEnd` or the file ends.
template <typename IsEnd, typename Into>
void readSection(LineReader& reader, Into into, IsEnd isEnd, QString* endLine = nullptr) {
    // The end line is taken from the reader but not handed to `into`; if the file ends first,
    // `endLine` is left untouched.
    QString line;
    while (reader.next(line)) {
        if (isEnd(line)) {
            if (endLine)
                *endLine = line;
            return;
        }
        into(line);
    }
}

auto appendTo(QStringList& list) {
    // The lambda holds the list by reference, so it must not outlive it.
    return [&list](const QString& line) { list.append(line); };
}

QString block(const QString& text) {
    QString normalised = text;
    // CR LF becomes LF and a final LF is added: "a\r\nb" gives "a\nb\n". Empty text stays empty,
    // so its section gets no lines.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!normalised.isEmpty() && !normalised.endsWith(u'\n'))
        normalised += u'\n';
    return normalised;
}

qint32 saturate(qint64 value) {
    // For example, 2147483000 + 1000 gives 2147483647.
    return static_cast<qint32>(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

namespace {
ReadResult readSections(const QByteArray& bytes, bool checkMagic, const LineSink& ingredientLine = {}) {
    ReadResult result;
    LineReader reader(bytes);
    QString line;
    // An empty file, or a first line other than "MLR" when checked, is NotRecipe; base recipes
    // skip the check.
    if (!reader.next(line) || (checkMagic && line != kMagic)) {
        result.status = ReadResult::Status::NotRecipe;
        return result;
    }
    result.status = ReadResult::Status::Ok;
    RecipeFileData& data = result.data;

    if (reader.next(line)) {
        // The stamp is what follows the last '#', so a saver holding '#' reads back whole:
        // "Angelegt#X#S" gives savedBy "X" and savedAt "S". Without any '#', the whole line is the
        // stamp and savedBy stays empty.
        const qsizetype lastHash = line.lastIndexOf(u'#');
        data.savedAt = line.mid(lastHash + 1);
        if (lastHash > kSavedTag.size() - 1)
            data.savedBy = line.mid(kSavedTag.size(), lastHash - kSavedTag.size());
    }
    if (reader.next(line))
        data.baseRecipe = line;
    reader.next(line); // "#Einwage#", whatever it holds

    readSection(reader, appendTo(data.weighingLines), [](const QString& l) { return l == kIngredientTag; });
    QString toleranceLine;
    const auto isToleranceLine = [](const QString& l) { return l.startsWith(kToleranceTag); };
    // With a sink, data.ingredientLines stays empty. std::cref hands the function on without
    // copying it.
    if (ingredientLine)
        readSection(reader, std::cref(ingredientLine), isToleranceLine, &toleranceLine);
    else
        readSection(reader, appendTo(data.ingredientLines), isToleranceLine, &toleranceLine);
    // If no tolerance line was found, toleranceLine is empty and so is the text.
    data.toleranceText = toleranceLine.mid(kToleranceTag.size());
    reader.next(line); // "#Notiz#"
    // A missing end tag makes a section run to the end of the file, leaving the later sections
    // empty.
    readSection(reader, appendTo(data.notesLines), [](const QString& l) { return l == kNotesEndTag; });
    return result;
}
} // namespace

ReadResult readRecipe(const QByteArray& bytes) { return readSections(bytes, true); }
ReadResult readBaseRecipe(const QByteArray& bytes) { return readSections(bytes, false); }

ReadResult readRecipeFile(const QString& path) {
    QByteArray bytes;
    // The default ReadResult carries the status CannotOpen.
    if (!readFile(path, bytes))
        return {};
    return readSections(bytes, true);
}

ReadResult readBaseRecipeFile(const QString& path) {
    QByteArray bytes;
    if (!readFile(path, bytes))
        return {};
    return readSections(bytes, false);
}

ReadResult readRecipeFile(const QString& path, bool asBase, const LineSink& ingredientLine) {
    QByteArray bytes;
    if (!readFile(path, bytes))
        return {};
    return readSections(bytes, !asBase, ingredientLine);
}

QStringList weighingFields(const QString& line) {
    // A leading separator would be skipped, so the description is a single blank then.
    const QString text = line.startsWith(u'#') ? u' ' + line : line;
    return text.split(u'#', Qt::SkipEmptyParts);
}

std::optional<RezeptEinwage> parseWeighingLine(const QString& line, QString* unitText) {
    // An empty line yields no weighing, so weighings() drops it.
    if (line.isEmpty())
        return std::nullopt;
    // The first three of weighingFields(), without making a list: a plan reads thousands.
    std::array<QStringView, 3> fields;
    std::size_t count = 0;
    if (line.startsWith(u'#'))
        fields[count++] = u" ";
    for (const QStringView part : QStringView(line).tokenize(u'#', Qt::SkipEmptyParts)) {
        if (count == fields.size())
            break;
        fields[count++] = part;
    }
    RezeptEinwage weighing;
    // When the line holds no '#', the first field is the whole line and its data is shared instead
    // of copied.
    weighing.name =
        fields[0].data() == line.data() && fields[0].size() == line.size() ? line : fields[0].toString();
    weighing.grams = numbers::readWhole(fields[1]);
    weighing.tolerancePercent = numbers::readWhole(fields[2]);
    if (unitText)
        *unitText = fields[1].toString();
    return weighing;
}

Rezeptur parseIngredientLine(QStringView line, const std::function<QString(QStringView)>& text) {
    Rezeptur ingredient;
    // The line is split at the first '#': "Mehl#500" gives the name "Mehl", the weight text "500"
    // and 500 grams. Without '#', only the name is set.
    const qsizetype hash = line.indexOf(u'#');
    if (hash < 0) {
        ingredient.name = text(line);
        return ingredient;
    }
    ingredient.name = text(line.left(hash));
    ingredient.weightText = text(line.mid(hash + 1));
    ingredient.grams = numbers::readWhole(ingredient.weightText);
    return ingredient;
}

Rezeptur parseIngredientLine(const QString& line) {
    // A part spanning the whole line returns the line itself; other parts are copied.
    return parseIngredientLine(
        line, [&line](QStringView part) { return part.size() == line.size() ? line : part.toString(); });
}

int baseGramsOfLine(QStringView baseLine) {
    // Without '#', indexOf gives -1 and the whole line is read as the number.
    return numbers::readWhole(baseLine.mid(baseLine.indexOf(u'#') + 1));
}

std::vector<int> baseGrams(const QStringList& baseIngredientLines) {
    std::vector<int> grams;
    grams.reserve(std::size_t(baseIngredientLines.size()));
    for (const QString& line : baseIngredientLines)
        grams.push_back(baseGramsOfLine(line));
    return grams;
}

void applyBaseRecipe(std::vector<Rezeptur>& derived, const std::vector<int>& baseGrams) {
    // Lines are paired by position up to the shorter list. Named lines take the sum of their own
    // weight text and the base grams: "-50" with a base of 500 gives 450 and "450", and a sum of 0
    // gives empty text.
    const std::size_t count = std::min(baseGrams.size(), derived.size());
    for (std::size_t i = 0; i < count; ++i) {
        Rezeptur& line = derived[i];
        if (line.name.isEmpty())
            continue;
        const qint32 sum = saturate(qint64(numbers::readWhole(line.weightText)) + baseGrams[i]);
        line.grams = sum;
        line.weightText = sum == 0 ? QString() : numbers::wholeText(sum);
    }
}

void applyBaseRecipe(std::vector<Rezeptur>& derived, const RecipeFileData& base) {
    applyBaseRecipe(derived, baseGrams(base.ingredientLines));
}

QString picturePath(const QString& recipePath) {
    // qMin keeps the chop inside paths shorter than the extension. The extension itself is not
    // checked: "/a/Brot.txt" also gives "/a/Brot.jpg".
    return recipePath.chopped(qMin(kExtension.size(), recipePath.size())) + kPictureExtension;
}

QString saveLine(const QString& savedBy, const QDateTime& savedAt) {
    return saveLine(savedBy, savedAt.toString(kStampFormat));
}

QString saveLine(const QString& savedBy, const QString& stamp) { return kSavedTag + savedBy + u'#' + stamp; }

QByteArray withSaveLine(const QByteArray& bytes, const QString& savedBy, const QDateTime& savedAt) {
    const qsizetype first = bytes.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : bytes.indexOf('\n', first + 1);
    const QByteArray head = first < 0 ? bytes : bytes.left(first + 1);
    const QByteArray rest = second < 0 ? QByteArray() : bytes.mid(second + 1);
    return head + (first < 0 ? "\r\n" : "") + cp1252::encode(saveLine(savedBy, savedAt)) + "\r\n" + rest;
}

QByteArray recipeBytes(const RecipeTexts& texts, const QDateTime& savedAt) {
    return recipeBytes(texts, savedAt.toString(kStampFormat));
}

QByteArray recipeBytes(const RecipeTexts& texts, const QString& stamp) {
    // The text is built with LF and turned into CR LF once at the end. block() has already made CR
    // LF into LF, so no "\r\r\n" arises. The order of sections matches readSections().
    QString text;
    text += kMagic + u'\n';
    text += saveLine(texts.savedBy, stamp) + u'\n';
    text += texts.baseRecipe + u'\n';
    text += kWeighingTag + u'\n';
    text += block(texts.weighingText);
    text += kIngredientTag + u'\n';
    text += block(texts.ingredientText);
    text += kToleranceTag + texts.toleranceText + u'\n';
    text += kNotesTag + u'\n';
    text += block(texts.notesText);
    text += kNotesEndTag + u'\n';
    text.replace(u'\n', QStringLiteral("\r\n"));
    return cp1252::encode(text);
}

namespace {
bool hasLineBreak(const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); }
} // namespace

bool fitsGrammar(const RecipeTexts& texts) {
    // A break there would end the line early and shift every later section.
    return !hasLineBreak(texts.savedBy) && !hasLineBreak(texts.baseRecipe) &&
           !hasLineBreak(texts.toleranceText);
}

QString oneLine(QString text) {
    // For example, "a\r\nb" becomes "ab".
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

bool writeRecipeFile(const QString& path, const RecipeTexts& texts, const QDateTime& savedAt) {
    // The check comes before any write, so on false the file is left untouched.
    if (!fitsGrammar(texts))
        return false;
    return atomicfile::write(path, recipeBytes(texts, savedAt));
}

QString readSaveStamp(const QString& path) {
    QByteArray bytes;
    // Only kSaveStampBytes are read, enough for the first two lines.
    if (!readFile(path, bytes, kSaveStampBytes))
        return kFileOpenError;
    return saveStampOf(bytes);
}

QString saveStampOf(const QByteArray& bytes) {
    LineReader reader(bytes);
    QString line;
    if (!reader.next(line) || line != kMagic)
        return kNotRecipeError;
    // A file without a second line gives an empty stamp.
    if (!reader.next(line))
        return QString();
    // The last 19 characters are a stamp in kStampFormat ("yyyy.MM.dd HH:mm:ss"). Removing the
    // blank, the colons and the dots leaves the 14 digits "yyyyMMddHHmmss".
    QString stamp = line.right(19);
    stamp.remove(u' ').remove(u':').remove(u'.');
    return stamp;
}

} // namespace recipefile

std::vector<RezeptEinwage> RecipeFileData::weighings() const {
    std::vector<RezeptEinwage> list;
    for (const QString& line : weighingLines)
        if (auto weighing = recipefile::parseWeighingLine(line))
            list.push_back(std::move(*weighing));
    return list;
}

std::vector<Rezeptur> RecipeFileData::ingredients() const {
    std::vector<Rezeptur> list;
    list.reserve(static_cast<std::size_t>(ingredientLines.size()));
    // Every line gives a record, empty ones included, so positions stay aligned with the base
    // lines for applyBaseRecipe().
    for (const QString& line : ingredientLines)
        list.push_back(recipefile::parseIngredientLine(line));
    return list;
}

float RecipeFileData::generalTolerance() const {
    // The decimal is read as double and narrowed to float.
    return static_cast<float>(numbers::readDecimal(toleranceText));
}
