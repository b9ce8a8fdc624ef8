#pragma once
#include <QString>

// One file found during a synchronisation run.
struct backup {
    QString fileName;   // with extension
    QString stamp;      // 14 digits, or an error word of the recipe reader
    QString folder;     // ends in "/"
    QString extra;      // always empty
    qint64 seconds = 0; // last-write time of a picture, seconds since 1970 (UTC)
};

namespace syncrules {

inline const QString kRecipeRoot = QStringLiteral("KW-Rezepte");

bool isRecipe(const QString& fileName);  // ends exactly in ".mlr"
bool isPicture(const QString& fileName); // ends exactly in ".jpg"

// The record of a file the walk found, or nothing when it is neither recipe nor picture.
// Recipes carry their save stamp, pictures their last-write time.
bool makeRecord(const QString& folder, const QString& fileName, backup& record);

// The part of a folder path from its last "KW-Rezepte" on; "ERROR" without one.
QString relativeTail(const QString& folder);
bool sameRelativeFolder(const QString& a, const QString& b);

// The stamp as a number; an error word counts as 0.
double numericStamp(const QString& stamp);
// Same stamp text; for pictures also last-write times at most 2 s apart, as FAT file systems
// keep times in 2-second steps.
bool sameStamp(const backup& a, const backup& b);

// "20261212073000" as "2026.12.12 07:30:00".
QString displayTime(const QString& stamp);

// A folder inside an archive, as the deletion rules see it.
bool inArchive(const QString& folder);

// Two files with the same content after their first two lines (the save stamp line differs).
bool sameContent(const QString& first, const QString& second);

} // namespace syncrules
