#pragma once
#include <QString>

// Holds the folder of a file locked against other programs (and other stores in this one) that
// take the same lock: a read-change-write of a shared settings file then runs whole. Where the file
// system has no locks (some network shares), the write goes on without one.
class FolderLock {
public:
    explicit FolderLock(const QString& filePath);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_folder = -1;
};
