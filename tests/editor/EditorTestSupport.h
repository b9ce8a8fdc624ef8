#pragma once
#include "support/TempDir.h"

#include <QByteArray>
#include <QStringList>

namespace editortest {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The bytes of a recipe file spelled out by hand (Windows-1252, CR LF), to compare files with.
struct Mlr {
    QString user = s("Anna");
    QString stamp = s("2024.01.02 03:04:05");
    QString base;
    QStringList weighing;
    QStringList ingredients;
    QString tolerance = s("1");
    QStringList notes;

    QByteArray bytes() const {
        QString text =
            s("MLR\r\nAngelegt#") + user + u'#' + stamp + s("\r\n") + base + s("\r\n#Einwage#\r\n");
        for (const QString& line : weighing)
            text += line + s("\r\n");
        text += s("#Rezept#\r\n");
        for (const QString& line : ingredients)
            text += line + s("\r\n");
        text += s("#Toleranz#") + tolerance + s("\r\n#Notiz#\r\n");
        for (const QString& line : notes)
            text += line + s("\r\n");
        text += s("#Notiz ende#\r\n");
        return text.toLatin1(); // the test texts hold only Latin-1 letters, the same bytes in Windows-1252
    }
};

// A workspace "Backstube" below a temporary program folder.
struct Workspace {
    TempDir dir;
    QString program() const { return dir.path(); }
    static QString relative(const QString& file) { return s("KW-Rezepte/Backstube/") + file; }
    QString path(const QString& file) const { return dir.file(relative(file)); }
    void put(const QString& file, const QByteArray& bytes) const { dir.write(relative(file), bytes); }
    QByteArray read(const QString& file) const { return dir.read(relative(file)); }
    bool exists(const QString& file) const { return dir.exists(relative(file)); }
};
} // namespace editortest
