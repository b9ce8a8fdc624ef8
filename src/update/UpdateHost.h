#pragma once
#include "update/Signature.h"

#include <QString>
#include <optional>

// The update host as configured in "Verbindungen.ini": never logged or shown.
namespace update {

// The largest update download when "Verbindungen.ini" names none.
inline constexpr qint64 kDefaultMaxBytes = qint64(512) * 1024 * 1024;

struct UpdateHost {
    // "http://host:port" without a final "/".
    QString address;
    // The minisign key that signs the host's programs; nothing when missing or malformed.
    std::optional<PublicKey> publicKey;
    // A file of the update larger than this is not downloaded.
    qint64 maxBytes = kDefaultMaxBytes;

    bool hasKey() const { return publicKey.has_value(); }
    // The full address of a path on the host ("/version.txt").
    QString url(const QString& path) const { return address + path; }
};

// The host, or nothing when no address is configured. Reading never creates the file.
std::optional<UpdateHost> readUpdateHost(const QString& programFolder);

} // namespace update
