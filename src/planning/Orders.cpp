/*
 * Reads each branch's order for a day from the orders folder and turns every order file into
 * OrderLine values holding a catalogue index, a weighing row index and a piece count. readOrders
 * lists the folder and takes its subfolders as branches in chooser order. For each it picks the
 * day's file, or else the weekday's standing order, reads it through orderBytes and hands the
 * bytes to parseOrder. Every failure is a text appended to one shared problems list, naming the
 * shown file and, where known, its line. A bad line is skipped while the rest of the file is still
 * read.
 */
#include "planning/Orders.h"

#include "planning/PlanNames.h"
#include "platform/Csv.h"
#include "platform/Folders.h"
#include "platform/NativePaths.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeGraph.h"
#include "view/Scaling.h"

#include <QFile>

namespace planning {

namespace {
// Returns 0 when neither the name itself nor its trimmed form as the chooser shows it finds a
// recipe, as parseOrder checks.
int recipeOf(const QString& name, recipes::RecipeGraph& graph) {
    if (const int index = graph.recipeNamed(name))
        return index;
    // A name with "#$" as the chooser shows it, as a branch may have copied it from there.
    return graph.catalogue().findShown(name.trimmed());
}

// Compares by recipes::nameKey; the first matching row wins and −1 means none.
int weighingOf(const QString& name, const std::vector<RezeptEinwage>& weighings) {
    const QString key = recipes::nameKey(name);
    for (std::size_t i = 0; i < weighings.size(); ++i)
        if (recipes::nameKey(weighings[i].name) == key)
            return int(i);
    return -1;
}

// Yields the bytes or nullopt plus one problem. The size is checked before reading, so a file over
// kMaxOrderBytes is never loaded, and an error during readAll also counts as unreadable.
std::optional<QByteArray> orderBytes(const QString& path, const QString& shown, QStringList& problems) {
    QFile file;
    if (!nativepaths::openForReading(file, path)) {
        problems.append(shown + QStringLiteral(": nicht lesbar"));
        return std::nullopt;
    }
    if (file.size() > kMaxOrderBytes) {
        problems.append(shown + QStringLiteral(": zu groß, nicht gelesen"));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        problems.append(shown + QStringLiteral(": nicht lesbar"));
        return std::nullopt;
    }
    return bytes;
}
} // namespace

std::vector<OrderLine> parseOrder(const QByteArray& bytes, const QString& shown, recipes::RecipeGraph& graph,
                                  QStringList& problems) {
    std::vector<OrderLine> lines;
    // Problems the CSV reader reports are passed on, prefixed with the file, and parsing goes on
    // with the rows it did produce.
    const csv::Table table = csv::read(bytes);
    for (const QString& problem : table.problems)
        problems.append(shown + QStringLiteral(", ") + problem);
    if (table.rows.isEmpty()) {
        problems.append(shown + QStringLiteral(": leer, Kopfzeile „Rezept;Einwage;Stück“ fehlt"));
        return lines;
    }
    // The columns by their header, in whatever order the branch keeps them.
    const csv::Row& header = table.rows.first();
    // Cell indices for recipe, weighing and pieces, −1 until found; for each, the first header
    // cell with a matching nameKey wins and later duplicates are ignored.
    int columns[3] = {-1, -1, -1};
    const QString names[3] = {kRecipeHeader, kWeighingHeader, kPiecesHeader};
    for (int c = 0; c < header.cells.size(); ++c)
        for (int n = 0; n < 3; ++n)
            if (columns[n] < 0 && recipes::nameKey(header.cells[c]) == recipes::nameKey(names[n]))
                columns[n] = c;
    // Lacking any of the three columns rejects the whole file and returns no lines.
    if (columns[0] < 0 || columns[1] < 0 || columns[2] < 0) {
        problems.append(
            shown + QStringLiteral(", Zeile %1: Kopfzeile „Rezept;Einwage;Stück“ fehlt, Datei nicht gelesen")
                        .arg(header.line));
        return lines;
    }
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const csv::Row& row = table.rows[r];
        // cells.value gives an empty string past the row's end, so a short row reads as empty
        // cells; columns other than the three are ignored.
        const auto cell = [&row](int column) { return row.cells.value(column).trimmed(); };
        const QString recipeName = cell(columns[0]);
        const QString weighingName = cell(columns[1]);
        const QString count = cell(columns[2]);
        if (recipeName.isEmpty() && weighingName.isEmpty() && count.isEmpty())
            continue; // a line of separators only
        const QString where = shown + QStringLiteral(", Zeile %1: ").arg(row.line);
        // An empty recipe name skips the lookup and is reported like an unknown one, with its own
        // text.
        const int recipe = recipeName.isEmpty() ? 0 : recipeOf(recipeName, graph);
        if (recipe == 0) {
            problems.append(where + (recipeName.isEmpty()
                                         ? QStringLiteral("kein Rezept")
                                         : QStringLiteral("Rezept %1 unbekannt").arg(quoted(recipeName))));
            continue;
        }
        const recipes::RecipeGraph::Recipe& read = graph.recipe(recipe);
        const QString name = graph.catalogue().at(recipe).name;
        if (!read.readable) {
            problems.append(where + QStringLiteral("Rezept %1 nicht lesbar").arg(quoted(name)));
            continue;
        }
        const std::vector<RezeptEinwage> weighings = scaling::weighingRows(read.data.weighingLines).weighings;
        // A recipe without weighing rows is planned in kg, so a piece order for it is dropped.
        if (weighings.empty()) {
            problems.append(where +
                            QStringLiteral("Rezept %1 hat keine Einwage; es wird im Plan in kg geplant")
                                .arg(quoted(name)));
            continue;
        }
        // The index counts rows in the same list that productOf in DayPlan builds from, so
        // assemble can use it directly.
        const int weighing = weighingOf(weighingName, weighings);
        if (weighing < 0) {
            problems.append(
                where +
                QStringLiteral("Einwage %1 gibt es in %2 nicht").arg(quoted(weighingName), quoted(name)));
            continue;
        }
        // An empty count on an order form is nothing ordered.
        const std::optional<qint64> pieces = count.isEmpty() ? std::optional<qint64>(0) : csv::count(count);
        if (!pieces) {
            problems.append(where +
                            QStringLiteral("Stückzahl %1 ist keine ganze Zahl ≥ 0").arg(quoted(count)));
            continue;
        }
        // The CSV row's own line number is kept, so it matches the file even where separator-only
        // lines were skipped.
        lines.push_back({recipe, weighing, *pieces, row.line});
    }
    return lines;
}

