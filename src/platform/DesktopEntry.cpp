#include "platform/DesktopEntry.h"

#include <algorithm>

namespace desktopentry {
QString escapeValue(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

QString quoteArgument(const QString& text) {
    // Quoted only when a reserved character demands it: xdg-open without a desktop environment
    // cannot run a quoted program.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes =
        text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); });
    QString quoted;
    for (QChar c : text) {
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            quoted += u'\\';
        quoted += c;
        if (c == u'%') // a field code otherwise
            quoted += u'%';
    }
    return needsQuotes ? u'"' + quoted + u'"' : quoted;
}
} // namespace desktopentry
