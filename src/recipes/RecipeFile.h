#pragma once
#include "platform/LineReader.h"
#include "recipes/RecipeRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <functional>
#include <optional>

class QIODevice;

// The one owner of the recipe file grammar (".mlr": Windows-1252, CR LF, tagged sections).
namespace recipefile {

inline const QString kMagic = QStringLiteral("MLR");
inline const QString kExtension = QStringLiteral(".mlr");
inline const QString kPictureExtension = QStringLiteral(".jpg");
// Shown, from the program folder, for a recipe without a picture of its own.
inline const QString kFallbackPictureName = QStringLiteral("Logo.jpg");
inline const QString kWeighingTag = QStringLiteral("#Einwage#");
inline const QString kIngredientTag = QStringLiteral("#Rezept#");
inline const QString kToleranceTag = QStringLiteral("#Toleranz#");
inline const QString kNotesTag = QStringLiteral("#Notiz#");
inline const QString kNotesEndTag = QStringLiteral("#Notiz ende#");
inline const QString kSavedTag = QStringLiteral("Angelegt#");
inline const QString kStampFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss");

// A recipe's picture: its path less ".mlr", plus ".jpg".
QString picturePath(const QString& recipePath);

// The reader takes lines of at most kMaxLineBytes in one piece; longer lines continue as the next line.
using textlines::kMaxLineBytes;
using textlines::LineReader;

struct ReadResult {
    enum class Status { Ok, CannotOpen, NotRecipe };
    Status status = Status::CannotOpen;
    RecipeFileData data;
};

ReadResult readRecipeFile(const QString& path);
ReadResult readRecipe(const QByteArray& bytes);
// For a base recipe only its sections matter: the magic line is not looked at.
ReadResult readBaseRecipeFile(const QString& path);
ReadResult readBaseRecipe(const QByteArray& bytes);
// Hands each ingredient line to `ingredientLine` instead of keeping it, for readers that hold many
// recipes; the line's text is valid during the call only.
using LineSink = std::function<void(const QString& line)>;
ReadResult readRecipeFile(const QString& path, bool asBase, const LineSink& ingredientLine);

// The fields of a weighing line: split at "#", runs of separators counting as one.
QStringList weighingFields(const QString& line);

// With `unitText`, also the unit's weight as written (the second field).
std::optional<RezeptEinwage> parseWeighingLine(const QString& line, QString* unitText = nullptr);
Rezeptur parseIngredientLine(const QString& line);
// The same, with its texts made by `text`, which may hand out one shared copy of each.
Rezeptur parseIngredientLine(QStringView line, const std::function<QString(QStringView)>& text);
// Adds the base recipe's grams to the derived lines, pairing them by position.
void applyBaseRecipe(std::vector<Rezeptur>& derived, const RecipeFileData& base);
// The grams a line of a base recipe adds to the derived line in its place.
int baseGramsOfLine(QStringView baseLine);
std::vector<int> baseGrams(const QStringList& baseIngredientLines);
void applyBaseRecipe(std::vector<Rezeptur>& derived, const std::vector<int>& baseGrams);

struct RecipeTexts {
    QString savedBy;
    QString baseRecipe;
    QString weighingText; // multi-line texts as typed, CR LF or LF
    QString ingredientText;
    QString toleranceText;
    QString notesText;
};
QByteArray recipeBytes(const RecipeTexts& texts, const QDateTime& savedAt);
// The same with the save stamp already as text (kStampFormat).
QByteArray recipeBytes(const RecipeTexts& texts, const QString& stamp);
// Whether the one-line fields (who saved it, base recipe, tolerance) hold no line break.
bool fitsGrammar(const RecipeTexts& texts);
// The text with every CR and LF removed, for a field that must stay on one line.
QString oneLine(QString text);
// Line 2 of a written recipe: who saved it and when.
QString saveLine(const QString& savedBy, const QDateTime& savedAt);
QString saveLine(const QString& savedBy, const QString& stamp);
// The file's bytes with a new line 2; line 1 and lines 3 onward stay byte for byte.
QByteArray withSaveLine(const QByteArray& bytes, const QString& savedBy, const QDateTime& savedAt);
// Written atomically; false when the file cannot be created or a one-line field holds a line break.
bool writeRecipeFile(const QString& path, const RecipeTexts& texts, const QDateTime& savedAt);

inline const QString kFileOpenError = QStringLiteral("FILE_OPEN_ERROR");
inline const QString kNotRecipeError = QStringLiteral("MLR_ERROR");
// The 14-digit save stamp (yyyyMMddHHmmss), or one of the two error texts.
QString readSaveStamp(const QString& path);
// The same from the first bytes of the file: two lines of at most 1023 bytes and their ends.
inline constexpr qsizetype kSaveStampBytes = 2 * (kMaxLineBytes + 2);
QString saveStampOf(const QByteArray& bytes);

} // namespace recipefile
