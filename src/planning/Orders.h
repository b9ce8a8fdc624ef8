#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace recipes {
class RecipeGraph;
}

// The orders of the branches: "Bestellungen/<Filiale>/<YYYY-MM-DD>.csv" in the workspace, as a
// spreadsheet program saves it (header "Rezept;Einwage;Stück"). A branch without a file for the day
// orders what its standing order for that weekday says ("Bestellungen/<Filiale>/Vorlage Montag.csv"),
// if it has one. Every line that names no recipe or weighing row of the workspace, or whose count is
// no whole number ≥ 0, is listed with its file and line and counts for nothing.
namespace planning {

struct OrderLine {
    int recipe = 0;   // catalogue index
    int weighing = 0; // index of the weighing row as the view lists them
    qint64 pieces = 0;
    int line = 0; // in the file, from 1
};

struct BranchOrder {
    QString branch;
    QString file;          // as the messages name it: "Bestellungen/Filiale/2026-06-08.csv"
    bool standing = false; // the weekday's standing order
    std::vector<OrderLine> lines;
};

struct Orders {
    std::vector<BranchOrder> branches; // by branch name
    QStringList problems;
};

inline const QString kRecipeHeader = QStringLiteral("Rezept");
inline const QString kWeighingHeader = QStringLiteral("Einwage");
inline const QString kPiecesHeader = QStringLiteral("Stück");
// Files that big are no order: they are named and left unread.
inline constexpr qint64 kMaxOrderBytes = 4 * 1024 * 1024;

// The lines of one order file; its problems go to `problems`, naming `shown`.
std::vector<OrderLine> parseOrder(const QByteArray& bytes, const QString& shown, recipes::RecipeGraph& graph,
                                  QStringList& problems);

// Every branch folder's order for the day; `recipeFolder` ends in "/".
Orders readOrders(const QString& recipeFolder, const QDate& date, recipes::RecipeGraph& graph);

} // namespace planning
