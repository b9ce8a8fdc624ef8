#pragma once
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

namespace sensors {
// Which peers may talk to the sensor server: the local networks (loopback, private, link-local,
// unique-local) and any networks named in the setting "Erlaubte Netze" (CIDR, comma-separated).
class PeerFilter {
public:
    PeerFilter();
    // Entries that are not networks are ignored.
    static PeerFilter withAllowedNetworks(const QString& setting);
    // Exactly the listed networks, without the local ones.
    static PeerFilter onlyNetworks(const QString& networks);

    bool allows(const QHostAddress& peer) const;

private:
    QList<QPair<QHostAddress, int>> m_networks;
};
} // namespace sensors
