// Reading recipe files, building a catalogue and filtering it, each against a bare baseline.
#include "BenchRecipes.h"
#include "BenchSupport.h"

#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>

namespace {

QStringList makeWorkspace(const QString& folder, int count) {
    QDir().mkpath(folder + QStringLiteral("Grund"));
    const recipefile::RecipeTexts texts = rollDough();
    QStringList paths;
    const QDateTime at(QDate(2026, 1, 1), QTime(4, 0));
    for (int i = 0; i < count; ++i) {
        // The name carries i, and every tenth file (i = 0, 10, 20, …) goes into Grund, so 10,000
        // files put 1,000 in Grund and 9,000 directly in folder; e.g. i = 20 gives folder +
        // "Grund/Rezept 20 Brötchen.mlr".
        const QString path = folder + (i % 10 == 0 ? QStringLiteral("Grund/") : QString()) +
                             QStringLiteral("Rezept %1 Brötchen.mlr").arg(i);
        recipefile::writeRecipeFile(path, texts, at);
        paths.append(path);
    }
    return paths;
}

} // namespace

int main() {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/KW-Rezepte/Backstube/");
    const QStringList files = makeWorkspace(folder, 10000);

    // The baseline reads only the raw bytes of every file, five rounds, and takes the median; a
    // file that fails to open is skipped.
    const double readBytes = medianMs(5, [&] {
        for (const QString& path : files) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                keep(f.readAll());
        }
    });
    // Same files and rounds, now through readRecipeFile, touching both ingredients and weighings
    // so both parts are produced.
    const double parse = medianMs(5, [&] {
        for (const QString& path : files) {
            const auto read = recipefile::readRecipeFile(path);
            keep(read.data.ingredients());
            keep(read.data.weighings());
        }
    });
    printRatio("read+parse 10,000 recipes vs read bytes", parse, readBytes, 2.0);

    // The baseline lists exactly the two directories that makeWorkspace filled, as encoded C
    // strings for listBare.
    const QByteArray base = QFile::encodeName(folder + QStringLiteral("Grund"));
    const QByteArray main = QFile::encodeName(folder);
    Catalogue catalogue;
    const auto [build, bare] = alternatingMedianMs(
        15, [&] { catalogue.build(folder); },
        [&] { keep(listBare(base.constData()) + listBare(main.constData())); });
    printRatio("catalogue of 10,000 vs bare listing", build, bare, 1.5);

    // One figure per prefix of typed, from "r" to all 13 characters, each the median of 21 filter
    // calls, so keystrokes ends with 13 values.
    std::vector<double> keystrokes;
    const QString typed = QStringLiteral("rezept 12 brö");
    for (int length = 1; length <= typed.size(); ++length)
        keystrokes.push_back(medianMs(21, [&] { keep(catalogue.filter(typed.left(length))); }));
    // Sorting and taking index size / 2 gives the median; with 13 values that is index 6, the
    // seventh smallest.
    std::sort(keystrokes.begin(), keystrokes.end());
    // Prints ok below 2 ms and OVER otherwise, but main returns 0 either way.
    std::printf("%-44s %9.3f ms median per keystroke (limit 2 ms) %s\n", "filter 10,000 names",
                keystrokes[keystrokes.size() / 2], keystrokes[keystrokes.size() / 2] < 2.0 ? "ok" : "OVER");
    return 0;
}
