/*
 * Wraps a QTemporaryDir, which is removed together with the object. Every path is the folder plus
 * a trailing slash plus a relative part. write creates the parent folders first; write and read
 * give nothing back when a file cannot be opened.
 */
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

// A temporary folder with small helpers to lay out fixtures.
class TempDir {
public:
    QString path() const { return m_dir.path() + u'/'; }
    QString file(const QString& relative) const { return path() + relative; }

    QString write(const QString& relative, const QByteArray& bytes) const {
        const QString full = file(relative);
        // path() ends in '/', so a slash is always found, even for a bare name.
        QDir().mkpath(full.left(full.lastIndexOf(u'/')));
        QFile f(full);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return full;
    }
    QByteArray read(const QString& relative) const {
        QFile f(file(relative));
        // A missing file and an empty file both read as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& relative) const { return QFile::exists(file(relative)); }

private:
    QTemporaryDir m_dir;
};
