#pragma once
#include "allergens/AllergenFile.h"

#include <QStringList>

// Two copies of "Allergene.ini" made one by a synchronisation, entry by entry: what changed on one
// side since this side's last synchronisation wins. Where both sides changed the same raw material,
// the merged entry declares what either declares and is not confirmed; a recipe marked on both
// sides stays in the counter list. Neither loses a declared allergen in silence.
namespace allergens {

struct Merged {
    AllergenFile file;
    QStringList lines; // one line per raw material or recipe that both sides changed
};

// `computer` is this side, whose stamps tell what the last synchronisation took over. Both files
// must be readable whole. Entries made from both sides change at `now`.
Merged merge(const AllergenFile& computer, const AllergenFile& backup, const QDateTime& now);

// The line for a raw material that both sides changed.
QString conflictLine(const QString& rawMaterial);
// The line for a recipe whose mark both sides changed.
QString saleConflictLine(const QString& recipe);

} // namespace allergens
