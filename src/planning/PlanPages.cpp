/*
 * Lays out the printed production plan as pages of drawing items through a pageflow::Flow, which
 * places lines and table rows and begins a new page when one fills. planPages drives it in a fixed
 * order: the overview with products, intermediates, extra lines and notes; one sheet page per
 * sheet and batch in the order of result.sheets; then raw materials and allergens. Only once every
 * page exists is each prefixed with a header of day, workspace and page number, since the total is
 * known only then. Tables that may run across pages set flow.continuation to repeat their header
 * and clear it when done.
 */
#include "planning/PlanPages.h"

#include "planning/PlanNames.h"
#include "view/Scaling.h"

#include <cmath>

namespace planning {

namespace {
using pageflow::Flow;
using pageflow::Table;

// Always three decimals: 12.5 kg prints as "12.500".
QString figure(float kilograms) { return QString::asprintf("%.3f", double(kilograms)); }

// "1" for a single batch, otherwise batches times kilograms per batch: 3 batches of 40 kg give "3
// × 40.000".
QString batchesText(const Sheet& sheet) {
    return sheet.batches > 1 ? QStringLiteral("%1 × %2").arg(sheet.batches).arg(figure(sheet.perBatchKg))
                             : QStringLiteral("1");
}

// The added amount is mixed minus needed grams: needed 10000 and mixed 10300 give +300 g.
QString lossLine(const Sheet& sheet) {
    return QStringLiteral("Verlust %1 %: gebraucht %2, angesetzt %3 (+%4)")
        .arg(lossText(sheet.lossPercent), kgText(sheet.neededGrams), kgText(sheet.mixedGrams),
             kgText(sheet.mixedGrams - sheet.neededGrams));
}

QString useText(const Use& use) {
    QString text = use.dough + u' ' + kgText(use.grams);
    if (use.batches > 1)
        text += QStringLiteral(" (%1 × %2)").arg(use.batches).arg(kgText(use.gramsPerBatch));
    return text;
}

// A table's header and rows; a page break repeats the header under the heading `continued`.
void rowsOf(Flow& flow, const Table& table, const QList<QStringList>& rows, const QString& continued,
            const printpage::Font& headingFont) {
    // The continuation captures table, heading text and font by reference; clearing it before
    // returning keeps it from outliving them.
    flow.row(table, table.header, table.bold);
    flow.continuation = [&flow, &table, &continued, &headingFont] {
        flow.line(continued, headingFont);
        flow.row(table, table.header, table.bold);
    };
    for (const QStringList& row : rows)
        flow.row(table, row, table.font);
    flow.continuation = nullptr;
}

// Reads day and result through the printout's pointers, which must both be set; sheetOfProduct
// needs an entry per product of the day.
void overview(Flow& flow, const Printout& printout) {
    const Day& day = *printout.day;
    const Result& result = *printout.result;
    flow.line(QStringLiteral("Produktionsplan ") + shownDay(day.date), flow.title);
    flow.line(QStringLiteral("Arbeitsbereich: ") + printout.workspace, flow.body);
    if (!printout.state.isEmpty())
        flow.line(printout.state, flow.body);
    flow.line(printout.mixerKg > 0
                  ? QStringLiteral("Kessel: %1").arg(kgText(std::llround(printout.mixerKg * 1000)))
                  : QStringLiteral("Kessel: ohne Grenze, ein Ansatz je Teig"),
              flow.body);
    flow.gap();

    // Two left-aligned text columns, then one right-aligned column per day column and three more
    // for total, dough and batches.
    QStringList header{QStringLiteral("Produkt"), QStringLiteral("Einwage")};
    header += day.columns;
    header += {QStringLiteral("Gesamt"), QStringLiteral("Teig kg"), QStringLiteral("Kessel")};
    QList<bool> right{false, false};
    for (qsizetype c = 0; c < day.columns.size() + 3; ++c)
        right.append(true);
    QList<QStringList> rows;
    for (std::size_t p = 0; p < day.products.size(); ++p) {
        const Product& product = day.products[p];
        // A negative index means the product has no sheet, so dough and batches print as a dash.
        const int s = result.sheetOfProduct[p];
        const Sheet* sheet = s >= 0 ? &result.sheets[std::size_t(s)] : nullptr;
        const QString dough = sheet ? figure(sheet->neededTotalKg) : QStringLiteral("–");
        const QString batches = sheet ? batchesText(*sheet) : QStringLiteral("–");
        // A by-weight product takes one row: its kg text under the plan column, empty branch
        // columns, and the same text as its total.
        if (product.byWeight()) {
            QStringList row{product.name, QStringLiteral("kg"), product.kilograms};
            for (qsizetype c = 1; c < day.columns.size(); ++c)
                row.append(QString());
            row += {product.kilograms, dough, batches};
            rows.append(row);
            continue;
        }
        for (std::size_t w = 0; w < product.weighings.size(); ++w) {
            const ProductWeighing& weighing = product.weighings[w];
            // Name, dough and batches go only on the first weighing row, so a product's rows read
            // as one block.
            QStringList row{w == 0 ? product.name : QString(), weighing.name};
            for (const qint64 count : weighing.counts)
                row.append(QString::number(count));
            row +=
                {QString::number(weighing.total()), w == 0 ? dough : QString(), w == 0 ? batches : QString()};
            rows.append(row);
        }
    }
    flow.line(QStringLiteral("Produkte"), flow.heading);
    rowsOf(flow, flow.table(header, rows, right, 0), rows, QStringLiteral("Produkte (Fortsetzung)"),
           flow.heading);

    QList<QStringList> intermediates;
    for (const Sheet& sheet : result.sheets) {
        if (!sheet.intermediate)
            continue;
        QStringList users;
        for (const Use& use : sheet.uses)
            users.append(use.dough);
        intermediates.append(
            {sheet.name, users.join(QStringLiteral(", ")), figure(sheet.neededTotalKg), batchesText(sheet)});
    }
    if (!intermediates.isEmpty()) {
        flow.gap();
        const QStringList head{QStringLiteral("Zwischenprodukt"), QStringLiteral("für"),
                               QStringLiteral("Teig kg"), QStringLiteral("Kessel")};
        const Table inner = flow.table(head, intermediates, {false, false, true, true}, 1);
        // Reserves the heading and two table lines, so the heading never stands alone at a page's
        // foot.
        flow.ensure(flow.lineHeight(flow.heading) + 2 * flow.lineHeight(inner.font));
        flow.line(QStringLiteral("Zwischenprodukte"), flow.heading);
        flow.row(inner, head, inner.bold);
        for (const QStringList& row : intermediates)
            flow.row(inner, row, inner.font);
    }
    if (!printout.overviewLines.isEmpty()) {
        flow.gap();
        for (const QString& line : printout.overviewLines)
            flow.line(line, flow.body);
    }
    if (!result.problems.isEmpty() || !day.problems.isEmpty()) {
        flow.gap();
        flow.line(QStringLiteral("Hinweise"), flow.heading);
        // The day's problems print before the result's.
        for (const QString& line : day.problems + result.problems)
            flow.line(line, flow.body);
    }
}

// Each call begins a new page; batch counts from 1, and the title names it only when the sheet has
// several.
void sheetPage(Flow& flow, const Printout& printout, const Sheet& sheet, qint64 batch) {
    flow.newPage();
    QString title = sheet.name;
    if (sheet.batches > 1)
        title += QStringLiteral(" – Kessel %1 von %2").arg(batch).arg(sheet.batches);
    flow.line(title, flow.title);
    flow.line(sheet.intermediate ? QStringLiteral("Zwischenprodukt") : QStringLiteral("Produkt"), flow.bold);
    if (sheet.batches > 1)
        flow.line(
            QStringLiteral("Teig je Kessel: %1 (%2)").arg(scaling::kgText(sheet.perBatchKg), sheet.batchLine),
            flow.body);
    else
        flow.line(QStringLiteral("Teig: ") + scaling::kgText(sheet.totalKg), flow.body);
    if (sheet.lossPercent > 0)
        flow.line(lossLine(sheet), flow.body);
    // A negative product index means the sheet belongs to no product of the day; only weighing
    // rows with a non-zero total are listed, plus the kg text for a by-weight product.
    if (sheet.product >= 0) {
        const Product& product = printout.day->products[std::size_t(sheet.product)];
        QStringList pieces;
        for (const ProductWeighing& weighing : product.weighings)
            if (weighing.total() != 0)
                pieces.append(QStringLiteral("%1 × %2").arg(weighing.total()).arg(weighing.name));
        if (product.byWeight())
            pieces.append(QStringLiteral("%1 kg").arg(product.kilograms));
        if (!pieces.isEmpty())
            flow.labelled(QStringLiteral("Stück: "), pieces.join(QStringLiteral(", ")), flow.body);
    }
    if (!sheet.uses.empty()) {
        QStringList uses;
        for (const Use& use : sheet.uses)
            uses.append(useText(use));
        flow.labelled(QStringLiteral("Geht in: "), uses.join(QStringLiteral(", ")), flow.body);
    }
    flow.gap();
    QList<QStringList> rows;
    for (const SheetLine& line : sheet.lines) {
        QString name = line.name;
        // The suffix marks only weighed lines that refer to an intermediate.
        if (line.intermediate != 0 && !line.cell.isEmpty())
            name += QStringLiteral(" (Zwischenprodukt)");
        rows.append({QString(), name, line.cell});
    }
    const QStringList header{QStringLiteral("Erl."), QStringLiteral("Zutat"), QStringLiteral("kg")};
    const Table table = flow.table(header, rows, {false, false, true}, 1);
    flow.row(table, header, table.bold);
    // Captures title and table by reference; it is cleared below before these locals end.
    flow.continuation = [&flow, &table, &title] {
        flow.line(title + QStringLiteral(" (Fortsetzung)"), flow.bold);
        flow.row(table, table.header, table.bold);
    };
    // A tick box as wide and high as the font's height, drawn in the first column slightly below
    // the row's top; lines with an empty cell print bold and get none.
    const int side = table.font.heightPx;
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const bool weighed = !sheet.lines[i].cell.isEmpty();
        const int top = flow.row(table, rows[qsizetype(i)], weighed ? table.font : table.bold);
        if (weighed)
            flow.pages.last().append(printpage::box(QRect(table.x[0], top + side / 8, side, side)));
    }
    flow.continuation = nullptr;
    // Notes are split at carriage returns, empty parts dropped.
    const QStringList notes = sheet.notes.split(u'\r', Qt::SkipEmptyParts);
    if (!notes.isEmpty()) {
        flow.gap();
        flow.ensure(flow.lineHeight(flow.bold) + flow.lineHeight(flow.body));
        flow.line(QStringLiteral("Notizen"), flow.bold);
        for (const QString& note : notes)
            flow.line(note, flow.body);
    }
}

void rawMaterialPage(Flow& flow, const Printout& printout) {
    const Result& result = *printout.result;
    flow.newPage();
    flow.line(QStringLiteral("Rohstoffbedarf"), flow.title);
    flow.line(QStringLiteral("Summe über alle Teige und Zwischenprodukte, wie die Blätter sie wiegen"),
              flow.body);
    flow.gap();
    QList<QStringList> rows;
    for (const RawMaterial& raw : result.rawMaterials)
        rows.append({raw.name, kgText(raw.grams), raw.recipes.join(QStringLiteral(", "))});
    const QStringList header{QStringLiteral("Rohstoff"), QStringLiteral("kg"), QStringLiteral("in")};
    rowsOf(flow, flow.table(header, rows, {false, true, false}, 2), rows,
           QStringLiteral("Rohstoffbedarf (Fortsetzung)"), flow.bold);

    const Day& day = *printout.day;
    bool headed = false;
    for (std::size_t p = 0; p < day.products.size(); ++p) {
        // A product without a sheet or without an allergen entry is skipped; the heading appears
        // once, before the first product printed, and not at all if none is.
        if (result.sheetOfProduct[p] < 0 || p >= printout.allergenLines.size())
            continue;
        if (!headed) {
            flow.gap();
            flow.ensure(flow.lineHeight(flow.heading) + 2 * flow.lineHeight(flow.body));
            flow.line(QStringLiteral("Allergene je Produkt"), flow.heading);
            headed = true;
        }
        // Keeps a product's name on the page with at least its first allergen line.
        flow.ensure(flow.lineHeight(flow.bold) + flow.lineHeight(flow.body));
        flow.line(day.products[p].name, flow.bold);
        for (const QString& line : printout.allergenLines[p])
            flow.line(line, flow.body, flow.left + 4 * flow.mm);
    }
}
} // namespace

