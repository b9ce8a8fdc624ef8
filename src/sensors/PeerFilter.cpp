/*
 * Keeps a list of networks, the local ones first and those from the setting after them. A peer is
 * allowed when its address lies in any of them.
 */
#include "sensors/PeerFilter.h"

namespace sensors {

PeerFilter::PeerFilter() {
    for (const char* network : {"127.0.0.0/8", "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16",
                                "169.254.0.0/16", "::1/128", "fc00::/7", "fe80::/10"})
        m_networks.append(QHostAddress::parseSubnet(QString::fromLatin1(network)));
}

PeerFilter PeerFilter::withAllowedNetworks(const QString& setting) {
    PeerFilter filter;
    for (const QString& entry : setting.split(u',', Qt::SkipEmptyParts)) {
        const auto network = QHostAddress::parseSubnet(entry.trimmed());
        if (!network.first.isNull())
            filter.m_networks.append(network);
    }
    return filter;
}

PeerFilter PeerFilter::onlyNetworks(const QString& networks) {
    PeerFilter filter = withAllowedNetworks(networks);
    // The local networks lead the list, so removing as many entries as a default filter holds
    // leaves only the listed ones.
    filter.m_networks.remove(0, PeerFilter().m_networks.size());
    return filter;
}

bool PeerFilter::allows(const QHostAddress& peer) const {
    QHostAddress address = peer;
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    for (const auto& network : m_networks)
        if (address.isInSubnet(network))
            return true;
    return false;
}

} // namespace sensors
