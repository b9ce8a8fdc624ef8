#pragma once
#include <QString>

namespace sharing {

// Umlauts and "ß" spelt out, every "." and blank turned into "_": the form of recipe and
// uploader names on the servers.
QString safeName(const QString& text);

// Whether a safe name can stand as one folder or file name on the servers.
bool isOneSegment(const QString& name);
// The same for an uploader name, which also stands before the "#" of a list entry.
bool isUploaderSegment(const QString& name);

inline const QString kNotOneSegment = QStringLiteral(
    "Der Name \"%1\" geht nicht als Name im Internet.\r\nBitte ohne / \\ # und ohne Steuerzeichen.");

} // namespace sharing
