/*
 * Picks the folder where the program keeps its data and offers small helpers for path text.
 * programFolder works that folder out once from the executable's folder and the per-user data
 * location, unless setProgramFolder has set an override, which then wins on every later call.
 * enterProgramFolder creates the folder and makes it the working directory.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString& overriddenFolder() {
    // Empty means no override; programFolder reads this before its cached value.
    static QString folder;
    return folder;
}

// Files that only a program folder in use holds.
const char* const kDataMarks[] = {"KW-Rezepte", "gruppe.ini", "Prefs.ini", "KWMLPW.dll"};

bool ownedAndWritable(const QString& folder) {
    struct stat info {};
    const QByteArray path = QFile::encodeName(folder);
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           ::access(path.constData(), W_OK | X_OK) == 0;
}
} // namespace

namespace paths {

QString dataFolderFor(const QString& executableFolder, const QString& userFolder) {
    const QString folder = withTrailingSlash(executableFolder);
    // Any marker file makes the executable's folder the data folder, ahead of the ownership check.
    for (const char* mark : kDataMarks)
        if (QFileInfo::exists(folder + QString::fromLatin1(mark)))
            return folder;
    // A program in the system's folders never keeps data there, not even when root starts it.
    if (!folder.startsWith(QStringLiteral("/usr/")) && ownedAndWritable(folder))
        return folder;
    return withTrailingSlash(userFolder);
}

QString programFolder() {
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    // Worked out on the first call only; a later setProgramFolder still wins through the check
    // above.
    static const QString folder =
        dataFolderFor(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return folder;
}

QString executableFile() { return QCoreApplication::applicationFilePath(); }

bool isPortable() { return programFolder() == withTrailingSlash(QCoreApplication::applicationDirPath()); }

bool enterProgramFolder() {
    const QString folder = programFolder();
    return QDir().mkpath(folder) && QDir::setCurrent(folder);
}

QStringList absoluteArguments(const QStringList& arguments) {
    QStringList absolute = arguments;
    // The first argument and empty ones stay as given; the rest become absolute against the
    // current folder, so this must run before enterProgramFolder changes it.
    for (qsizetype i = 1; i < absolute.size(); ++i)
        if (!absolute[i].isEmpty())
            absolute[i] = QFileInfo(absolute[i]).absoluteFilePath();
    return absolute;
}

void setProgramFolder(const QString& folder) {
    overriddenFolder() = folder.isEmpty() ? QString() : withTrailingSlash(folder);
}

QString withTrailingSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

QString join(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    QStringView tail(name);
    // Leading slashes of the name are dropped so the result never holds a double slash, e.g. ("a",
    // "/b") gives "a/b".
    while (tail.startsWith(u'/'))
        tail = tail.mid(1);
    return withTrailingSlash(folder) + tail.toString();
}

// With no slash lastIndexOf gives -1, so fileName returns the whole path and folderOf an empty
// string.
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
    // C1 controls too (U+0085 is a line break to some readers), and the Unicode line separators.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u'?';
    return name;
}

} // namespace paths
