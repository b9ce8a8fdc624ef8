#pragma once
#include <QString>

namespace filecopy {
// Copies `from` over `to` through a temporary file in the target folder, so that `to` is
// never left half-written. The copy keeps the source's permissions and modification time,
// so that a later comparison of the two sides finds them in step. Links are never followed:
// a link as the source, or anything but a plain file at the target, fails. Paths are texts of
// nativepaths, so names that are not UTF-8 keep their bytes. False when it failed; `to` is then
// unchanged.
bool copyReplacing(const QString& from, const QString& to);
} // namespace filecopy
