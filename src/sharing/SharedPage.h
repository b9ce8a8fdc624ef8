#pragma once
#include <QByteArray>
#include <QString>

namespace sharing {

// The texts of a shared recipe as the editor holds them (line breaks LF or CR LF).
struct SharedRecipe {
    QString name; // already made safe
    QString weighing;
    QString ingredients;
    QString tolerance;
    QString notes;
};

// Who shares, and where the page's links point.
struct PageLinks {
    QString site;          // base address, no final "/"
    QString buttonPicture; // complete address
    QString uploader;
    QString uploaderId;
};

// The recipe's page on the sharing site: Windows-1252, CR LF. Recipe texts are HTML-escaped,
// names in addresses percent-encoded.
QByteArray pageBytes(const SharedRecipe& recipe, const PageLinks& links);

QString htmlEscaped(const QString& text);
// One path segment or query value of an address.
QString urlPart(const QString& text);

} // namespace sharing
