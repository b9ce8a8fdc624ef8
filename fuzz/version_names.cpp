// The names in a versions folder: a version's name has one spelling, names order by time and
// number, and pruning leaves the newest of each kind and every file that is no version.
#include "FuzzSupport.h"
#include "platform/NativePaths.h"
#include "versions/VersionStore.h"

#include <QDir>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace fuzzsupport;

namespace {
// Files by the raw bytes of their names, which need not be UTF-8.
bool createRaw(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
bool existsRaw(const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; }

QByteArray spelled(const versions::VersionName& name) {
    return name.time + (name.number == 1 ? QByteArray() : '-' + QByteArray::number(name.number)) +
           name.extension;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> names = bytesOf(data, size).split('\n');
    for (const QByteArray& name : names) {
        require(!versions::comesBefore(name, name), "a name before itself");
        if (const auto version = versions::parseVersionName(name))
            require(spelled(*version) == name, "a version with two spellings");
    }
    for (const QByteArray& a : names)
        for (const QByteArray& b : names)
            require(!(versions::comesBefore(a, b) && versions::comesBefore(b, a)), "an order both ways");

    // The same names as files of one recipe's versions folder, emptied by the bytes of its names
    // (which the Qt listing of freshFolder cannot remove when they are not UTF-8).
    const QString workspace = freshFolder();
    const std::filesystem::path rawWorkspace(nativepaths::toBytes(workspace).toStdString());
    const QString recipe = workspace + QStringLiteral("Brot.mlr");
    const QString folder = versions::folderOf(recipe);
    QDir().mkpath(folder);
    const QByteArray rawFolder = nativepaths::toBytes(folder);
    QList<QByteArray> files;
    for (const QByteArray& name : names)
        if (!name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0') &&
            name.size() < 200 && !files.contains(name) && createRaw(rawFolder + name))
            files.append(name);
    const std::vector<versions::Version> listed = versions::listVersions(recipe);
    for (std::size_t i = 1; i < listed.size(); ++i)
        require(versions::comesBefore(nativepaths::toBytes(listed[i].path.mid(folder.size())),
                                      nativepaths::toBytes(listed[i - 1].path.mid(folder.size()))),
                "the list is not newest first");
    versions::prune(folder, 2);
    // Per kind the two newest versions stay, and every other file.
    std::sort(files.begin(), files.end(),
              [](const QByteArray& a, const QByteArray& b) { return versions::comesBefore(a, b); });
    QHash<QByteArray, int> newer; // per extension, versions seen from the newest down
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
        const auto version = versions::parseVersionName(*it);
        const bool stays = !version || newer[version->extension]++ < 2;
        require(existsRaw(rawFolder + *it) == stays, "pruning took the wrong file");
    }
    std::filesystem::remove_all(rawWorkspace / "Versionen");
    return 0;
}
