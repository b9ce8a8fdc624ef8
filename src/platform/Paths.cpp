#include "platform/Paths.h"

#include <QCoreApplication>

namespace {
QString& overriddenFolder() {
    static QString folder;
    return folder;
}
} // namespace

namespace paths {

QString programFolder() {
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

void setProgramFolder(const QString& folder) {
    overriddenFolder() = folder.isEmpty() ? QString() : withTrailingSlash(folder);
}

QString withTrailingSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

QString join(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    QStringView tail(name);
    while (tail.startsWith(u'/'))
        tail = tail.mid(1);
    return withTrailingSlash(folder) + tail.toString();
}

QString fileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString folderOf(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

bool isSafeName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString printable(QString name) {
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    return name;
}

} // namespace paths
