#pragma once
#include <QString>
#include <QStringList>

namespace users {

inline const QString kStickMarkerFileName = QStringLiteral("USB.ini");

// "USB.ini" in the root of the volume that holds the chosen folder; empty when that root is the
// system's own root "/", which is never marked.
QString stickMarkerPath(const QString& chosenFolder, const QStringList& mountRoots);
// Creates the empty marker for the chosen folder on the mounted volumes, replacing an old one;
// false when refused or not writable.
bool markStick(const QString& chosenFolder);

} // namespace users
