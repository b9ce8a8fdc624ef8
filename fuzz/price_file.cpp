// "Preise.ini" as read, rewritten and merged: a file the program wrote reads back whole with the same
// prices, every price of either side stays after a merge, and a figure read is within its bounds.
#include "FuzzSupport.h"
#include "costing/PriceMerge.h"

#include <algorithm>
#include <cmath>

using namespace fuzzsupport;
using namespace costing;

namespace {
const QDateTime kNow(QDate(2026, 12, 13), QTime(5, 30));

void requireSound(const PriceFile& file) {
    for (const QString& material : file.materials())
        for (const PriceRecord& record : file.history(material)) {
            const std::optional<double> perKg = record.perKg();
            require(!perKg || (std::isfinite(*perKg) && *perKg >= 0), "a price per kilogram out of bounds");
            require(record.historyLine().indexOf(u'\n') < 0, "a history line that breaks");
        }
}

// Rewritten by the program: the same prices and selling prices, nothing damaged.
void requireRoundTrip(const PriceFile& file) {
    PriceFile again;
    require(again.parse(file.bytes(kNow)) == PriceFile::Status::Ok, "a written file reads as damaged");
    require(sameContent(file, again), "prices changed by a rewrite");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two files, split at the first NUL byte: this side and the backup's.
    const QByteArray bytes = bytesOf(data, size);
    const qsizetype split = bytes.indexOf('\0');
    PriceFile computer;
    PriceFile backup;
    const PriceFile::Status status = computer.parse(split < 0 ? bytes : bytes.left(split));
    backup.parse(split < 0 ? QByteArray() : bytes.mid(split + 1));
    (void)stampOf(bytes);
    if (status == PriceFile::Status::Damaged)
        require(computer.damagedLine(QStringLiteral("Preise.ini")).indexOf(u'\n') < 0,
                "a damaged line that breaks");
    requireSound(computer);
    requireRoundTrip(computer);
    requireRoundTrip(backup);
    for (const QString& material : computer.materials())
        (void)computer.current(material, kNow.date());

    // A merge takes only files read whole; a damaged one is left alone.
    if (status == PriceFile::Status::Damaged || backup.status() == PriceFile::Status::Damaged)
        return 0;
    const MergedPrices merged = merge(computer, backup);
    requireRoundTrip(merged.file);
    for (const PriceFile* side : {&computer, &backup})
        for (const QString& material : side->materials())
            for (const PriceRecord& record : side->history(material)) {
                const std::vector<PriceRecord> kept = merged.file.history(material);
                require(std::find(kept.begin(), kept.end(), record) != kept.end(), "a price lost by a merge");
            }
    for (const QString& line : merged.lines)
        require(!line.contains(u'\n') && !line.contains(u'\r'), "a message line that breaks");
    return 0;
}
