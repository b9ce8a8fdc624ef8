#include "allergens/AllergenMerge.h"

namespace allergens {

namespace {

// Everything `less` declares, `more` declares too: a trace counts as declared by a contained one.
bool declaresAtLeast(const Entry& more, const Entry& less) {
    const quint32 contained = more.contains.bits();
    const quint32 declared = contained | more.traces.bits();
    return (less.contains.bits() & ~contained) == 0 && (less.traces.bits() & ~declared) == 0;
}

bool listsAtLeast(const SaleMark& more, const SaleMark& less) { return more.sold || !less.sold; }

// When an entry changed; one of a file written before entries carried stamps changed with the file.
QString changedOf(const Stamps& stamps, const AllergenFile& file) {
    return stamps.changed.isEmpty() ? file.stamp() : stamps.changed;
}

enum class Pick { Computer, Backup, Both };

// Which side's entry stands. `computerNewer`: by the stamps alone, for files without the mark of a
// last synchronisation. `keeps`: whether the side chosen declares at least what the other does.
template <typename T>
Pick pick(const T& mine, const AllergenFile& computer, const T& theirs, const AllergenFile& backup,
          bool (*keeps)(const T&, const T&)) {
    const QString mineChanged = changedOf(mine.stamps, computer);
    const QString theirsChanged = changedOf(theirs.stamps, backup);
    if (!mine.stamps.synced.isEmpty()) {
        // Changed since this side's last synchronisation: on this side, or on the backup by another PC.
        const bool mineMoved = mineChanged != mine.stamps.synced;
        const bool theirsMoved = theirsChanged != mine.stamps.synced;
        if (mineMoved != theirsMoved)
            return mineMoved ? Pick::Computer : Pick::Backup;
        return Pick::Both;
    }
    // Never synchronised with stamps: the newer one stands unless it declares less than the other.
    const bool mineNewer = mineChanged >= theirsChanged;
    const T& newer = mineNewer ? mine : theirs;
    const T& older = mineNewer ? theirs : mine;
    if (!keeps(newer, older))
        return Pick::Both;
    return mineNewer ? Pick::Computer : Pick::Backup;
}

// An entry as it goes to both sides: taken over by this synchronisation.
template <typename T> T settled(T value, const AllergenFile& from) {
    value.stamps.changed = changedOf(value.stamps, from);
    value.stamps.synced = value.stamps.changed;
    return value;
}
} // namespace

QString conflictLine(const QString& rawMaterial) {
    return QStringLiteral("Allergene von ") + rawMaterial +
           QStringLiteral(
               " auf beiden Seiten geändert: die Angabe mit mehr Allergenen gilt, nicht bestätigt");
}

QString saleConflictLine(const QString& recipe) {
    return QStringLiteral("Verkauf von ") + recipe +
           QStringLiteral(" auf beiden Seiten geändert: bleibt in der Allergenliste");
}

Merged merge(const AllergenFile& computer, const AllergenFile& backup, const QDateTime& now) {
    Merged merged;
    const QString madeNow = stampText(now);

    for (const Entry& mine : computer.entries()) {
        const Entry* theirs = backup.find(mine.name);
        if (!theirs) {
            merged.file.setAsIs(settled(mine, computer));
            continue;
        }
        if (mine.declaresSame(*theirs)) {
            // The same declaration: the later stamp, so that both sides write the same.
            const bool mineLater = changedOf(mine.stamps, computer) >= changedOf(theirs->stamps, backup);
            merged.file.setAsIs(mineLater ? settled(mine, computer) : settled(*theirs, backup));
            continue;
        }
        switch (pick(mine, computer, *theirs, backup, &declaresAtLeast)) {
        case Pick::Computer:
            merged.file.setAsIs(settled(mine, computer));
            break;
        case Pick::Backup:
            merged.file.setAsIs(settled(*theirs, backup));
            break;
        case Pick::Both: {
            Entry both = mine;
            both.contains |= theirs->contains;
            both.traces |= theirs->traces;
            both.confirmed = false;
            both.stamps = {madeNow, madeNow};
            merged.file.setAsIs(both);
            merged.lines.append(conflictLine(mine.name));
            break;
        }
        }
    }
    for (const Entry& theirs : backup.entries())
        if (!computer.find(theirs.name))
            merged.file.setAsIs(settled(theirs, backup));

    for (const SaleMark& mine : computer.saleMarks()) {
        const SaleMark* theirs = backup.findMark(mine.recipe);
        if (!theirs) {
            merged.file.setMarkAsIs(settled(mine, computer));
            continue;
        }
        if (mine.sold == theirs->sold) {
            const bool mineLater = changedOf(mine.stamps, computer) >= changedOf(theirs->stamps, backup);
            merged.file.setMarkAsIs(mineLater ? settled(mine, computer) : settled(*theirs, backup));
            continue;
        }
        switch (pick(mine, computer, *theirs, backup, &listsAtLeast)) {
        case Pick::Computer:
            merged.file.setMarkAsIs(settled(mine, computer));
            break;
        case Pick::Backup:
            merged.file.setMarkAsIs(settled(*theirs, backup));
            break;
        case Pick::Both:
            merged.file.setMarkAsIs({mine.recipe, true, {madeNow, madeNow}});
            merged.lines.append(saleConflictLine(mine.recipe));
            break;
        }
    }
    for (const SaleMark& theirs : backup.saleMarks())
        if (!computer.findMark(theirs.recipe))
            merged.file.setMarkAsIs(settled(theirs, backup));
    return merged;
}

} // namespace allergens
