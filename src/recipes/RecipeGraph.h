#pragma once
#include "recipes/Catalogue.h"
#include "recipes/RecipeRecords.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The recipes of a workspace as they build on one another: each with its base recipe's weights
// added, and with every line that names a recipe of the workspace marked as that recipe (a sour
// dough, a pre-dough, a cream, a filling: an intermediate). The allergen roll-up, the costing and the
// production plan walk the same graph. Each file is read once.
namespace recipes {

// How a raw material or recipe name is matched: case and surrounding blanks aside.
QString nameKey(const QString& name);
// Whether two names have the same key, without making either.
bool sameName(QStringView a, QStringView b);

class RecipeGraph {
public:
    struct Recipe {
        RecipeFileData data;           // without its ingredient lines: they are `lines`
        std::vector<Rezeptur> lines;   // with the base recipe's weights added, one per line
        std::vector<int> intermediate; // per line: the catalogue index of the recipe it names, or 0
        // The recipe file could not be read, or a derived recipe's base: one German line each.
        QStringList problems;
        bool readable = false;
        // A derived recipe whose base could not be read holds differences only: a 0 is no weight.
        bool merged = true;

        // Whether a line counts as something that goes into the dough: a heading, a line without a
        // weight, and a line of 0 g (once the base is added) do not.
        bool isIngredient(std::size_t line) const;
    };

    // The catalogue must outlive the graph.
    explicit RecipeGraph(const Catalogue& catalogue);

    const Catalogue& catalogue() const { return m_catalogue; }
    // Index 1 up to the catalogue's size; anything else gives an unreadable recipe.
    const Recipe& recipe(int index);
    // Reads the files of these recipes, of their base recipes and of every recipe their lines name,
    // at any depth, several at a time on the thread pool; recipe() then finds them parsed.
    void prepare(std::vector<int> indices);
    // prepare() for every recipe of the catalogue, before a walk through all of them.
    void prepareAll();
    // The catalogue index of the recipe a line's name stands for (the last of that name, as the
    // chooser finds it); 0 when the name is no recipe's.
    int recipeNamed(const QString& name) const;
    // "Rezepte im Kreis: A → B → A" for a walk that meets `again` while it is on `stack`.
    QString loopLine(const std::vector<int>& stack, int again) const;

private:
    // The one copy of a text that many lines hold alike (raw material names, weights): a large
    // workspace then holds its recipes in far fewer pieces of memory. One per thread that reads.
    class TextPool {
    public:
        QString shared(QStringView text);

    private:
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(QStringView text) const { return qHash(text); }
        };
        struct Equal {
            using is_transparent = void;
            bool operator()(QStringView a, QStringView b) const { return a == b; }
        };
        std::unordered_set<QString, Hash, Equal> m_texts;
    };
    // A recipe as its file gives it, before its base is added: made on any thread.
    struct Read {
        Recipe recipe;
        std::vector<int> grams; // what its lines add as a base recipe
        bool baseAdded = false; // its base recipe's weights are in its lines already
    };
    static Read read(const QString& path, bool asBase, TextPool& pool);
    // Per name of a base recipe: the grams of its lines, none when it cannot be read.
    const std::vector<int>* baseGramsOf(const QString& name);

    const Catalogue& m_catalogue;
    std::shared_ptr<const Catalogue::NameIndex> m_index; // the catalogue's, made once for all graphs
    QHash<QString, int> m_named;                         // a line's name as written → catalogue index or 0
    // Read on first use; a graph of a large workspace touches few of its recipes.
    std::vector<std::unique_ptr<Recipe>> m_recipes;
    QHash<QString, std::optional<std::vector<int>>> m_bases;
    QHash<int, std::vector<int>> m_gramsOfRead; // of the recipes of "Grund" that recipe() has read
    std::unordered_map<int, Read> m_prepared;   // read by prepare(), not yet taken by recipe()
    TextPool m_texts;
    Recipe m_unreadable;
};

} // namespace recipes
