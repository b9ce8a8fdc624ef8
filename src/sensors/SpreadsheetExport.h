#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The viewer's table as an Excel 2003 XML workbook.
namespace spreadsheet {
// "&", "<", ">", "'" and the double quote as XML entities.
QString escaped(const QString& text);
// The whole document in UTF-8; rows hold one text per header.
QByteArray workbook(const QStringList& headers, const QList<QStringList>& rows);
// Replaces the file in one step; false when it cannot be written.
bool writeWorkbook(const QString& path, const QStringList& headers, const QList<QStringList>& rows);
} // namespace spreadsheet
