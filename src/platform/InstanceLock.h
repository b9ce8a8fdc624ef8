#pragma once
#include <QString>
#include <memory>

class QLockFile;

// The per-user lock that keeps a second full-screen instance from taking over.
class InstanceLock {
public:
    static inline const QString kName = QStringLiteral("Mutex_zur_Verhinderung_eines_Doppelstarts");

    // True when the lock already existed: held by another process, or by this one already.
    static bool acquireOrFindTaken();
    // The user's runtime folder.
    static QString defaultFolder();
    // Folder of the lock file; tests point it elsewhere.
    static void setFolder(const QString& folder);
    static void releaseForTests();
};
