#pragma once
// The roll dough that the recipe benchmarks write thousands of times.
#include "recipes/RecipeFile.h"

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
