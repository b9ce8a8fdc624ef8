// "KWMLPW.dll" as read and rewritten: a rewrite must read back as the same users followed by the
// same unread bytes, so no user is lost or changed.
#include "FuzzSupport.h"
#include "users/PasswordFile.h"

using namespace fuzzsupport;

namespace {
bool sameUsers(const std::vector<pwliste>& a, const std::vector<pwliste>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].passwordKey != b[i].passwordKey || a[i].userName != b[i].userName)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = freshFolder();
    ScriptedAnswers prompter;
    prompter.install(&prompter);
    writeFile(folder + users::kPasswordFileName, bytesOf(data, size));
    users::UserList list = users::readUserList(folder);
    // Hashing a legacy key costs 19 MiB and tens of milliseconds: only the cheap inputs are rewritten.
    if (!users::holdsLegacyKeys(list)) {
        const std::vector<pwliste> before = list.users;
        const QByteArray unread = list.unread;
        require(users::writePasswordFile(folder + users::kPasswordFileName, list), "rewrite failed");
        const users::UserList again = users::readUserList(folder);
        require(sameUsers(again.users, before), "users changed by a rewrite");
        require(again.unread == unread, "unread lines changed by a rewrite");
    }
    prompter.install(nullptr);
    return 0;
}
