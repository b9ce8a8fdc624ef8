#include "allergens/AllergenMerge.h"

namespace allergens {

namespace {

// When an entry changed; one of a file written before entries carried stamps changed with the file,
// and with a file without a readable stamp at no known time.
QString changedOf(const Stamps& stamps, const AllergenFile& file) {
    if (!stamps.changed.isEmpty())
        return stamps.changed;
    return isStamp(file.stamp()) ? file.stamp() : QString();
}

// What the merge needs of raw materials and of recipes' marks alike.
struct RawMaterials {
    using Item = Entry;
    static const std::vector<Entry>& all(const AllergenFile& file) { return file.entries(); }
    static const Entry* find(const AllergenFile& file, const Entry& entry) { return file.find(entry.name); }
    static void put(AllergenFile& file, const Entry& entry) { file.setAsIs(entry); }
    static bool same(const Entry& a, const Entry& b) { return a.declaresSame(b); }
    // Everything `less` declares, `more` declares too: a trace counts as declared by a contained one.
    static bool keeps(const Entry& more, const Entry& less) {
        const quint32 contained = more.contains.bits();
        const quint32 declared = contained | more.traces.bits();
        return (less.contains.bits() & ~contained) == 0 && (less.traces.bits() & ~declared) == 0;
    }
    // Both changed: what either declares, for a person to confirm.
    static Entry both(const Entry& mine, const Entry& theirs) {
        Entry merged = mine;
        merged.contains |= theirs.contains;
        merged.traces |= theirs.traces;
        merged.confirmed = false;
        return merged;
    }
    static QString line(const Entry& entry) { return conflictLine(entry.name); }
};

struct SaleMarks {
    using Item = SaleMark;
    static const std::vector<SaleMark>& all(const AllergenFile& file) { return file.saleMarks(); }
    static const SaleMark* find(const AllergenFile& file, const SaleMark& mark) {
        return file.findMark(mark.recipe);
    }
    static void put(AllergenFile& file, const SaleMark& mark) { file.setMarkAsIs(mark); }
    static bool same(const SaleMark& a, const SaleMark& b) { return a.sold == b.sold; }
    static bool keeps(const SaleMark& more, const SaleMark& less) { return more.sold || !less.sold; }
    // Both changed: listed, as declaring a recipe too many is safe.
    static SaleMark both(const SaleMark& mine, const SaleMark&) { return {mine.recipe, true, {}}; }
    static QString line(const SaleMark& mark) { return saleConflictLine(mark.recipe); }
};

enum class Pick { Computer, Backup, Both };

// Which side's item stands when the two differ.
template <typename Kind>
Pick pick(const typename Kind::Item& mine, const AllergenFile& computer, const typename Kind::Item& theirs,
          const AllergenFile& backup) {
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
    if (!Kind::keeps(mineNewer ? mine : theirs, mineNewer ? theirs : mine))
        return Pick::Both;
    return mineNewer ? Pick::Computer : Pick::Backup;
}

// An item as it goes to both sides: taken over by this synchronisation.
template <typename T> T settled(T value, const AllergenFile& from) {
    value.stamps.changed = changedOf(value.stamps, from);
    value.stamps.synced = value.stamps.changed;
    return value;
}

template <typename Kind>
void mergeKind(const AllergenFile& computer, const AllergenFile& backup, const QString& madeNow,
               Merged& merged) {
    for (const typename Kind::Item& mine : Kind::all(computer)) {
        const typename Kind::Item* theirs = Kind::find(backup, mine);
        if (!theirs) {
            Kind::put(merged.file, settled(mine, computer));
            continue;
        }
        if (Kind::same(mine, *theirs)) {
            // The same: the later stamp, so that both sides write the same.
            const bool mineLater = changedOf(mine.stamps, computer) >= changedOf(theirs->stamps, backup);
            Kind::put(merged.file, mineLater ? settled(mine, computer) : settled(*theirs, backup));
            continue;
        }
        switch (pick<Kind>(mine, computer, *theirs, backup)) {
        case Pick::Computer:
            Kind::put(merged.file, settled(mine, computer));
            break;
        case Pick::Backup:
            Kind::put(merged.file, settled(*theirs, backup));
            break;
        case Pick::Both: {
            typename Kind::Item both = Kind::both(mine, *theirs);
            both.stamps = {madeNow, madeNow};
            Kind::put(merged.file, both);
            merged.lines.append(Kind::line(mine));
            break;
        }
        }
    }
    for (const typename Kind::Item& theirs : Kind::all(backup))
        if (!Kind::find(computer, theirs))
            Kind::put(merged.file, settled(theirs, backup));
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
    mergeKind<RawMaterials>(computer, backup, stampText(now), merged);
    mergeKind<SaleMarks>(computer, backup, stampText(now), merged);
    return merged;
}

} // namespace allergens
