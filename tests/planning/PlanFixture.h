#pragma once
#include "planning/PlanNames.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QStringList>

// A program folder with one workspace "Backstube" whose recipes the tests lay out line by line.
namespace planfixture {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

struct Workspace {
    TempDir dir;
    QString folder() const { return dir.path() + QStringLiteral("KW-Rezepte/Backstube/"); }

    // A recipe of "Grund" (standing on its own) or, with a base, of the workspace folder.
    void recipe(const QString& name, const QStringList& weighings, const QStringList& ingredients,
                const QString& tolerance = QStringLiteral("0"), const QString& base = QString(),
                const QStringList& notes = {}) const {
        recipefile::RecipeTexts texts;
        texts.savedBy = QStringLiteral("Meister");
        texts.baseRecipe = base;
        texts.weighingText = weighings.join(u'\n');
        texts.ingredientText = ingredients.join(u'\n');
        texts.toleranceText = tolerance;
        texts.notesText = notes.join(u'\n');
        const QString place = base.isEmpty() ? QStringLiteral("Grund/") : QString();
        dir.write(QStringLiteral("KW-Rezepte/Backstube/") + place + name + QStringLiteral(".mlr"),
                  recipefile::recipeBytes(texts, QDateTime(QDate(2026, 6, 1), QTime(4, 0))));
    }
    void file(const QString& relative, const QByteArray& bytes) const {
        dir.write(QStringLiteral("KW-Rezepte/Backstube/") + relative, bytes);
    }
    QByteArray read(const QString& relative) const {
        return dir.read(QStringLiteral("KW-Rezepte/Backstube/") + relative);
    }
    Catalogue catalogue() const {
        Catalogue catalogue;
        catalogue.build(folder());
        return catalogue;
    }

    // Rye breads on one sour dough, which is made with a starter: three levels. Every recipe weighs
    // 1000 g, so that the figures are round.
    void ryeBakery() const {
        recipe(s("Anstellgut"), {}, {s("Roggenmehl#500"), s("Wasser#500")});
        recipe(s("Sauerteig"), {}, {s("Anstellgut#100"), s("Roggenmehl#450"), s("Wasser#450")},
               QStringLiteral("0"), QString(), {s("Reifezeit 16 Stunden")});
        recipe(s("Roggenbrot"), {s("Laib#1000")},
               {s("Sauerteig"), s("Sauerteig#400"), s("Roggenmehl#300"), s("Wasser#280"), s("Salz#20")},
               QStringLiteral("0"), QString(), {s("Mehl zum Stauben, 10 g je Laib: 1#10 kg")});
        recipe(s("Bauernbrot"), {s("Laib#1500")},
               {s("Sauerteig#250"), s("Weizenmehl#450"), s("Wasser#280"), s("salz #20")});
    }
};

} // namespace planfixture
