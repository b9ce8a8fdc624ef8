#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The update host as configured in "Verbindungen.ini": never logged or shown.
namespace update {

struct UpdateHost {
    // "http://host:port" without a final "/".
    QString address;
    // The Ed25519 public key that signs the host's programs; empty when missing or malformed.
    QByteArray publicKey;

    bool hasKey() const { return !publicKey.isEmpty(); }
    // The full address of a path on the host ("/version.txt").
    QString url(const QString& path) const { return address + path; }
};

// The host, or nothing when no address is configured. Reading never creates the file.
std::optional<UpdateHost> readUpdateHost(const QString& programFolder);

} // namespace update
