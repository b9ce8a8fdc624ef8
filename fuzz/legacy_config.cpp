// "config.ini": whatever it holds, the workspace taken from it is empty or a folder name, and a
// refused one leaves exactly one message line.
#include "FuzzSupport.h"
#include "platform/Paths.h"
#include "users/Preferences.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = freshFolder();
    writeFile(folder + users::kLegacyConfigFileName, bytesOf(data, size));
    users::Preferences prefs;
    require(users::readLegacyConfig(folder, prefs), "an existing file was not read");
    require(prefs.workspace.isEmpty() || paths::isSafeName(prefs.workspace), "an unsafe workspace name");
    require(prefs.messageLines.size() <= 1, "more than one line for one name");
    for (const QString& line : prefs.messageLines)
        require(!line.contains(u'\n') && !line.contains(u'\r'), "a message line that breaks");
    return 0;
}
