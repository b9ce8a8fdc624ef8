#pragma once
#include "costing/PriceFile.h"
#include "recipes/RecipeFile.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

namespace costingtest {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

inline const QDate kToday(2026, 12, 13);

// A workspace "Backstube" below a temporary program folder, with recipes written by the program's own
// writer and a "Preise.ini" written by its own store.
struct Workspace {
    TempDir dir;
    QString program() const { return dir.path(); }
    QString folder() const { return dir.file(s("KW-Rezepte/Backstube/")); }
    QString priceFile() const { return costing::PriceFile::pathIn(folder()); }

    // `file` is relative to the workspace folder, "Grund/Sauerteig" for a base recipe.
    void recipe(const QString& file, const QStringList& ingredients, const QStringList& weighings = {},
                const QString& tolerance = s("0"), const QString& base = QString()) const {
        recipefile::RecipeTexts texts;
        texts.savedBy = s("Meister");
        texts.baseRecipe = base;
        texts.weighingText = weighings.join(u'\n');
        texts.ingredientText = ingredients.join(u'\n');
        texts.toleranceText = tolerance;
        dir.write(s("KW-Rezepte/Backstube/") + file + s(".mlr"),
                  recipefile::recipeBytes(texts, QDateTime(QDate(2026, 12, 1), QTime(4, 0))));
    }

    // A price in the shape a person enters it: "25 kg Sack" for 17.50 € from the given day.
    static costing::PriceRecord price(const QString& material, double euros, const QString& pack,
                                      double unitKg = 0, const QDate& from = QDate(2026, 11, 1),
                                      const QString& savedAt = s("20261101080000")) {
        costing::PriceRecord r;
        r.material = material;
        r.validFrom = from;
        r.price = euros;
        r.pack = costing::parsePack(pack).value();
        r.unitKg = unitKg;
        r.supplier = s("Mühle Korn");
        r.savedAt = savedAt;
        r.savedBy = s("Bäckermeister");
        return r;
    }

    void prices(const QList<costing::PriceRecord>& records) const {
        costing::PriceFile file;
        file.load(priceFile());
        for (const costing::PriceRecord& r : records)
            if (!file.add(r))
                ADD_FAILURE() << "price not taken: " << r.material.toStdString();
        QDir().mkpath(folder());
        file.save(priceFile(), QDateTime(QDate(2026, 12, 1), QTime(5, 0)));
    }

    // The bread of the hand figures, 1.245 €/kg and 0.635 € for the 510 g loaf, through a dough and a
    // sour, with every price of it.
    void bread() const {
        recipe(s("Grund/Sauer"), {s("Roggenmehl Type 1150#500"), s("Wasser#500")});
        recipe(s("Grund/Vorteig"), {s("Sauer#400"), s("Weizenmehl Type 550#600")});
        recipe(s("Brot"), {s("Vorteig#1000"), s("Milch#500"), s("Eier#110"), s("Butter#90")},
               {s("Laib#500#2"), s("Kleiner Laib#250")}, s("4"));
        prices({price(s("Roggenmehl Type 1150"), 20.00, s("25 kg Sack")),
                price(s("Wasser"), 0, s("1000 l"), 1.0),
                price(s("Weizenmehl Type 550"), 17.50, s("25 kg Sack")),
                price(s("Milch"), 9.27, s("10 l"), 1.03), price(s("Eier"), 4.95, s("30 Stück"), 0.055),
                price(s("Butter"), 84.00, s("10 kg Karton"))});
    }
};
} // namespace costingtest
