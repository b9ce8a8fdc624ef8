#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// One ingredient line: "Rohstoff#Gewicht in Gramm", or a heading without "#".
struct Rezeptur {
    QString name;
    QString weightText; // after applyBaseRecipe: the summed grams, empty for 0
    qint32 grams = 0;
};

// One weighing line: "Beschreibung#Gewicht in Gramm#Toleranz in %".
struct RezeptEinwage {
    QString name;
    qint32 grams = 0;
    qint32 tolerancePercent = 0; // 0: the recipe's general tolerance applies
};

// A parsed recipe file: the raw lines of its three sections and its header fields.
struct RecipeFileData {
    QString savedBy;
    QString savedAt;
    QString baseRecipe;
    QStringList weighingLines;
    QStringList ingredientLines;
    QString toleranceText;
    QStringList notesLines;

    std::vector<RezeptEinwage> weighings() const; // empty lines skipped
    std::vector<Rezeptur> ingredients() const;    // one per line, empty ones included
    float generalTolerance() const;               // percent
};

// One catalogue entry.
struct RezeptNamen {
    QString name;
    QString path;
};
