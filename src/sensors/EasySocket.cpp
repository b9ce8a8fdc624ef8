/*
 * Serves sensor connections over TCP. EasySocket listens, filters peers and wraps each accepted
 * QTcpSocket in a ClientSocket, which stays in m_clients until it calls forget(). A ClientSocket
 * reads chunks, passes each one to the handler with the peer address appended, and writes the
 * reply back as UTF-16LE. A handler can stay on the stack while events keep arriving, so
 * m_handling counts the handlers running, and reading and deletion wait until it is back to 0. The
 * idle timer and the connection bound both close clients through dispose().
 */
#include "sensors/EasySocket.h"

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "sensors/Fields.h"
#include "sensors/SensorKeys.h"

#include <QStringDecoder>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>
#include <algorithm>

namespace sensors {

namespace {
// A peer reached over an IPv4-mapped IPv6 address converts to a plain IPv4 value and prints in
// dotted form; any other address prints as it is.
QString dottedIPv4(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

// Two bytes per UTF-16 unit, low byte first, so "OK" gives four bytes.
QByteArray utf16LittleEndian(const QString& text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

// Everything from the first NUL on is dropped, so "A#1\0xx" gives "A#1". Invalid UTF-8 yields a
// fixed German error text, which is then handled as the message.
QString decodeMessage(QByteArray chunk) {
    const qsizetype nul = chunk.indexOf('\0');
    if (nul >= 0)
        chunk.truncate(nul);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(chunk);
    if (decoder.hasError())
        return QStringLiteral("Fehler bei der Konvertierung von UTF-8");
    return text;
}
} // namespace

ClientSocket::ClientSocket(EasySocket& owner, QTcpSocket* socket, MessageHandler handler)
    : QObject(&owner), m_owner(&owner), m_socket(socket), m_handler(std::move(handler)),
      m_peer(dottedIPv4(socket->peerAddress())), m_lastHeard(Clock::current().now()) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &ClientSocket::readMessages);
    connect(m_socket, &QTcpSocket::disconnected, this, &ClientSocket::peerClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ClientSocket::socketError);
}

// Signals are cut before abort(), which can emit disconnected, so no slot runs on an object being
// destroyed.
ClientSocket::~ClientSocket() {
    m_socket->disconnect(this);
    m_socket->abort();
}

void ClientSocket::dispose() {
    // Only the first call closes the socket and leaves the list; later calls only decide again
    // about deletion.
    if (!m_disposed) {
        m_disposed = true;
        // The signals are cut first so that abort() cannot reenter peerClosed() or socketError().
        m_socket->disconnect(this);
        m_socket->abort();
        if (m_owner)
            m_owner->forget(this);
    }
    if (m_handling == 0) {
        deleteLater();
    } else {
        // A handler of ours is still on the stack: outlive the server if need be, go when it returns.
        setParent(nullptr);
    }
}

void ClientSocket::peerClosed() {
    m_peerClosed = true;
    // What the sensor sent before it closed is still handled; the rest happens when the
    // handler further up the stack returns.
    if (m_handling == 0)
        readMessages();
}

void ClientSocket::socketError() {
    const QAbstractSocket::SocketError error = m_socket->error();
    // A peer that closes or resets is an ordinary close, not a failure.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        peerClosed();
        return;
    }
    Prompter::current().message(QStringLiteral("OnReceive-Fehler: %1").arg(static_cast<int>(error)));
    dispose();
}

void ClientSocket::readMessages() {
    // A message handled further up the stack (a question is open) reads the rest when it returns.
    if (m_handling > 0)
        return;
    while (!m_disposed && !m_closing && m_socket->bytesAvailable() > 0) {
        // Each read takes at most kChunkSize bytes, and each chunk is one message, so a longer
        // burst is split into several messages.
        const QByteArray chunk = m_socket->read(kChunkSize);
        if (chunk.isEmpty())
            break;
        // Only received data refreshes lastHeard, which both the idle check and makeRoom()
        // compare.
        m_lastHeard = Clock::current().now();
        handleChunk(chunk);
    }
    // A client disposed while its own handler ran is deleted here, once no handler is left on the
    // stack.
    if (m_disposed) {
        if (m_handling == 0)
            deleteLater();
    } else if (m_peerClosed || m_closing) {
        // After "ende" or a peer close, the client is disposed only once the socket is fully
        // unconnected, so queued replies can still go out.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            dispose();
    }
}

void ClientSocket::handleChunk(QByteArray chunk) {
    const QString message = trimBlanks(decodeMessage(std::move(chunk)));
    QString reply = QStringLiteral("OK");
    // Without a handler every message is answered "OK". The handler sees the trimmed message, then
    // "#" and the peer, so the sender is always its last field.
    if (m_handler) {
        ++m_handling;
        reply = m_handler(message + u'#' + m_peer);
        --m_handling;
    }
    if (m_disposed)
        return; // closed while the message was handled; nobody is left to answer
    // An empty reply sends nothing, and a reply to a socket that is closing or closed is dropped.
    if (!reply.isEmpty() && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->write(utf16LittleEndian(reply));
        m_socket->flush();
    }
    // The last field is taken from the message as sent, before the peer was appended. Forgetting
    // the client at once frees its place, so closeClients() and makeRoom() never reach a client
    // that is already closing.
    if (field(message, -1) == kCloseField && !m_closing) {
        m_closing = true;
        if (m_owner)
            m_owner->forget(this);
        // Sends what is still queued, then closes; `disconnected` disposes of the rest.
        m_socket->disconnectFromHost();
    }
}