// The branches come back in chooser order, which fixes their columns in the Day.
Orders readOrders(const QString& recipeFolder, const QDate& date, recipes::RecipeGraph& graph) {
    Orders orders;
    const QString folder = ordersFolder(recipeFolder);
    QStringList branches;
    const QString dayFile = dayName(date) + kOrderExtension;
    // Subfolders become branches; a day file lying directly in the orders folder is reported and
    // not read, and other files there are ignored.
    folders::forEach(folder, [&](QByteArrayView name, bool isFolder) {
        const QString text = nativepaths::fromBytes(name);
        if (isFolder)
            branches.append(text);
        else if (text == dayFile)
            orders.problems.append(shownPath(recipeFolder, folder + text) +
                                   QStringLiteral(": liegt in keinem Filialordner, nicht gelesen"));
    });
    for (const QString& branch : sortedForChooser(branches)) {
        const QString branchFolder = folder + branch + u'/';
        BranchOrder order;
        order.branch = nativepaths::shown(branch);
        QString path = branchFolder + dayFile;
        // Only a missing day file falls back to the weekday's standing order; a branch that has
        // neither is left out of the result, while any other kind of path goes on to orderBytes,
        // which reports it if unreadable.
        if (nativepaths::kindOf(path) == nativepaths::Kind::Missing) {
            path = branchFolder + templateName(date.dayOfWeek()) + kOrderExtension;
            order.standing = true;
            if (nativepaths::kindOf(path) == nativepaths::Kind::Missing)
                continue;
        }
        order.file = shownPath(recipeFolder, path);
        // An unreadable file still appends the branch, with no lines, so it keeps its column and
        // file name.
        if (const std::optional<QByteArray> bytes = orderBytes(path, order.file, orders.problems))
            order.lines = parseOrder(*bytes, order.file, graph, orders.problems);
        orders.branches.push_back(std::move(order));
    }
    return orders;
}

} // namespace planning
