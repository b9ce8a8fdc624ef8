#pragma once
#include "sensors/PeerFilter.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <vector>

class QTcpSocket;

namespace sensors {

using MessageHandler = std::function<QString(const QString& message)>;
using ConnectionHandler = std::function<void(const QString& text)>;

class EasySocket;

// One accepted sensor connection. Every chunk of at most 1023 bytes that arrives is one message;
// each gets exactly one reply (UTF-16LE, nothing for an empty reply). A last field "ende" closes.
class ClientSocket : public QObject {
    Q_OBJECT
public:
    static constexpr int kChunkSize = 1023;

    ClientSocket(EasySocket& owner, QTcpSocket* socket, MessageHandler handler);
    ~ClientSocket() override;

    const QString& peerAddress() const { return m_peer; }
    // When the sensor last sent something (or connected).
    const QDateTime& lastHeard() const { return m_lastHeard; }
    // Closes the connection and leaves the server's list. When a message of this connection is
    // still being handled (a question is open), the object goes once that handler returns.
    void dispose();

private:
    friend class EasySocket;
    void readMessages();
    void handleChunk(QByteArray chunk);
    void peerClosed();
    void socketError();

    QPointer<EasySocket> m_owner;
    QTcpSocket* m_socket;
    MessageHandler m_handler;
    QString m_peer;
    QDateTime m_lastHeard;
    int m_handling = 0; // messages of this connection being handled further up the stack
    bool m_peerClosed = false;
    bool m_closing = false; // "ende" was answered
    bool m_disposed = false;
};

// The sensor server: listens on every local IPv4 address and hands each message, with the
// sender's address appended, to the message handler. Runs on the thread that owns it.
// Connections are bounded: when the bound is reached, the one silent longest makes room, and one
// silent for longer than the idle time is closed (real sensors report far more often).
class EasySocket : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxConnections = 256;
    static constexpr qint64 kIdleSeconds = 2 * 3600;
    static constexpr int kIdleCheckMs = 60 * 1000;

    EasySocket(quint16 port, MessageHandler messages, ConnectionHandler connections,
               QObject* parent = nullptr);
    ~EasySocket() override;

    // Refused peers are closed at once and named to this handler.
    void setPeerFilter(PeerFilter filter, std::function<void(const QString& peer)> refused);
    void setMaxConnections(std::size_t count) { m_maxConnections = std::max<std::size_t>(1, count); }
    void setIdleSeconds(qint64 seconds) { m_idleSeconds = seconds; }
    // How often silent connections are looked for; tests make it short.
    void setIdleCheckPeriod(int milliseconds) { m_idleCheck.start(milliseconds); }

    // Listens unless it already does; reports a failure in a message box and gives false.
    bool ensureListening();
    bool isListening() const;
    void stopServer();

    // The port actually listened on (the system's choice when configured as 0).
    quint16 listeningPort() const;
    // Why the last try to listen failed, in German ("Port 80 ist schon belegt."); empty after success.
    const QString& listenFailure() const { return m_listenFailure; }
    const std::vector<ClientSocket*>& clients() const { return m_clients; }

private:
    friend class ClientSocket;
    void acceptConnections();
    void closeClients();
    void forget(ClientSocket* client);
    void closeIdleClients();
    void makeRoom();

    quint16 m_port;
    MessageHandler m_messages;
    ConnectionHandler m_connections;
    PeerFilter m_filter;
    std::function<void(const QString&)> m_refused;
    QTcpServer m_server;
    std::vector<ClientSocket*> m_clients;
    std::size_t m_maxConnections = kMaxConnections;
    qint64 m_idleSeconds = kIdleSeconds;
    QTimer m_idleCheck;
    QString m_listenFailure;
};

// The address of the local interface that carries traffic to the outside, or "Fehler".
QString localIPv4Text();

} // namespace sensors
