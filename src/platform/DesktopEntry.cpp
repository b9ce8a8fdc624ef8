#include "platform/DesktopEntry.h"

namespace desktopentry {
QString escapeValue(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

QString quoteArgument(const QString& text) {
    QString quoted;
    for (QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%') // a field code otherwise
            quoted += u'%';
    }
    return u'"' + quoted + u'"';
}
} // namespace desktopentry