EasySocket::EasySocket(quint16 port, MessageHandler messages, ConnectionHandler connections, QObject* parent)
    : QObject(parent), m_port(port), m_messages(std::move(messages)), m_connections(std::move(connections)) {
    connect(&m_server, &QTcpServer::newConnection, this, &EasySocket::acceptConnections);
    connect(&m_server, &QTcpServer::acceptError, this,
            [] { Prompter::current().message(QStringLiteral("Client-Verbindung fehlgeschlagen.")); });
    connect(&m_idleCheck, &QTimer::timeout, this, &EasySocket::closeIdleClients);
    m_idleCheck.start(kIdleCheckMs);
}

// Server signals are cut first, so no connection is accepted while the clients close.
EasySocket::~EasySocket() {
    m_server.disconnect(this);
    closeClients();
    m_server.close();
}

void EasySocket::setPeerFilter(PeerFilter filter, std::function<void(const QString&)> refused) {
    m_filter = std::move(filter);
    m_refused = std::move(refused);
}

bool EasySocket::isListening() const { return m_server.isListening(); }

quint16 EasySocket::listeningPort() const { return m_server.serverPort(); }

bool EasySocket::ensureListening() {
    if (m_server.isListening())
        return true;
    // Clients left over from an earlier listen are closed before a new try.
    closeClients();
    m_server.close();
    // Room for every sensor of a bakery reconnecting at once after a power cut.
    m_server.setListenBacklogSize(256);
    m_listenFailure.clear();
    if (m_server.listen(QHostAddress::AnyIPv4, m_port))
        return true;
    // There are two separate choices. The first builds the stored reason: port 8080 in use gives
    // "Port 8080 ist schon belegt.". The second only picks the text of the message box.
    const QString port = QStringLiteral("Port ") + QString::number(m_port);
    switch (m_server.serverError()) {
    case QAbstractSocket::AddressInUseError:
        m_listenFailure = port + QStringLiteral(" ist schon belegt.");
        break;
    case QAbstractSocket::SocketAccessError:
        m_listenFailure =
            port + QStringLiteral(": keine Berechtigung (Ports unter 1024 nur mit Administratorrechten).");
        break;
    default:
        m_listenFailure = port + QStringLiteral(": ") + m_server.errorString();
        break;
    }
    switch (m_server.serverError()) {
    case QAbstractSocket::AddressInUseError:
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::SocketAddressNotAvailableError:
    case QAbstractSocket::UnsupportedSocketOperationError:
        Prompter::current().message(QStringLiteral("Create error"));
        break;
    default:
        Prompter::current().message(QStringLiteral("Server konnte nicht lauschen."));
        break;
    }
    return false;
}

void EasySocket::stopServer() {
    // Does nothing while the server is not listening, so clients are closed only together with a
    // listening server.
    if (!isListening())
        return;
    closeClients();
    m_server.close();
}

void EasySocket::closeClients() {
    // dispose() takes each client out of the list.
    while (!m_clients.empty())
        m_clients.front()->dispose();
}

void EasySocket::forget(ClientSocket* client) {
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

void EasySocket::closeIdleClients() {
    const QDateTime now = Clock::current().now();
    // The idle clients are collected first because dispose() erases from m_clients through
    // forget(), which would invalidate this loop.
    std::vector<ClientSocket*> idle;
    for (ClientSocket* client : m_clients)
        if (client->lastHeard().secsTo(now) > m_idleSeconds)
            idle.push_back(client);
    for (ClientSocket* client : idle)
        client->dispose();
}

void EasySocket::makeRoom() {
    // Runs before the new client joins the list. With a bound of 256 and 256 clients, one is
    // dropped to make a place for it. Each dispose() shrinks the list, which ends the loop.
    while (m_clients.size() >= m_maxConnections) {
        const auto quietest = std::min_element(
            m_clients.begin(), m_clients.end(),
            [](const ClientSocket* a, const ClientSocket* b) { return a->lastHeard() < b->lastHeard(); });
        (*quietest)->dispose();
    }
}

void EasySocket::acceptConnections() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Refused peers never become clients: the socket is aborted and deleted later, outside
        // this signal.
        if (!m_filter.allows(socket->peerAddress())) {
            if (m_refused)
                m_refused(dottedIPv4(socket->peerAddress()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* client = new ClientSocket(*this, socket, m_messages);
        // The connection handler is told the peer address, with " erneut" added when the new
        // connection replaces an older one.
        QString text = client->peerAddress();
        // One connection per sensor: a device that reconnects replaces its older connection.
        const auto older = std::find_if(m_clients.begin(), m_clients.end(),
                                        [&](const ClientSocket* c) { return c->peerAddress() == text; });
        // The older connection is disposed before makeRoom(), so its place counts as free.
        if (older != m_clients.end()) {
            text += QStringLiteral(" erneut");
            (*older)->dispose();
        }
        makeRoom();
        if (m_connections)
            m_connections(text);
        m_clients.push_back(client);
        // Data that came with the connection is read once the client is in the list.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(
                client, [client] { client->readMessages(); }, Qt::QueuedConnection);
    }
}

QString localIPv4Text() {
    QUdpSocket socket;
    // Connecting a datagram socket sends nothing; it only picks the outgoing interface.
    socket.connectToHost(QHostAddress(QStringLiteral("57.5.0.0")), 9);
    // With no route within a second, the result is "Fehler".
    if (!socket.waitForConnected(1000))
        return QStringLiteral("Fehler");
    const QHostAddress local = socket.localAddress();
    socket.close();
    if (local.protocol() != QAbstractSocket::IPv4Protocol || local.isNull())
        return QStringLiteral("Fehler");
    return local.toString();
}

} // namespace sensors
