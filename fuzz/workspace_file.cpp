// "gruppe.ini" as read and rewritten: every usable name is a folder name, and a rewrite reads back
// as the same workspaces, the same refused ones and the same unread bytes.
#include "FuzzSupport.h"
#include "platform/Paths.h"
#include "users/Workspaces.h"

using namespace fuzzsupport;

namespace {
bool same(const std::vector<gruppe>& a, const std::vector<gruppe>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].workspaceName != b[i].workspaceName || a[i].backupFolder != b[i].backupFolder)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = freshFolder();
    writeFile(folder + users::kWorkspaceFileName, bytesOf(data, size));
    const users::WorkspaceList list = users::readWorkspaceList(folder);
    for (const gruppe& entry : list.entries)
        require(paths::isSafeName(entry.workspaceName), "an unsafe workspace name was let through");
    require(users::refusedWorkspaceLines(list).size() == static_cast<qsizetype>(list.refused.size()),
            "a refused name without its line");
    for (const QString& line : users::refusedWorkspaceLines(list))
        require(!line.contains(u'\n') && !line.contains(u'\r'), "a message line that breaks");
    require(users::writeWorkspaceFile(folder, list), "rewrite failed");
    const users::WorkspaceList again = users::readWorkspaceList(folder);
    require(same(again.entries, list.entries), "workspaces changed by a rewrite");
    require(same(again.refused, list.refused), "refused workspaces changed by a rewrite");
    require(again.unread == list.unread, "unread lines changed by a rewrite");
    return 0;
}
