#include "sharing/StatusList.h"

namespace statuslist {

QString withLine(const QString& text, const QString& line) {
    QString kept = text;
    if (kept.count(u'\n') >= 9) {
        while (kept.count(u'\n') > 8)
            kept.remove(0, kept.indexOf(u'\n') + 1);
    }
    return kept + QStringLiteral("\r\n") + line;
}

} // namespace statuslist
