#pragma once
#include "allergens/AllergenFile.h"
#include "recipes/RecipeGraph.h"
#include "recipes/RecipeRecords.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

class Catalogue;

namespace allergens {

// What a recipe declares, gathered from its raw materials through its base recipes.
struct Declaration {
    Set contains; // suggestions included: declaring too much is safe, too little is not
    Set traces;
    QStringList unknown;     // raw materials with no entry and no suggestion
    QStringList unconfirmed; // raw materials whose allergens nobody has confirmed
    QStringList problems;    // recipes in a loop or unreadable, one line each

    // Every raw material has a confirmed entry and every recipe was read.
    bool complete() const { return unknown.isEmpty() && unconfirmed.isEmpty() && problems.isEmpty(); }
    // The traces worth a line: those not already contained.
    Set shownTraces() const { return Set::tracesBeyond(traces, contains); }
    void merge(const Declaration& other);
};

// The lines of the recipe view and the printed recipe: "Allergene: …", and when there is something
// to say "Kann Spuren enthalten: …", "Ohne Angabe: …", "nicht bestätigt: …" and the problems.
QStringList viewLines(const Declaration& declaration);

// Rolls the allergens of a workspace's recipes up from their raw materials. An ingredient line that
// names a recipe of the workspace stands for that recipe's ingredients, at any depth; headings,
// empty names and lines weighing 0 are no ingredients. Each recipe is read once per roll-up.
class Rollup {
public:
    // Both must outlive the roll-up.
    Rollup(const Catalogue& catalogue, const AllergenFile& file);
    // Walks a graph of the caller's that others walk too (the graph's catalogue), so that each recipe
    // is read once for all of them; the graph must outlive the roll-up.
    Rollup(recipes::RecipeGraph& graph, const AllergenFile& file);

    Declaration ofRecipe(int catalogueIndex);
    // Reads these recipes and what they build on ahead, several at a time, before a walk through them.
    void prepare(std::vector<int> catalogueIndices) { m_graph.prepare(std::move(catalogueIndices)); }
    Declaration ofRawMaterial(const QString& name);
    // Every raw material of the workspace's recipes, first spelling kept, in catalogue order.
    QStringList rawMaterials();

private:
    struct Ingredient {
        QString name;
        QString key;    // nameKey of the name
        int recipe = 0; // catalogue index when the name is a recipe's, else 0
    };
    Declaration walk(int index, std::vector<int>& stack, bool& looped);
    const Declaration& rawMaterial(const QString& name, const QString& key);
    std::vector<Ingredient> ingredientsOf(int index, QStringList& problems);

    const Catalogue& m_catalogue;
    const AllergenFile& m_file;
    std::optional<recipes::RecipeGraph> m_ownGraph;
    recipes::RecipeGraph& m_graph;
    QHash<QString, QString> m_keys; // an ingredient name as written → its key
    std::vector<std::optional<Declaration>> m_done;
    std::vector<char> m_onStack;
    QHash<QString, Declaration> m_raw; // nameKey → what the raw material declares
    QStringList m_rawNames;
};

// The lines of one recipe of a workspace whose recipe folder (ending in "/") holds its
// "Allergene.ini", read anew so that a changed raw material shows at once. `status` tells how the
// file was found.
QStringList recipeLines(const Catalogue& catalogue, int index, const QString& recipeFolder,
                        AllergenFile::Status* status = nullptr);

} // namespace allergens
