// A save that keeps the earlier state against a plain save, the comparison of two versions of a
// long recipe against reading both files, and the catalogue of a workspace whose recipes carry
// versions against a bare listing.
#include "BenchRecipes.h"
#include "BenchSupport.h"

#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
#include "versions/VersionDiff.h"
#include "versions/VersionStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <unistd.h>

namespace {
void writePlain(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
} // namespace

int main() {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/KW-Rezepte/Backstube/");
    QDir().mkpath(folder + QStringLiteral("Grund"));

    // Saves of one recipe, each a new state, so that every save with versions keeps one.
    const QDateTime start(QDate(2026, 12, 1), QTime(4, 0));
    const QString plain = folder + QStringLiteral("Grund/Ohne.mlr");
    const QString kept = folder + QStringLiteral("Grund/Mit.mlr");
    recipefile::writeRecipeFile(plain, rollDough(), start);
    recipefile::writeRecipeFile(kept, rollDough(), start);
    // Plain and keeping saves take turns, so that both meet the same load of the disk; each save
    // is a new state, so that every save with versions keeps one.
    int second = 0;
    const auto plainSave = [&] { recipefile::writeRecipeFile(plain, rollDough(), start.addSecs(++second)); };
    const auto keepingSave = [&] {
        keep(versions::keepBeforeReplacing(kept, versions::kDefaultLimit));
        recipefile::writeRecipeFile(kept, rollDough(), start.addSecs(++second));
    };
    const auto [with, without] = alternatingMedianMs(150, keepingSave, plainSave);
    printRatio("save keeping its version vs plain save", with, without, 1.3);
    // On: the recipe has its full 200 versions and each save drops the oldest.
    second = 1000;
    for (int i = 150; i < versions::kDefaultLimit; ++i)
        keepingSave();
    const auto [withFull, withoutFull] = alternatingMedianMs(150, keepingSave, plainSave);
    printRatio("save at 200 versions vs plain save", withFull, withoutFull, 1.3);

    // Two versions of a recipe of 2,000 lines, a tenth of them weighed anew, some moved, some
    // replaced: what the dialog does for a row against reading and splitting both files.
    {
        QString older;
        QString newer;
        for (int i = 0; i < 2000; ++i) {
            older += QStringLiteral("Zutat %1#%2\n").arg(i).arg(i * 3);
            const int line = i % 97 == 0 ? (i + 500) % 2000 : i;
            newer += i % 211 == 0 ? QStringLiteral("Neu %1#%2\n").arg(i).arg(i)
                                  : QStringLiteral("Zutat %1#%2\n").arg(line).arg(line * 3 + (i % 10 == 0));
        }
        recipefile::RecipeTexts texts = rollDough();
        const QString first = folder + QStringLiteral("Lang-alt.mlr");
        const QString second = folder + QStringLiteral("Lang-neu.mlr");
        texts.ingredientText = older;
        recipefile::writeRecipeFile(first, texts, start);
        texts.ingredientText = newer;
        recipefile::writeRecipeFile(second, texts, start.addSecs(60));
        versions::BaseHistory bases(folder);
        const auto compare = [&] {
            const versions::RecipeState a = versions::stateOfFile(first, bases, QString(), false);
            const versions::RecipeState b = versions::stateOfFile(second, bases, QString(), false);
            keep(versions::compare(a, b));
            keep(versions::summary(a, b));
        };
        const auto readBoth = [&] {
            keep(recipefile::readRecipeFile(first));
            keep(recipefile::readRecipeFile(second));
        };
        const auto [compared, read] = alternatingMedianMs(61, compare, readBoth);
        printRatio("two versions of 2,000 lines vs reading both", compared, read, 6.0);
        QFile::remove(first);
        QFile::remove(second);
    }

    // 10,000 recipes, first alone, then with 20 versions each. The versions are links to one file:
    // the catalogue must not look at them at all, so their bytes do not matter, and the disk stays
    // small.
    QFile::remove(plain);
    QFile::remove(kept);
    QDir(folder + QStringLiteral("Versionen")).removeRecursively();
    const QByteArray bytes = recipefile::recipeBytes(rollDough(), start);
    QStringList names;
    for (int i = 0; i < 10000; ++i) {
        names << QStringLiteral("Rezept %1 Brötchen.mlr").arg(i);
        writePlain(folder + (i % 10 == 0 ? QStringLiteral("Grund/") : QString()) + names.back(), bytes);
    }
    // The same workspace without versions, built in turns with the one that has them: work beside
    // the benchmark meets both alike.
    const QString plainFolder = tmp.path() + QStringLiteral("/KW-Rezepte/Ohne/");
    QDir().mkpath(plainFolder + QStringLiteral("Grund"));
    for (int i = 0; i < 10000; ++i)
        writePlain(plainFolder + (i % 10 == 0 ? QStringLiteral("Grund/") : QString()) + names[i], bytes);
    const QByteArray base = QFile::encodeName(folder + QStringLiteral("Grund"));
    const QByteArray main = QFile::encodeName(folder);

    const QString sample = tmp.path() + QStringLiteral("/version.mlr");
    writePlain(sample, bytes);
    const QByteArray sampleBytes = QFile::encodeName(sample);
    for (const QString& name : names) {
        const QString versions = folder + QStringLiteral("Versionen/") + name + u'/';
        QDir().mkpath(versions);
        for (int v = 0; v < 20; ++v) {
            const QString version =
                versions + versions::versionName(start.addDays(v), recipefile::kExtension);
            if (::link(sampleBytes.constData(), QFile::encodeName(version).constData()) != 0)
                writePlain(version, bytes);
        }
    }
    ::sync();
    Catalogue catalogue;
    Catalogue plainCatalogue;
    const auto [build, alone] = alternatingMedianMs(
        15, [&] { catalogue.build(folder); }, [&] { plainCatalogue.build(plainFolder); });
    const double bare = medianMs(15, [&] { keep(listBare(base.constData()) + listBare(main.constData())); });
    if (catalogue.recipeCount() != 10000)
        std::printf("catalogue lists %d recipes instead of 10000\n", catalogue.recipeCount());
    printRatio("catalogue of 10,000 with 20 versions each", build, alone, 1.2);
    printReport("the same vs bare listing (catalogue limit 1.5x)", build, bare);
    return 0;
}
