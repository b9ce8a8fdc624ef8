// A day's plan and the plan's settings as read and written again: what a read gives is written
// whole and reads back the same, and every line named as unusable stays on one line.
#include "FuzzSupport.h"
#include "planning/PlanStore.h"

using namespace fuzzsupport;
using namespace planning;

namespace {
// Fails on any character of Qt's Other_Control category, line breaks among them, so each problem
// stays one line.
void requireOneLine(const QStringList& problems) {
    for (const QString& line : problems)
        for (const QChar c : line)
            require(c.category() != QChar::Other_Control, "a problem line that breaks");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const ReadPlan read = parsePlan(bytes, QStringLiteral("Planung/2026-06-08.ini"));
    requireOneLine(read.problems);
    // A damaged read must hand back no rows; each row of any other read needs a recipe, and each
    // of its counts needs a weighing and at least 0 pieces.
    require(!read.damaged || read.plan.rows.empty(), "rows from a damaged file");
    for (const PlanRow& row : read.plan.rows) {
        require(!row.recipe.isEmpty(), "a row without a recipe");
        for (const PieceCount& count : row.pieces)
            require(count.pieces >= 0 && !count.weighing.isEmpty(), "a count that is no count");
    }
    // Only a plan that storable() accepts is written; its bytes, read under an empty file name,
    // must give no problems and an equal plan.
    if (storable(read.plan)) {
        const ReadPlan again = parsePlan(planBytes(read.plan), QString());
        require(again.problems.isEmpty(), "a written plan reads with problems");
        require(again.plan == read.plan, "a plan changed by writing it");
    }

    // The same input is read again as settings, apart from the plan: every loss percent must be
    // above 0 and at most kMaxLossPercent, and storable settings must round-trip like the plan.
    const ReadSettings settings = parseSettings(bytes, QStringLiteral("Planung/Einstellungen.ini"));
    requireOneLine(settings.problems);
    for (const double loss : settings.settings.lossPercent)
        require(loss > 0.0 && loss <= kMaxLossPercent, "a loss out of range");
    if (storable(settings.settings)) {
        const ReadSettings again = parseSettings(settingsBytes(settings.settings), QString());
        require(again.problems.isEmpty(), "written settings read with problems");
        require(again.settings == settings.settings, "settings changed by writing them");
    }
    return 0;
}
