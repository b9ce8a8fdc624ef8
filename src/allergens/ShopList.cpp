/*
 * Builds the counter allergen list. rows picks the sold recipes and rolls each one up. cell, mark
 * and kinds turn a Declaration into the texts of one row. pages lays the rows out as a table with
 * a caption row and a legend, and only reads the declarations that rows produced.
 */
#include "allergens/ShopList.h"

#include "recipes/Catalogue.h"

namespace allergens::shoplist {

using printpage::columnsFor;
using printpage::wrap;

std::vector<Row> rows(const Catalogue& catalogue, Rollup& rollup, const AllergenFile& file) {
    std::vector<Row> sold;
    std::vector<int> indices;
    for (const auto& [name, index] : chooserEntries(catalogue))
        if (file.isSold(name)) {
            sold.push_back({name, {}});
            indices.push_back(index);
        }
    // All sold recipes are read ahead in one batch, so the walks below find them prepared.
    rollup.prepare(indices);
    for (std::size_t i = 0; i < sold.size(); ++i)
        sold[i].declaration = rollup.ofRecipe(indices[i]);
    return sold;
}

QString title(const QString& workspace, const QDate& date) {
    return QStringLiteral("Allergenliste ") + workspace + u' ' + date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString cell(const Declaration& d, Allergen allergen) {
    // Contained wins, and shownTraces already leaves out what is contained, so an allergen never
    // gets both marks.
    if (d.contains.has(allergen))
        return QStringLiteral("X");
    if (d.shownTraces().has(allergen))
        return QStringLiteral("(X)");
    return {};
}

QString mark(const Declaration& d) {
    // A problem outranks unknown or unconfirmed raw materials, so a row shows one mark only.
    if (!d.problems.isEmpty())
        return QStringLiteral("!");
    if (!d.unknown.isEmpty() || !d.unconfirmed.isEmpty())
        return QStringLiteral("*");
    return {};
}

QString kinds(const Declaration& d) {
    // Kinds that are only traces stand in brackets, as "(X)" does in the allergen's column.
    const Set traces = d.shownTraces();
    // Contained kinds come first, then the kinds that are only traces, in brackets: Weizen
    // contained and Roggen as a trace give "Weizen, (Roggen)".
    const auto group = [](int count, const auto& names, const auto& contained, const auto& trace) {
        QStringList shown;
        for (int k = 0; k < count; ++k)
            if (contained(k))
                shown.append(names[std::size_t(k)]);
        for (int k = 0; k < count; ++k)
            if (!contained(k) && trace(k))
                shown.append(u'(' + names[std::size_t(k)] + u')');
        return shown.join(QStringLiteral(", "));
    };
    const QString cereals = group(
        kCerealCount, cerealNames(), [&](int k) { return d.contains.hasCereal(k); },
        [&](int k) { return traces.hasCereal(k); });
    const QString nuts = group(
        kNutCount, nutNames(), [&](int k) { return d.contains.hasNut(k); },
        [&](int k) { return traces.hasNut(k); });
    QStringList parts;
    // Empty groups are dropped so no stray "; " appears: a declaration with only nuts gives
    // "Haselnüsse" alone.
    for (const QString& part : {cereals, nuts})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral("; "));
}

QStringList legend() {
    QStringList shortForms;
    // Only allergens whose short name differs from the full name need explaining in the legend's
    // second line.
    for (int a = 0; a < kAllergenCount; ++a)
        if (shortNames()[std::size_t(a)] != names()[std::size_t(a)])
            shortForms.append(shortNames()[std::size_t(a)] + QStringLiteral(" = ") + names()[std::size_t(a)]);
    return {
        QStringLiteral(
            "X = enthalten, (X) = kann Spuren enthalten, Sorte in Klammern = kann Spuren davon enthalten, "
            "* = Zutaten ohne Angabe oder nicht bestätigt, ! = Rezept nicht vollständig gelesen "
            "(Grundrezept fehlt oder Rezepte im Kreis)"),
        shortForms.join(QStringLiteral(", "))};
}

QList<printpage::Items> pages(const std::vector<Row>& rows, const QString& title,
                              const printpage::Paper& paper) {
    printpage::ListPages list(paper);
    const int mm = list.mm;
    const printpage::Font bodyFont = list.bodyFont;
    const int lineHeight = list.lineHeight;
    const int left = list.left;
    const int right = list.right;
    // Columns: mark, recipe, 14 allergens, kinds; the allergen columns narrow on small paper.
    const int markWidth = 5 * mm;
    // Paper at least 250 mm wide, such as landscape A4, gets 13 mm allergen columns; narrower
    // paper gets 10 mm.
    const int columnWidth = paper.widthMm >= 250 ? 13 * mm : 10 * mm;
    const int kindsWidth = qMax(20 * mm, (right - left) / 6);
    const int nameX = left + markWidth;
    // The allergen columns sit just before the kinds column, but the name keeps at least 25 mm.
    // With 270 mm between left and right, kindsWidth is 45 mm and the columns take 14 × 13 = 182
    // mm, so firstColumn is left + 43 mm.
    const int firstColumn = qMax(nameX + 25 * mm, right - kindsWidth - kAllergenCount * columnWidth);
    const int kindsX = firstColumn + kAllergenCount * columnWidth + 2 * mm;
    // Names wrap to the characters that fit before a 2 mm gap ahead of the first allergen column.
    const int nameColumns = columnsFor(firstColumn - nameX - 2 * mm, bodyFont.heightPx);
    // Kinds are lower-case words, narrower than names in capitals.
    const int kindsColumns = columnsFor(right - kindsX, bodyFont.heightPx, 0.5);

    QList<std::pair<int, QString>> captions{{nameX, QStringLiteral("Rezept")}};
    for (int a = 0; a < kAllergenCount; ++a)
        captions.append({firstColumn + a * columnWidth, shortNames()[std::size_t(a)]});
    captions.append({kindsX, QStringLiteral("Getreide; Schalenfrüchte")});
    list.begin(title, captions, legend());
    // A reference, so y follows every change the list makes to its position, room included.
    int& y = list.y;
    if (rows.empty())
        list.add(nameX, y, QStringLiteral("Keine Rezepte in diesem Arbeitsbereich"));
    for (const Row& row : rows) {
        const QStringList nameLines = wrap(row.recipe, nameColumns);
        const QString kindText = kinds(row.declaration);
        const QStringList kindLines = kindText.isEmpty() ? QStringList() : wrap(kindText, kindsColumns);
        // A row is as tall as its longer wrapped column plus 1 mm: two name lines and one kinds
        // line give 2 × lineHeight + mm.
        const int height = int(qMax(nameLines.size(), kindLines.size())) * lineHeight + mm;
        list.room(height);
        const QString rowMark = mark(row.declaration);
        if (!rowMark.isEmpty())
            list.add(left + mm, y, rowMark);
        for (qsizetype i = 0; i < nameLines.size(); ++i)
            list.add(nameX, y + int(i) * lineHeight, nameLines[i]);
        for (int a = 0; a < kAllergenCount; ++a) {
            const QString text = cell(row.declaration, Allergen(a));
            if (!text.isEmpty())
                list.add(firstColumn + a * columnWidth + (text.size() == 1 ? 3 : 1) * mm, y, text);
        }
        for (qsizetype i = 0; i < kindLines.size(); ++i)
            list.add(kindsX, y + int(i) * lineHeight, kindLines[i]);
        y += height;
    }
    return list.finish();
}

} // namespace allergens::shoplist
