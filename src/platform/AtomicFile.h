#pragma once
#include <QByteArray>
#include <QString>

// Files rewritten whole are written beside the target and put in its place only once every byte
// is on the disk; a failure anywhere (full disk, quota, I/O error) leaves the old file whole and
// removes the new one. Appends add a whole line or nothing.
namespace atomicfile {

// A new file written piece by piece (a download, say) that replaces the target on `commit`.
class Writer {
public:
    // A file only its owner may read gets that mode before it holds a byte; a file system without
    // modes (a FAT stick) still gets the file. Otherwise the mode of the file it replaces.
    explicit Writer(const QString& path, bool ownerOnly = false);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool isOpen() const { return m_handle >= 0; }
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // True only when the new file is on the disk under the target's name.
    bool commit();
    // The reason of the first failure (an errno value), 0 while there is none.
    int error() const { return m_error; }

private:
    void fail(int error);

    QByteArray m_target;
    QByteArray m_temporary;
    int m_handle = -1;
    int m_error = 0;
};

// Replaces the whole file or leaves the old one untouched; false when it cannot be written.
bool write(const QString& path, const QByteArray& bytes);
bool writeOwnerOnly(const QString& path, const QByteArray& bytes);
// Adds `bytes` at the end, on the disk on return; on failure the file is cut back to what it held.
bool append(const QString& path, const QByteArray& bytes);

// The errno value of this thread's last failed write or append, and what it means in German
// ("Der Datenträger ist voll."), for the message that says a file was not saved.
int lastError();
void clearLastError();
QString failureText(int error);
// The German reason of the last failure, empty when none came since clearLastError.
QString lastFailureText();

} // namespace atomicfile
