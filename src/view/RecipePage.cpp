/*
 * Turns a snapshot of the recipe view into positioned print items for the given paper. layout
 * walks down the page with a running y in device pixels, adding the title, the optional
 * extra-column headers, the ingredient rows, the total, the wrapped allergen lines, the weighings
 * and the notes. Wide paper also gets a margin, the logo and the picture in the right half. pieces
 * wraps a line at a character limit; it is used for allergen lines and, through narrowPieces, for
 * notes on a receipt roll.
 */
#include "view/RecipePage.h"

#include <QRegularExpression>

namespace recipepage {

QStringList narrowPieces(const QString& line) { return pieces(line, kNarrowColumns); }

QStringList pieces(const QString& line, int columns) {
    QStringList pieces;
    QString rest = line;
    // With columns 5, "ab cdefgh" gives "ab" (cut at the blank at 2), then " cdef" (its only blank
    // is at 0, so it is cut at 5), then "gh".
    while (rest.size() > columns) {
        // A blank at the very start would cut off nothing and never end the loop.
        qsizetype cut = rest.left(columns).lastIndexOf(u' ');
        if (cut < 1)
            cut = columns;
        pieces.append(rest.left(cut));
        rest = rest.mid(cut);
    }
    pieces.append(rest);
    return pieces;
}

printpage::Items layout(const Snapshot& snapshot, const printpage::Paper& paper, const QSize& pictureSize) {
    using printpage::Item;
    // Every position below is in device pixels; millimetre sizes are multiplied by this.
    const int mm = paper.pixelsPerMm();
    const bool wide = isWide(paper);
    const printpage::Font title{6 * mm, 600};
    const printpage::Font body{4 * mm, 600};
    printpage::Items items;

    int left = 0;
    int y = 10;
    // The receipt roll keeps its layout: no extra columns there.
    const qsizetype extras = wide ? snapshot.extraHeaders.size() : 0;
    const auto extraX = [&](qsizetype column) {
        // Column c starts (76 + 22·c) mm right of the margin; extraX(extras) is where a column
        // after the last would start.
        return left + int(kFirstExtraMm + kExtraStepMm * column) * mm;
    };
    if (wide) {
        left = 100;
        y = 100;
        if (!pictureSize.isEmpty()) {
            const int width = paper.widthPx / 2 - 100;
            // Keeps the picture's aspect ratio; the product is taken in 64 bits so large pictures
            // do not overflow an int.
            const int height = int(qint64(width) * pictureSize.height() / pictureSize.width());
            // Extra columns reaching into the picture's half push it below the ingredients.
            int top = 460;
            if (extras > 0 && extraX(extras) > paper.widthPx / 2) {
                // Rows are the ingredients, the header row and the dough yield row, which is
                // printed whenever there are extra columns; the picture then starts 2 mm below the
                // last of them.
                const qsizetype rows = snapshot.ingredients.size() + 1 + (snapshot.doughYield ? 1 : 0);
                top = qMax(top, y + 8 * mm + int(rows) * 5 * mm + 2 * mm);
            }
            items.append(Item{Item::Kind::Picture, QRect(paper.widthPx / 2, top, width, height), {}, {}});
        }
        // The logo keeps its fixed pixel size and sits 500 px left of the paper's right edge.
        items.append(Item{Item::Kind::Logo, QRect(QPoint(paper.widthPx - 500, 200), kLogoSize), {}, {}});
    }

    items.append(printpage::text(left + 10, y, snapshot.title, title));
    y += 8 * mm;
    if (extras > 0) {
        for (qsizetype c = 0; c < extras; ++c)
            items.append(printpage::text(extraX(c), y, snapshot.extraHeaders[c], body));
        y += 5 * mm;
    }
    const auto ingredientRow = [&](const Snapshot::Ingredient& ingredient) {
        items.append(printpage::text(left + 2 * mm, y, ingredient.name, body));
        items.append(printpage::text(left + kWeightMm * mm, y, ingredient.weight, body));
        for (qsizetype c = 0; c < extras; ++c)
            if (!ingredient.extra.value(c).isEmpty())
                items.append(printpage::text(extraX(c), y, ingredient.extra[c], body));
        y += 5 * mm;
    };
    for (const Snapshot::Ingredient& ingredient : snapshot.ingredients)
        ingredientRow(ingredient);
    // The dough yield row appears only with extra columns, which exist only on wide paper.
    if (extras > 0 && snapshot.doughYield)
        ingredientRow(*snapshot.doughYield);
    items.append(printpage::text(
        left + 10, y, QStringLiteral("        Gesamt :   ") + snapshot.total + QStringLiteral(" kg"), body));
    y += 5 * mm;
    // Beside a picture the lines stay in the left half; without one they take the page's width.
    const int allergenColumns = !wide                   ? kNarrowColumns
                                : pictureSize.isEmpty() ? 2 * kWideAllergenColumns
                                                        : kWideAllergenColumns;
    for (const QString& line : snapshot.allergenLines)
        for (const QString& part : pieces(line, allergenColumns)) {
            items.append(printpage::text(left + 10, y, part, body));
            y += 5 * mm;
        }
    items.append(printpage::text(left + 10, y, QString(32, u'_'), body));
    y += 6 * mm;
    for (const Snapshot::Weighing& weighing : snapshot.weighings) {
        items.append(printpage::text(left + 10, y, weighing.description, body));
        items.append(printpage::text(left + 40 * mm, y, weighing.unit, body));
        // The piece count appears only when the user typed one.
        if (!weighing.pieces.isEmpty())
            items.append(printpage::text(left + 50 * mm, y, QStringLiteral("  x ") + weighing.pieces, body));
        y += 5 * mm;
    }
    items.append(printpage::text(left + 10, y, QStringLiteral("__________NOTIZ_________________"), body));
    y += 6 * mm;

    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    // Skipping empty parts drops blank lines, including the empty piece between "\r" and "\n".
    for (const QString& line : snapshot.notes.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QStringList parts =
            wide || line.size() <= kNarrowColumns ? QStringList{line} : narrowPieces(line);
        for (const QString& part : parts) {
            items.append(printpage::text(left + 10, y, part, body));
            // Note lines are spaced 6 mm apart, the other rows 5 mm.
            y += 6 * mm;
        }
    }
    return items;
}

} // namespace recipepage
