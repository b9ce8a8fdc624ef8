// The editor's slow paths against bare baselines: listing the recipes that build on a base recipe
// (read in the background) and storing a long derived recipe as differences.
#include "BenchSupport.h"

#include "editor/BaseRecipes.h"
#include "editor/EditorLists.h"
#include "recipes/RecipeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

int main() {
    QTemporaryDir tmp;
    const QString program = tmp.path() + u'/';
    EditorLists lists(program, QStringLiteral("Backstube"));
    QDir().mkpath(lists.baseFolder());
    recipefile::RecipeTexts texts;
    texts.savedBy = QStringLiteral("Bäcker");
    texts.weighingText = QStringLiteral("Brötchen#60#2\nKaiserbrötchen#65");
    texts.ingredientText =
        QStringLiteral("Weizenmehl#-100\nWasser#20\nHefe#0\nSalz#0\n\nZum Bestreuen\nMohn#50");
    texts.toleranceText = QStringLiteral("1");
    texts.notesText = QStringLiteral("Teig 1#2100 kg");
    const QDateTime at(QDate(2026, 1, 1), QTime(4, 0));
    for (int i = 0; i < 5000; ++i) {
        texts.baseRecipe = i % 2 ? QStringLiteral("Weizenteig") : QStringLiteral("Roggenteig");
        recipefile::writeRecipeFile(lists.recipeFolder() + QStringLiteral("Brot %1.mlr").arg(i), texts, at);
    }
    lists.scan();
    const auto entries = lists.derivedEntries();

    const double readBytes = medianMs(5, [&] {
        for (const RezeptNamen& entry : entries) {
            QFile f(entry.path);
            if (f.open(QIODevice::ReadOnly))
                keep(f.readAll());
        }
    });
    const double dependants =
        medianMs(5, [&] { keep(baserecipes::findDependants(QStringLiteral("Weizenteig"), entries)); });
    printRatio("dependants among 5,000 vs reading their bytes", dependants, readBytes, 2.5);

    QStringList base;
    QString typed;
    for (int i = 0; i < 2000; ++i) {
        base.append(QStringLiteral("Zutat %1#%2").arg(i).arg(i * 3));
        typed += QStringLiteral("Zutat %1#%2 g\n").arg(i).arg(i * 2);
    }
    // Splitting the lines is no baseline for pairing them by name (a ratio of two small times that a
    // busy machine moves either way): the time alone, against the 100 ms of a save a baker notices.
    const double differences = medianMs(21, [&] { keep(baserecipes::computeDifferences(typed, base)); });
    printLimit("differences of 2,000 lines (alone)", differences, 100.0);
}
