// "Allergene.ini" as read, rewritten and merged: a file written by the program reads back whole with
// the same declarations, and a merge of two files keeps every raw material of either.
#include "FuzzSupport.h"
#include "allergens/AllergenMerge.h"

using namespace fuzzsupport;
using namespace allergens;

namespace {
const QDateTime kNow(QDate(2026, 12, 13), QTime(5, 30));

// Rewritten by the program: the same entries and marks, nothing damaged.
void requireRoundTrip(const AllergenFile& file) {
    AllergenFile again;
    require(again.parse(file.bytes(kNow)) == AllergenFile::Status::Ok, "a written file reads as damaged");
    require(again.entries().size() == file.entries().size(), "entries lost by a rewrite");
    require(again.saleMarks().size() == file.saleMarks().size(), "marks lost by a rewrite");
    for (const Entry& entry : file.entries()) {
        const Entry* read = again.find(entry.name);
        require(read && read->declaresSame(entry), "an entry changed by a rewrite");
        require(entry.stamps.changed.isEmpty() || read->stamps == entry.stamps,
                "stamps changed by a rewrite");
    }
    for (const SaleMark& mark : file.saleMarks())
        require(again.isSold(mark.recipe) == mark.sold, "a mark changed by a rewrite");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two files, split at the first NUL byte: this side and the backup's.
    const QByteArray bytes = bytesOf(data, size);
    const qsizetype split = bytes.indexOf('\0');
    AllergenFile computer;
    AllergenFile backup;
    computer.parse(split < 0 ? bytes : bytes.left(split));
    backup.parse(split < 0 ? QByteArray() : bytes.mid(split + 1));
    (void)stampOf(bytes);
    requireRoundTrip(computer);
    requireRoundTrip(backup);

    const Merged merged = merge(computer, backup, kNow);
    requireRoundTrip(merged.file);
    for (const AllergenFile* side : {&computer, &backup})
        for (const Entry& entry : side->entries()) {
            const Entry* kept = merged.file.find(entry.name);
            require(kept != nullptr, "a raw material lost by a merge");
            // What either side declares, or a declaration of both that nobody confirmed.
            const Entry* mine = computer.find(entry.name);
            const Entry* theirs = backup.find(entry.name);
            const bool fromOne =
                (mine && kept->declaresSame(*mine)) || (theirs && kept->declaresSame(*theirs));
            require(fromOne || !kept->confirmed, "a merged declaration confirmed without a person");
            require(kept->stamps.changed == kept->stamps.synced, "a merged entry not marked as synchronised");
        }
    for (const QString& line : merged.lines)
        require(!line.contains(u'\n') && !line.contains(u'\r'), "a message line that breaks");
    return 0;
}
