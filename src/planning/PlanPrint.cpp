/*
 * Prints the day's plan, or saves it as a PDF named after the plan's title, through
 * recipeprint::printOrSaveAs on A4 paper. The drawing routine it passes first checks and begins
 * the device. It then lays the printout out into pages, measuring text with the device's own text
 * widths. Each page's texts are drawn first, then its boxes.
 */
#include "planning/PlanPrint.h"

#include "platform/PrintDevice.h"

namespace planprint {

namespace {
constexpr QSizeF kA4Mm(210.0, 297.0);
} // namespace

recipeprint::Outcome printPlan(const planning::Printout& printout, const QString& programFolder) {
    const QString title = planning::planTitle(printout.day->date);
    return recipeprint::printOrSaveAs(
        title + QStringLiteral(".pdf"), programFolder, kA4Mm, false, [&](PrintDevice& device) {
            if (!device.isValid() || !device.begin(title))
                return false;
            const QList<printpage::Items> pages = planning::planPages(
                printout, device.paper(), [&device](const QString& text, const printpage::Font& font) {
                    return device.textWidth(text, font);
                });
            for (qsizetype n = 0; n < pages.size(); ++n) {
                // A new page is begun only between pages. If that fails, the device is ended
                // before returning false, so it is not left open.
                if (n > 0 && !device.newPage()) {
                    device.end();
                    return false;
                }
                device.drawTexts(pages[n]);
                device.drawBoxes(pages[n]);
            }
            return device.end();
        });
}

QString messageLine(const recipeprint::Outcome& outcome) {
    return recipeprint::messageLine(outcome, QStringLiteral("Produktionsplan"));
}

} // namespace planprint
