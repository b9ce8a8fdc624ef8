/*
 * Moves folders with rename where possible. Otherwise it falls back to an entry-by-entry move that
 * merges into an existing folder and copies files across file systems. moveFolder and moveContents
 * call each other for subfolders, and renameFolder adds the rule that the target must not exist. A
 * result is false when any entry stayed behind, but the loop still goes on with the rest.
 */
#include "platform/FolderMove.h"

#include "platform/FileCopy.h"
#include "platform/Folders.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace foldermove {
namespace {
bool renamed(const QString& from, const QString& to) {
    return std::rename(nativepaths::toBytes(from).constData(), nativepaths::toBytes(to).constData()) == 0;
}

bool removeFolder(const QString& path) { return ::rmdir(nativepaths::toBytes(path).constData()) == 0; }

// Entry by entry, for a merge or a move across file systems.
bool moveContents(const QString& from, const QString& to) {
    using nativepaths::Kind;
    if (nativepaths::kindOf(to) != Kind::Folder && !nativepaths::makeFolder(to))
        return false;
    bool whole = true;
    QStringList names;
    // All names are gathered before anything moves, so the listing is not read while entries leave
    // the folder.
    folders::forEachEntry(
        from, [&](const folders::Entry& entry) { names << nativepaths::fromBytes(entry.name); });
    for (const QString& name : names) {
        const QString source = paths::join(from, name);
        const QString target = paths::join(to, name);
        const Kind kind = nativepaths::kindOf(source);
        const Kind there = nativepaths::kindOf(target);
        if (kind == Kind::Folder) {
            // The call comes before `&& whole`, so a subfolder is still moved after an earlier
            // entry failed.
            whole = moveFolder(source, target) && whole;
        } else if (there == Kind::Folder) {
            whole = false; // a file never replaces a folder
        } else if (renamed(source, target)) {
            continue;
        } else if (kind == Kind::File && errno == EXDEV && filecopy::copyReplacing(source, target)) {
            whole = nativepaths::removeFile(source) && whole;
        } else {
            whole = false;
        }
    }
    return whole;
}
} // namespace

bool moveFolder(const QString& from, const QString& to) {
    if (nativepaths::kindOf(from) != nativepaths::Kind::Folder)
        return false;
    if (nativepaths::kindOf(to) == nativepaths::Kind::Missing && renamed(from, to))
        return true;
    // rmdir succeeds only on an empty folder, so anything left behind keeps the source and makes
    // the result false.
    return moveContents(from, to) && removeFolder(from);
}

bool renameFolder(const QString& from, const QString& to) {
    if (nativepaths::kindOf(to) != nativepaths::Kind::Missing ||
        nativepaths::kindOf(from) != nativepaths::Kind::Folder)
        return false;
    // Across file systems rename fails with EXDEV. The target is still missing, so moveFolder
    // tries rename once more and then moves the contents.
    return renamed(from, to) || (errno == EXDEV && moveFolder(from, to));
}
} // namespace foldermove
