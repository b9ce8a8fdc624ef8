// A save that keeps the earlier state against a plain save, and the catalogue of a workspace whose
// recipes carry versions against a bare listing.
#include "BenchRecipes.h"
#include "BenchSupport.h"

#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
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
    // Plain and keeping saves take turns, so that both meet the same load of the disk.
    const auto alternate = [&](int rounds, int firstSecond, double& plainMs, double& keptMs) {
        std::vector<double> plainTimes, keptTimes;
        int second = firstSecond;
        for (int i = 0; i < rounds; ++i) {
            const QDateTime at = start.addSecs(++second);
            const auto plainSave = [&] {
                plainTimes.push_back(medianMs(1, [&] { recipefile::writeRecipeFile(plain, rollDough(), at); }));
            };
            const auto keepingSave = [&] {
                keptTimes.push_back(medianMs(1, [&] {
                    keep(versions::keepBeforeReplacing(kept, versions::kDefaultLimit));
                    recipefile::writeRecipeFile(kept, rollDough(), at);
                }));
            };
            // Each goes first in every other round: the second of two syncs in a row is cheaper.
            if (i % 2 == 0) {
                plainSave();
                keepingSave();
            } else {
                keepingSave();
                plainSave();
            }
        }
        std::sort(plainTimes.begin(), plainTimes.end());
        std::sort(keptTimes.begin(), keptTimes.end());
        plainMs = plainTimes[plainTimes.size() / 2];
        keptMs = keptTimes[keptTimes.size() / 2];
    };
    double without = 0, with = 0;
    alternate(150, 0, without, with);
    printRatio("save keeping its version vs plain save", with, without, 1.3);
    // On: the recipe has its full 200 versions and each save drops the oldest.
    alternate(150, 1000, without, with);
    printRatio("save at 200 versions vs plain save", with, without, 1.3);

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
    const QByteArray base = QFile::encodeName(folder + QStringLiteral("Grund"));
    const QByteArray main = QFile::encodeName(folder);
    Catalogue catalogue;
    const double alone = medianMs(15, [&] { catalogue.build(folder); });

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
    const double bare = medianMs(15, [&] { keep(listBare(base.constData()) + listBare(main.constData())); });
    const double build = medianMs(15, [&] { catalogue.build(folder); });
    if (catalogue.recipeCount() != 10000)
        std::printf("catalogue lists %d recipes instead of 10000\n", catalogue.recipeCount());
    printRatio("catalogue of 10,000 with 20 versions each", build, alone, 1.2);
    printReport("the same vs bare listing (catalogue limit 1.5x)", build, bare);
    return 0;
}
