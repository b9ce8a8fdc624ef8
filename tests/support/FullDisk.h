#pragma once
#include "platform/AtomicFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// A folder whose file system can be made full. As root it is a small tmpfs of its own, filled up to
// the last byte; elsewhere a file size limit of one byte stands in (the write fails with EFBIG
// instead of ENOSPC, at the same places). Both sides of `fill` are real writes to a real disk.
class FullDisk {
public:
    explicit FullDisk(int kibibytes = 512) {
        m_root = m_dir.path() + QStringLiteral("disk/");
        QDir().mkpath(m_root);
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0777";
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(m_root).constData(), "tmpfs", 0,
                                                options.constData()) == 0;
    }
    ~FullDisk() {
        empty();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // The folder on the small disk, with a trailing slash.
    const QString& path() const { return m_root; }
    bool isTmpfs() const { return m_mounted; }
    // What a writer says about a write that did not fit.
    QString reason() const { return atomicfile::failureText(m_mounted ? ENOSPC : EFBIG); }
    QString file(const QString& relative) const { return m_root + relative; }

    // No byte more fits from now on.
    void fill() {
        if (m_mounted) {
            QFile filler(m_root + QStringLiteral(".filler"));
            if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                const QByteArray block(4096, 'x');
                while (filler.write(block) > 0) {
                }
                char one = 'x';
                while (filler.write(&one, 1) > 0) {
                }
            }
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_limit;
        tiny.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        m_limited = true;
    }
    // Room again.
    void empty() {
        if (m_mounted)
            QFile::remove(m_root + QStringLiteral(".filler"));
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
            std::signal(SIGXFSZ, m_previousHandler);
            m_limited = false;
        }
    }

private:
    TempDir m_dir;
    QString m_root;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_limit{};
    void (*m_previousHandler)(int) = SIG_DFL;
};
