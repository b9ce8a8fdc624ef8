#pragma once
#include <QString>

// The status list of the sharing dialog: at most 10 lines, the newest at the bottom.
namespace statuslist {

inline const QString kStartText = QStringLiteral(
    "Wenn du deine Rezepte Teilst kann sie jeder im Internet sehen \r\nNur Rezepte mit Bild können geteilt "
    "werden\r\nBitte Kontrolliere ob dein Rezept auch verständlich für andere ist\r\n\r\noben Rechts kannst "
    "du den Namen ändern unterdem du hochlädst");

// The text with the line added below; the oldest lines go first so that at most `keptBreaks`
// line breaks remain before it is added (8: 10 lines in all).
QString withLine(const QString& text, const QString& line, int keptBreaks = 8);

} // namespace statuslist
