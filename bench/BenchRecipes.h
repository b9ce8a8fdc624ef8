#pragma once
// The roll dough that the recipe benchmarks write thousands of times, and a large workspace of it.
#include "BenchSupport.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QDir>

inline recipefile::RecipeTexts rollDough() {
    recipefile::RecipeTexts texts;
    texts.savedBy = QStringLiteral("Bäcker");
    texts.weighingText = QStringLiteral("Brötchen#60#2\nKaiserbrötchen#65\nSchnittbrötchen#62#3");
    texts.ingredientText =
        QStringLiteral("Weizenmehl Type 550#1000\nWasser#580\nHefe#40\nSalz#20\nBackmalz#15\n"
                       "Butter#30\n\nZum Bestreuen\nMohn#50\nSesam#50");
    texts.toleranceText = QStringLiteral("1.5");
    texts.notesText = QStringLiteral("Teigtemperatur 24 °C\nMohn: 1#4 kg\nBacken 18 Minuten bei 230 °C");
    return texts;
}

// One base recipe in ten, the others derived from one of them; a dough of its own ("Vorteig", three
// levels deep with the base doughs) stands in every derived recipe as an ingredient. `folder` ends in
// "/"; `count` recipes besides the doughs.
inline void writeRollWorkspace(const QString& folder, int count) {
    const QDateTime saved(QDate(2026, 1, 1), QTime(4, 0));
    QDir().mkpath(folder + QStringLiteral("Grund"));
    const recipefile::RecipeTexts base = rollDough();
    recipefile::RecipeTexts derived = base;
    derived.ingredientText =
        QStringLiteral("Weizenmehl Type 550#0\nWasser#-80\nHefe#0\nSalz#0\nBackmalz#0\n"
                       "Butter#20\n\nZum Bestreuen\nMohn#-50\nSesam#0\nHaselnusskerne#100\n"
                       "Vorteig %1#200");
    const int bases = count / 10;
    for (int i = 0; i < count; ++i) {
        if (i < bases) {
            recipefile::writeRecipeFile(folder + QStringLiteral("Grund/Teig %1.mlr").arg(i), base, saved);
            continue;
        }
        derived.baseRecipe = QStringLiteral("Teig %1").arg(i % bases);
        recipefile::RecipeTexts texts = derived;
        texts.ingredientText = derived.ingredientText.arg((i + 1) % bases);
        recipefile::writeRecipeFile(folder + QStringLiteral("Rezept %1 Brötchen.mlr").arg(i), texts, saved);
    }
    for (int i = 0; i < bases; ++i) {
        recipefile::RecipeTexts vorteig = base;
        vorteig.ingredientText = QStringLiteral("Teig %1#500\nRoggenmehl Type 1150#200").arg(i);
        recipefile::writeRecipeFile(folder + QStringLiteral("Grund/Vorteig %1.mlr").arg(i), vorteig, saved);
    }
}

// The catalogue index of every recipe.
inline std::vector<int> everyRecipe(const Catalogue& catalogue) {
    std::vector<int> all;
    for (int i = 1; i < catalogue.size(); ++i)
        all.push_back(i);
    return all;
}

// The baseline of the workspace benchmarks: every recipe of the catalogue read once.
inline void readEveryRecipe(const Catalogue& catalogue) {
    for (int i = 1; i < catalogue.size(); ++i) {
        const auto read = recipefile::readRecipeFile(catalogue.at(i).path);
        keep(read.data.ingredients());
    }
}
