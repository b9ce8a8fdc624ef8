/*
 * Builds the path of the connections file inside a given program folder.
 */
#include "settings/Connections.h"

#include "platform/Paths.h"

namespace connections {

QString pathIn(const QString& programFolder) { return paths::join(programFolder, kFileName); }

} // namespace connections
