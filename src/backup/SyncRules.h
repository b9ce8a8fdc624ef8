#pragma once
#include <QString>

namespace folders {
struct Entry;
}

// One file found during a synchronisation run. Names and folders are path texts of nativepaths:
// a name that is not UTF-8 keeps its bytes.
struct backup {
    QString fileName;   // with extension
    QString stamp;      // 14 digits, or an error word of the recipe reader
    QString folder;     // ends in "/"
    QString extra;      // always empty
    qint64 seconds = 0; // last-write time of a picture, seconds since 1970 (UTC)
    QString place;      // folder relative to its side's root: "" or e.g. "Grund/"
};

namespace syncrules {

inline const QString kRecipeRoot = QStringLiteral("KW-Rezepte");

bool isRecipe(const QString& fileName);       // ends exactly in ".mlr"
bool isPicture(const QString& fileName);      // ends exactly in ".jpg"
bool isAllergenFile(const QString& fileName); // "Allergene.ini": merged entry by entry
bool isPriceFile(const QString& fileName);    // "Preise.ini": merged price by price
// A workspace file that two PCs change alike, merged instead of replaced: the two above.
bool isMergedFile(const QString& fileName);
// The day's plans ("Planung/<name>.ini") and the branches' orders ("Bestellungen/<Filiale>/<name>.csv"):
// newer wins by the last-write time, as pictures; an older one is not kept as a version.
bool isPlanningFile(const QString& place, const QString& fileName);
// The folders of those files, which the synchronisation makes on this computer too.
bool isPlanningPlace(const QString& place);

// The record of the plain file `entry` named `fileName` that the walk found in `folder`, at `place`,
// or nothing when it is neither recipe, picture, merged file, plan nor order. Recipes and merged files
// carry their save stamp, pictures, plans and orders their last-write time.
bool makeRecord(const folders::Entry& entry, const QString& folder, const QString& place,
                const QString& fileName, backup& record);

// A place as the list shows it: "KW-Rezepte/Backstube/Grund/" for the place "Grund/" of the
// workspace folder "/Backstube".
QString shownPlace(const QString& workspaceTail, const QString& place);

// The stamp as a number; an error word counts as 0.
double numericStamp(const QString& stamp);
// Same stamp text; for pictures also last-write times at most 2 s apart, as FAT file systems
// keep times in 2-second steps.
bool sameStamp(const backup& a, const backup& b);

// "20261212073000" as "2026.12.12 07:30:00".
QString displayTime(const QString& stamp);

// A place inside an archive, as the deletion rules see it ("ARCHIV" as a folder of the place).
bool inArchive(const QString& place);
// A place inside a workspace's "Versionen": kept states, which the archive rules never delete.
bool inVersions(const QString& place);
// A place whose copies count as moved into an archive in the list.
bool mentionsArchive(const QString& place);

// Two files with the same content after their first two lines (the save stamp line differs).
// Links are not read.
bool sameContent(const QString& first, const QString& second);

} // namespace syncrules
