#pragma once
#include <QString>

// Version texts "Version: major.minor.build.revision" as the program shows them and the update
// host serves them in "/version.txt".
namespace update {

// This program's own version text, from the build, ending in a line feed.
QString runningVersionText();

// major × 1,000,000 + minor × 10,000 + build × 100 + revision; each part read as a whole number
// from its start, so line ends and further lines do not disturb it.
qint64 versionNumber(const QString& text);

// True when `offered` is a version text (it starts with "Version: ") with a greater number.
bool isNewer(const QString& offered, const QString& running);

} // namespace update
