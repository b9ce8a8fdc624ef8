/*
 * Joins text onto a message area after "\r\n", first dropping the oldest pieces so at most 21 old
 * ones remain; replace starts empty.
 */
#include "app/MessageArea.h"

QString appendMessageText(const QString& current, const QString& text, bool replace) {
    static const QString kBreak = QStringLiteral("\r\n");
    QString area = replace ? QString() : current;
    qsizetype breaks = area.count(kBreak);
    qsizetype from = 0;
    while (breaks > 20) {
        from = area.indexOf(kBreak, from) + kBreak.size();
        --breaks;
    }
    return area.mid(from) + kBreak + text;
}