QString planTitle(const QDate& date) { return QStringLiteral("Produktionsplan ") + dayName(date); }

QList<printpage::Items> planPages(const Printout& printout, const printpage::Paper& paper,
                                  const pageflow::TextWidth& width) {
    Flow flow(paper, width, 24);
    overview(flow, printout);
    for (const Sheet& sheet : printout.result->sheets)
        for (qint64 batch = 1; batch <= sheet.batches; ++batch)
            sheetPage(flow, printout, sheet, batch);
    rawMaterialPage(flow, printout);

    // The day and the page's number on every page, once the count is known.
    const int count = int(flow.pages.size());
    // Three millimetres high but at least one pixel, at normal weight.
    const printpage::Font small{qMax(1, 3 * flow.mm), 400};
    const QString day =
        QStringLiteral("Produktionsplan ") + shownDay(printout.day->date) +
        (printout.workspace.isEmpty() ? QString() : QStringLiteral(" – ") + printout.workspace);
    for (int n = 0; n < count; ++n) {
        const QString number = QStringLiteral("Seite %1 von %2").arg(n + 1).arg(count);
        const int numberWidth = flow.width(number, small);
        const int y = 12 * flow.mm;
        printpage::Items header{printpage::text(flow.right - numberWidth, y, number, small)};
        int lineY = y;
        // The day text wraps within the width left of the page number less a 4 mm gap, so a long
        // workspace name runs onto further lines instead of overlapping the number.
        for (const QString& part :
             flow.wrap(day, flow.right - flow.left - numberWidth - 4 * flow.mm, small)) {
            header.append(printpage::text(flow.left, lineY, part, small));
            lineY += flow.lineHeight(small);
        }
        // The header items come before the page's own items.
        flow.pages[n] = header + flow.pages[n];
    }
    return flow.pages;
}

} // namespace planning
