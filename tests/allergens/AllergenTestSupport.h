#pragma once
#include "allergens/AllergenFile.h"
#include "recipes/RecipeFile.h"
#include "support/TempDir.h"

#include <QDateTime>

namespace allergentest {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// A workspace "Backstube" below a temporary program folder, with recipes written by the program's
// own writer and an "Allergene.ini" written by its own store.
struct Workspace {
    TempDir dir;
    QString program() const { return dir.path(); }
    QString folder() const { return dir.file(s("KW-Rezepte/Backstube/")); }
    QString allergenFile() const { return allergens::AllergenFile::pathIn(folder()); }

    // `file` is relative to the workspace folder, "Grund/Sauerteig" for a base recipe.
    void recipe(const QString& file, const QStringList& ingredients, const QString& base = QString()) const {
        recipefile::RecipeTexts texts;
        texts.savedBy = s("Meister");
        texts.baseRecipe = base;
        texts.ingredientText = ingredients.join(u'\n');
        texts.toleranceText = s("1");
        dir.write(s("KW-Rezepte/Backstube/") + file + s(".mlr"),
                  recipefile::recipeBytes(texts, QDateTime(QDate(2026, 12, 1), QTime(4, 0))));
    }

    // Confirmed entries: name and "Enthält" text; traces after a "|".
    void confirmed(const QList<std::pair<QString, QString>>& entries) const {
        allergens::AllergenFile file;
        file.load(allergenFile());
        for (const auto& [name, declared] : entries) {
            allergens::Entry entry;
            entry.name = name;
            const QStringList parts = declared.split(u'|');
            entry.contains = allergens::Set::fromText(parts.value(0)).value();
            entry.traces = allergens::Set::fromText(parts.value(1)).value();
            entry.confirmed = true;
            file.set(entry);
        }
        QDir().mkpath(folder());
        file.save(allergenFile(), QDateTime(QDate(2026, 12, 1), QTime(5, 0)));
    }
};
} // namespace allergentest
