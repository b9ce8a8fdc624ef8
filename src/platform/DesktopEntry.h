#pragma once
#include <QString>

// Pieces of freedesktop desktop entries, shared by the autostart entry and the file association.
namespace desktopentry {
// A string value: backslash and line breaks escaped.
QString escapeValue(QString text);
// One argument of an Exec line, quoted only where a reserved character demands it.
QString quoteArgument(const QString& text);
} // namespace desktopentry
