/*
 * Drops lines from the top of the status text until few enough breaks remain, then appends the new
 * line after CR LF.
 */
#include "sharing/StatusList.h"

namespace statuslist {

QString withLine(const QString& text, const QString& line, int keptBreaks) {
    QString kept = text;
    while (kept.count(u'\n') > keptBreaks)
        kept.remove(0, kept.indexOf(u'\n') + 1);
    return kept + QStringLiteral("\r\n") + line;
}

} // namespace statuslist
