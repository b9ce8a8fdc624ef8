#pragma once
#include "platform/Paths.h"

#include <QDir>
#include <QString>

// Makes a folder the program folder and the working folder while the scope lives, as the program
// runs when it is started from its own folder.
class ProgramFolderScope {
public:
    explicit ProgramFolderScope(const QString& folder) : m_previous(QDir::currentPath()) {
        QDir::setCurrent(folder);
        paths::setProgramFolder(folder);
    }
    ~ProgramFolderScope() {
        paths::setProgramFolder(QString());
        QDir::setCurrent(m_previous);
    }
    ProgramFolderScope(const ProgramFolderScope&) = delete;
    ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

private:
    QString m_previous;
};
