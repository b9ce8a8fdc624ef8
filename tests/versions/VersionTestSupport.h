#pragma once
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "recipes/RecipeFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace versiontest {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

inline QDateTime at(int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

inline recipefile::RecipeTexts texts(const QString& ingredients, const QString& notes = QString(),
                                     const QString& user = s("Anna")) {
    recipefile::RecipeTexts t;
    t.savedBy = user;
    t.weighingText = s("Laib#1000#2");
    t.ingredientText = ingredients;
    t.toleranceText = s("1");
    t.notesText = notes;
    return t;
}

// File names in a folder, sorted.
inline QStringList namesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    return names;
}

// Runs `work` as a user that is not root when the test runs as root, for whom no folder is
// read-only; its result comes back as the exit code.
inline bool runUnprivileged(const QString& tree, const std::function<bool()>& work) {
    if (::geteuid() != 0)
        return work();
    // The unprivileged user must reach and write the tree, all but what the test made read-only.
    QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QFile::setPermissions(tree, QFile::Permissions(0x7777));
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("/Versionen")))
            QFile::setPermissions(path, QFileInfo(path).isDir() ? QFile::Permissions(0x7777)
                                                                : QFile::Permissions(0x6666));
    }
    for (QString up = QFileInfo(tree).absolutePath(); up != QLatin1String("/");
         up = QFileInfo(up).absolutePath())
        if (QFileInfo(up).permissions().testFlag(QFile::ExeOther) == false)
            QFile::setPermissions(up, QFileInfo(up).permissions() | QFile::ExeOther);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace versiontest
