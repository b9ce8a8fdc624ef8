#include "update/UpdateHost.h"

#include "platform/Paths.h"
#include "settings/SSaveIni.h"
#include "sharing/Connections.h"

#include <sodium.h>

namespace update {

std::optional<UpdateHost> readUpdateHost(const QString& programFolder) {
    using namespace sharing::connections;
    SSaveIni store(paths::join(programFolder, kFileName));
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
    const auto decoded =
        QByteArray::fromBase64Encoding(key.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == crypto_sign_PUBLICKEYBYTES)
        host.publicKey = decoded.decoded;
    return host;
}

} // namespace update
