/*
 * Fuzz entry that reads arbitrary bytes as a recipe and, only when reading succeeds, runs the
 * base-recipe merge, the weighing and tolerance getters, and a rewrite to bytes at a fixed time.
 */
#include "recipes/RecipeFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const recipefile::ReadResult read = recipefile::readRecipe(bytes);
    if (read.status != recipefile::ReadResult::Status::Ok)
        return 0;
    std::vector<Rezeptur> lines = read.data.ingredients();
    recipefile::applyBaseRecipe(lines, read.data);
    (void)read.data.weighings();
    (void)read.data.generalTolerance();
    recipefile::RecipeTexts texts;
    texts.savedBy = read.data.savedBy;
    texts.ingredientText = read.data.ingredientLines.join(u'\n');
    (void)recipefile::recipeBytes(texts, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    return 0;
}
