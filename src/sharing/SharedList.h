#pragma once
#include <QByteArray>
#include <QStringList>

// The shared list "rezeptliste.txt": one entry "uploader ID#recipe name" per line, Windows-1252,
// CR LF, in the order the entries were added.
namespace sharedlist {

QString entry(const QString& uploaderId, const QString& recipe);

// The recipe names that the uploader has in the list, in list order; at most `limit` of them
// when a limit is given.
QStringList recipesOf(const QByteArray& list, const QString& uploaderId, int limit = -1);

// Every line kept as it was, the entry appended when no line equals it.
QByteArray withEntry(const QByteArray& list, const QString& entry);

struct Removal {
    QByteArray list;
    QStringList removed; // the lines left out, in list order
};
// Every line kept as it was but the uploader's entries of the named recipes.
Removal withoutRecipes(const QByteArray& list, const QString& uploaderId, const QStringList& recipes);

} // namespace sharedlist
