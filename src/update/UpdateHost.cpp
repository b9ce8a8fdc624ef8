#include "update/UpdateHost.h"

#include "platform/Paths.h"
#include "settings/Connections.h"
#include "settings/SSaveIni.h"

namespace update {

namespace {
// Beyond any program; keeps the byte count far from overflowing.
constexpr qint64 kLargestSize = 1000000;
} // namespace

std::optional<UpdateHost> readUpdateHost(const QString& programFolder) {
    using namespace connections;
    SSaveIni store(pathIn(programFolder));
    if (!store.load())
        return std::nullopt;
    UpdateHost host;
    store.getValue(kUpdateHost.section, kUpdateHost.key, host.address);
    host.address = host.address.trimmed();
    while (host.address.endsWith(u'/'))
        host.address.chop(1);
    if (host.address.isEmpty())
        return std::nullopt;
    if (!host.address.contains(QStringLiteral("://")))
        host.address.prepend(QStringLiteral("http://"));
    QString key;
    store.getValue(kUpdateKey.section, kUpdateKey.key, key);
    host.publicKey = parsePublicKey(key.trimmed());
    // An empty or unreadable size keeps the default; a size is never unbounded.
    QString megabytes;
    store.getValue(kUpdateMaxSize.section, kUpdateMaxSize.key, megabytes);
    bool number = false;
    const qint64 size = megabytes.trimmed().toLongLong(&number);
    host.maxBytes = (number && size > 0 && size <= kLargestSize ? size : kUpdateMaxSizeDefault) * 1024 * 1024;
    return host;
}

} // namespace update
