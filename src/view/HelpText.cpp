/*
 * Builds the help window text from fixed German lines and ends each line with CR LF. The server
 * address is appended as two more lines only when its text is not empty.
 */
#include "view/HelpText.h"

#include <QStringList>

QString helpText(const QString& serverAddressText) {
    QStringList lines = {
        QString(),
        QStringLiteral("x3 ist 3 mal die Rezeptur"),
        QString(),
        QStringLiteral(": Zählt Zutaten im Rezept"),
        QStringLiteral("2:0,5 Rezept wird auf 2 Zutat 500g umgestellt"),
        QString(),
        QStringLiteral("15-5 vom der gesamt Menge 15 kg Teig "),
        QStringLiteral("werden 5 kg Restteig abgezogen"),
        QString(),
        QString(),
        QStringLiteral("/edit  = "),
        QStringLiteral("/exit  = beendet Programm"),
        QStringLiteral("/aus   = Schaltet Rechner aus"),
        QStringLiteral("/update= liest alle Rezepte neu ein"),
        QStringLiteral("/prozent = Spalte % und TA ein/aus"),
        QStringLiteral("/kessel 120 = Teig auf Kessel"),
        QStringLiteral("zu 120 kg aufteilen, 0 = aus"),
        QStringLiteral("/plan oder F6 = Produktionsplan des nächsten Tages"),
        QStringLiteral("/kalkulation = Kostenliste drucken"),
        QStringLiteral("(nur nach Anmeldung)"),
        QStringLiteral("/notiz oder /Notizen ="),
        QStringLiteral("Einer anderen Schicht eine Nachricht hinterlassen"),
        QString(),
        QString(),
    };
    // An empty address leaves out the heading too, not just the address line.
    if (!serverAddressText.isEmpty()) {
        lines.append(QStringLiteral("Server läuft auf:"));
        lines.append(serverAddressText);
    }
    QString text;
    // Every line, the empty ones included, gets "\r\n", so the text always ends with a line break
    // and the blank lines stay visible as empty lines.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
