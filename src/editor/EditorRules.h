#pragma once
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class EditorLists;

// The recipe editor's rules apart from its widgets: loading, the two save procedures, the notes check.
namespace editorrules {

namespace texts {
inline const QString kRenameHint = QStringLiteral("willst du ein Rezept umbenennen?\r\nLösch es und "
                                                  "speichere es nach dem Löschen unter dem neuen Namen ab");
inline const QString kLoadFailed = QStringLiteral("Fehler beim laden des Rezeptes");
inline const QString kBaseLoadFailed =
    QStringLiteral("Fehler beim laden des Rezeptes\r\nGrund Rezept konnte nicht geladen werden");
inline const QString kNoName = QStringLiteral("es wäre wichtig dem Rezept einen Namen zugeben");
inline const QString kBaseNotFound = QStringLiteral("Konnte GrundRezept nicht finden");
inline const QString kBaseNotLoaded = QStringLiteral("Konnte GrundRezept nicht Laden");
inline const QString kSaveFailed = QStringLiteral("Beim Speichern gab es Probleme");
inline const QString kSaved = QStringLiteral("Gespeichert");
inline const QString kSaving = QStringLiteral("Speichere");
inline const QString kNewBase = QStringLiteral("Das neue Rezept wird ein GrundRezept");
inline const QString kNothingSelected =
    QStringLiteral("Du hast bestimmt vergessen ein Rezept auszuwählen.\r\n");
inline const QString kPictureNoSelection =
    QStringLiteral("Du hast bestimmt vergessen ein Rezept auszuwählen\r\nWo das Bild dazu soll\r\n"
                   "oder du musst das Rezept noch speichern\r\n"
                   "erst zu einem gespeichertem Rezept kann ich ein Bild Kopieren");
inline const QString kPictureNoName =
    QStringLiteral("Das Rezept braucht einen Namen bevor ein Bild dazu erstellt werden kann");
inline const QString kPictureUnsaved =
    QStringLiteral("Bitte Speicher das Rezept bevor wir ein Bild dazu speichern");
inline const QString kPictureFilter = QStringLiteral("JPG Bild (*.jpg);;alle (*.*)");
inline const QString kDeleteNoName = QStringLiteral("Du Rezept hat keinen Namen.");
inline const QString kReallyDelete = QStringLiteral("Willst du das wirklich löschen");
inline const QString kDeleteCaption = QStringLiteral("Löschen");
inline const QString kNotDeleted = QStringLiteral("konnte nicht gelöscht werden");
inline const QString kArchiveHint =
    QStringLiteral("Ich lösche nix wirklich\r\ngelöschte Rezepte werden ins\r\nArchiv verschoben\r\n");
inline const QString kNoSuchRecipe = QStringLiteral("Ich find kein Rezept das so heißt");
inline const QString kOverwriteCaption = QStringLiteral("Überspielen");
inline const QString kMakeBaseCaption = QStringLiteral("Zu GrundRezept machen");
inline const QString kRebaseCaption = QStringLiteral("GrundRezept ändern");
inline const QString kNotesHelp = QStringLiteral(
    "Wenn du in den Notizen rechnest gib deinen Gewichte in Gramm an\r\nEinwaagenZeile#Gewicht in Gramm\r\n "
    "z.B.\r\n"
    "Teig 1#2100 kg Röstzwiebel 1x300 kg\r\nIch gebe das berechnete Ergebniss dann in Kg aus.\r\n");
inline const QString kNoSharing =
    QStringLiteral("Das Teilen von Rezepten ist in diesem Programm nicht eingebaut.");

QString chosenBase(const QString& name);
QString deleteQuestion(const QString& name, const QString& dependantsText);
QString notesError(const QString& match);
QString rebaseQuestion(const QString& baseName, qsizetype oldCount, qsizetype newCount,
                       const QStringList& dependants);
QString title(int recipeCount);
QString filteredTitle(int recipeCount, int shown);
} // namespace texts

// What loading a recipe puts into the editor. For results 1 and 2 nothing is filled in.
struct LoadedRecipe {
    enum Result { Loaded = 0, NotRecipe = 1, CannotOpen = 2, BaseNotRecipe = 3, BaseMissing = 4 };
    int result = CannotOpen;
    QString createdText; // "Angelegt von:" with user and time on their own lines
    QString baseRecipe;
    QString weighingText;
    QString ingredientText; // resolved weights for a derived recipe whose base could be read
    QString toleranceText;
    QString notesText;
    QString warning; // the base recipe warning, when one applies
};
LoadedRecipe loadIntoEditor(const QString& path, const EditorLists& lists);

// The editor's fields and who saves them.
struct SaveContext {
    const EditorLists& lists;
    QString user;
    QString loadedBase; // line 3 of the recipe loaded last
    QString weighingText;
    QString ingredientText;
    QString toleranceText;
    QString notesText;
    std::function<void(const QString&)> info; // the info box
};
bool saveDerivedRecipe(const SaveContext& context, const QString& target, const QString& name,
                       const QString& basePath, const QString& baseName);
bool saveBaseRecipe(const SaveContext& context, const QString& target, const QString& name);

// A refusal text for a name that cannot be a single file name of the workspace; empty when it can.
QString nameRefusal(const QString& name);

// The first calculation in the notes that holds ".", "," or a blank, as typed.
std::optional<QString> findNotesError(const QString& notes);

// Where a picture is drawn in a frame: from the top left, filling the frame's width when it is
// wider than high and its height otherwise, keeping its aspect ratio.
QRect pictureRect(const QSize& picture, const QSize& frame);

} // namespace editorrules
