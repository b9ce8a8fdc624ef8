#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>

// The one internet client of the program (HTTP GET, FTP put, get and delete, SMTP). Every call blocks
// its thread until the transfer ends; run it on a worker where the window must stay responsive.
namespace internet {

// An FTP server as configured: "host:port" (port 21 when none is given), user and password.
struct FtpServer {
    QString address;
    QString user;
    QString password;
    bool isSet() const { return !address.trimmed().isEmpty(); }
};

// A mail server as configured: "smtp://host:port" (STARTTLS when offered) or "smtps://host:port",
// user and password; without a user no login is tried.
struct SmtpServer {
    QString address;
    QString user;
    QString password;
    bool isSet() const { return !address.trimmed().isEmpty(); }
};

// What a caller may do during a transfer. Both are used from the transfer's thread.
struct Control {
    // Checked many times a second; true aborts the transfer.
    const std::atomic<bool>* cancel = nullptr;
    // Bytes moved so far and expected in all (0 while unknown), in the transfer's direction.
    std::function<void(qint64 done, qint64 total)> progress;
    // Ends the whole transfer after this long (then NoConnection); zero keeps only the connect
    // and stall bounds. For requests that must not hold up the start.
    std::chrono::milliseconds timeLimit{0};
    // A body larger than this stops the transfer (then TooLarge) and replaces nothing; zero
    // sets no bound. A download that cannot be trusted must not fill memory or disk.
    qint64 maxBytes = 0;
    // Every received piece of the body, in order, before it is stored: lets a caller hash a
    // download as it arrives instead of reading it again.
    std::function<void(const char* data, qint64 size)> received;
};

enum class Outcome {
    Ok,
    NoConnection, // host unknown or unreachable, login refused, timed out
    NotFound,     // the server reports that the remote file does not exist
    Cancelled,
    TooLarge, // the body passed `Control::maxBytes`
    Refused,  // the mail server refused the recipient for good (a 5xx reply to RCPT)
    Failed,   // anything else: local file, refused command, broken transfer
};

struct Result {
    Outcome outcome = Outcome::Failed;
    // HTTP status, or the last FTP reply code.
    long status = 0;
    // A short English text for the failure; empty on success. Never holds credentials.
    QString error;
    // SMTP: the server's last reply line ("550 5.1.1 User unknown"), for the log.
    QString reply;
    bool ok() const { return outcome == Outcome::Ok; }
};

struct HttpReply : Result {
    QByteArray body;
    // A reply arrived with a 2xx status.
    bool success() const { return ok() && status >= 200 && status < 300; }
};

class Client {
public:
    // The agent name is sent with HTTP requests.
    explicit Client(QString agent);

    // Any status counts as Ok; the caller reads `status`. Redirects are followed.
    HttpReply httpGet(const QString& url, const Control& control = {}) const;
    // The body into a local file, replaced only when the whole body arrived with a 2xx status.
    Result httpGetToFile(const QString& url, const QString& localPath, const Control& control = {}) const;

    // Remote paths are absolute ("/a/b.txt"). Transfers are binary and passive; TLS is used
    // whenever the server offers it.
    // Sends a local file; missing remote folders are created.
    Result ftpPut(const FtpServer& server, const QString& remotePath, const QString& localPath,
                  const Control& control = {}) const;
    // Receives into a local file, replaced only when the whole file arrived; with `deleteAfter`
    // the remote file is deleted once the local copy is safe.
    Result ftpGet(const FtpServer& server, const QString& remotePath, const QString& localPath,
                  bool deleteAfter, const Control& control = {}) const;
    Result ftpDelete(const FtpServer& server, const QString& remotePath, const Control& control = {}) const;

    // Sends one complete message (headers and body, CRLF line ends) to every recipient.
    Result smtpSend(const SmtpServer& server, const QString& from, const QStringList& to,
                    const QByteArray& message, const Control& control = {}) const;

private:
    QString m_agent;
};

} // namespace internet
