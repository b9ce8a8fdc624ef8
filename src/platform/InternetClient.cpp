/*
 * Runs HTTP downloads, FTP upload, download and delete, and SMTP sending through libcurl's easy
 * interface, with a fresh Handle for each transfer. The FTP and SMTP methods check their addresses
 * first and return a Failed result before any transfer when they do not pass. Each method then
 * sets the shared options through setCommon, chooses its data callbacks, performs the transfer and
 * turns the curl code into an Outcome with finish. The Handle carries what the callbacks share:
 * the caller's Control, the byte count against its bound, the write target and, for SMTP, the
 * first refusal. Downloads to a file go through atomicfile::Writer and are committed only after a
 * transfer that succeeded.
 */
#include "platform/InternetClient.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <optional>

namespace internet {

namespace {

// Short enough that a missing server is noticed at once, long enough for a slow line.
constexpr long kConnectSeconds = 10;
// A transfer that moves less than one byte per second for this long has hung.
constexpr long kStallSeconds = 30;

struct Handle {
    Handle() {
        // call_once runs curl_global_init exactly once, even when two threads make their first
        // Handle at the same moment, and always before the first curl_easy_init.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        curl = curl_easy_init();
    }
    ~Handle() {
        if (curl)
            curl_easy_cleanup(curl);
        if (quote)
            curl_slist_free_all(quote);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    CURL* curl = nullptr;
    // One list owned by the handle: the QUOTE command for an FTP delete or the recipient list for
    // SMTP. The destructor frees it.
    curl_slist* quote = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    const Control* control = nullptr;
    // Body bytes so far, against `Control::maxBytes`.
    qint64 received = 0;
    bool tooLarge = false;
    // Points to a QByteArray for toBytes or to an atomicfile::Writer for toFile; the write
    // callback that is set must match what it points to.
    void* target = nullptr;
    // SMTP: the server's first refusal and the command it answered (its verb only: an AUTH line
    // carries the credentials); what follows it (QUIT) says nothing.
    QByteArray refusal;
    QByteArray refusedVerb;
    QByteArray lastVerb;
};

// libcurl's debug callback, where incoming header data are server replies and outgoing ones are
// commands. Only the first 4xx or 5xx reply is kept, cut to 200 bytes, together with the verb of
// the command sent just before it. After "RCPT TO:<a@b>" and the answer "550 no such user",
// refusal is "550 no such user" and refusedVerb is "RCPT". The callback must return 0.
int keepSmtpDialogue(CURL*, curl_infotype type, char* data, size_t size, void* handle) {
    Handle& h = *static_cast<Handle*>(handle);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (type == CURLINFO_HEADER_IN && h.refusal.isEmpty() && (line.startsWith('4') || line.startsWith('5'))) {
        h.refusal = line.left(200);
        h.refusedVerb = h.lastVerb;
    } else if (type == CURLINFO_HEADER_OUT) {
        h.lastVerb = line.left(4).toUpper();
    }
    return 0;
}

// A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which outcomeOf maps to
// Cancelled. Upload counts are reported whenever any upload is under way, so a put or a send shows
// bytes sent; otherwise download counts are shown.
int onProgress(void* data, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    const Control& control = *static_cast<Handle*>(data)->control;
    if (control.cancel && control.cancel->load())
        return 1;
    if (control.progress) {
        if (upTotal > 0 || upNow > 0)
            control.progress(upNow, upTotal);
        else
            control.progress(downNow, downTotal);
    }
    return 0;
}

// Counts the piece against the bound and hands it on; false stops the transfer.
bool accept(Handle& h, const char* data, qint64 size) {
    // The piece is added before the check, so the bound counts it, and a bound of 0 or less means
    // none. With maxBytes 1000 and two pieces of 600, the second makes 1200, sets tooLarge, and
    // never reaches control.received.
    h.received += size;
    if (h.control->maxBytes > 0 && h.received > h.control->maxBytes) {
        h.tooLarge = true;
        // The write callbacks then return 0, which libcurl treats as a write error; finish reports
        // TooLarge from the flag instead of from that code.
        return false;
    }
    if (h.control->received)
        h.control->received(data, size);
    return true;
}

size_t toBytes(char* data, size_t size, size_t count, void* handle) {
    Handle& h = *static_cast<Handle*>(handle);
    if (!accept(h, data, qint64(size * count)))
        return 0;
    static_cast<QByteArray*>(h.target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t toFile(char* data, size_t size, size_t count, void* handle) {
    Handle& h = *static_cast<Handle*>(handle);
    if (!accept(h, data, qint64(size * count)))
        return 0;
    // A failed write to the file also returns 0, which aborts the transfer as a write error and
    // ends as Failed.
    return static_cast<atomicfile::Writer*>(h.target)->write(data, qint64(size * count)) ? size * count : 0;
}

size_t fromFile(char* data, size_t size, size_t count, void* source) {
    const qint64 read = static_cast<QFile*>(source)->read(data, qint64(size * count));
    // A read error aborts the upload; a 0 at the end of the file tells libcurl the upload is
    // complete.
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

void setCommon(Handle& h, const Control& control, const QString& agent) {
    h.control = &control;
    // NOSIGNAL keeps libcurl from raising signals during the transfer.
    curl_easy_setopt(h.curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h.curl, CURLOPT_ERRORBUFFER, h.error);
    curl_easy_setopt(h.curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // Below one byte per second for kStallSeconds, libcurl aborts with CURLE_OPERATION_TIMEDOUT,
    // which outcomeOf counts as NoConnection.
    curl_easy_setopt(h.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h.curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    if (control.timeLimit.count() > 0)
        curl_easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, long(control.timeLimit.count()));
    // An announced size over the bound ends the transfer before its first byte.
    if (control.maxBytes > 0)
        curl_easy_setopt(h.curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(control.maxBytes));
    // Progress callbacks are off unless NOPROGRESS is 0, and without them the cancel flag is never
    // checked.
    curl_easy_setopt(h.curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h.curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h.curl, CURLOPT_XFERINFODATA, &h);
    const QByteArray agentBytes = agent.toUtf8();
    curl_easy_setopt(h.curl, CURLOPT_USERAGENT, agentBytes.constData()); // copied by libcurl
}

// Codes for a server that cannot be reached, refuses the login or fails the TLS handshake or its
// verification all count as NoConnection; any code not listed is Failed.
Outcome outcomeOf(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return Outcome::Ok;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return Outcome::NoConnection;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return Outcome::NotFound;
    case CURLE_ABORTED_BY_CALLBACK:
        return Outcome::Cancelled;
    case CURLE_FILESIZE_EXCEEDED:
        return Outcome::TooLarge;
    default:
        return Outcome::Failed;
    }
}

template <typename R> R finish(Handle& h, CURLcode code, R result) {
    // tooLarge takes priority because a bound hit in accept reaches curl only as a write error.
    result.outcome = h.tooLarge ? Outcome::TooLarge : outcomeOf(code);
    // The status is read even after a failure, so an FTP or SMTP reply code or an HTTP status is
    // kept with the error.
    curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK)
        result.error = QString::fromUtf8(h.error[0] ? h.error : curl_easy_strerror(code));
    return result;
}

// For failures before any transfer: status and reply keep their defaults.
template <typename R> R failure(const QString& error) {
    R result;
    result.outcome = Outcome::Failed;
    result.error = error;
    return result;
}

// "ftp://host:port/%2Fa/b": the leading %2F makes the path absolute; credentials go separately.
std::optional<QByteArray> ftpUrl(const FtpServer& server, const QString& remotePath) {
    const QString address = server.address.trimmed();
    const qsizetype colon = address.lastIndexOf(u':');
    const QString host = colon < 0 ? address : address.left(colon);
    int port = 21;
    if (colon >= 0) {
        bool number = false;
        port = address.mid(colon + 1).toInt(&number);
        if (!number || port < 1 || port > 65535)
            return std::nullopt;
    }
    if (host.isEmpty() || host.contains(u'/') || host.contains(u'@'))
        return std::nullopt;
    QByteArray url = "ftp://" + QUrl::toAce(host) + ':' + QByteArray::number(port) + "/%2F";
    QStringList segments = remotePath.split(u'/', Qt::SkipEmptyParts);
    QByteArrayList encoded;
    for (const QString& segment : segments)
        encoded.append(QUrl::toPercentEncoding(segment));
    return url + encoded.join('/');
}

void setFtp(Handle& h, const FtpServer& server, const QByteArray& url, const Control& control,
            const QString& agent) {
    setCommon(h, control, agent);
    curl_easy_setopt(h.curl, CURLOPT_URL, url.constData());
    // Only ftp is allowed, so the URL cannot switch to another scheme.
    curl_easy_setopt(h.curl, CURLOPT_PROTOCOLS_STR, "ftp");
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    curl_easy_setopt(h.curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h.curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h.curl, CURLOPT_FTP_USE_EPSV, 1L); // passive
    curl_easy_setopt(h.curl, CURLOPT_TRANSFERTEXT, 0L); // binary (type I)
    // TLS is used when the server offers it, and the transfer goes on in plain text otherwise.
    curl_easy_setopt(h.curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h.curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallSeconds);
}

void setHttp(Handle& h, const QString& url, const Control& control, const QString& agent) {
    setCommon(h, control, agent);
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(h.curl, CURLOPT_URL, address.constData()); // copied by libcurl
    curl_easy_setopt(h.curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects may lead only to http and https, and at most five times.
    curl_easy_setopt(h.curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h.curl, CURLOPT_MAXREDIRS, 5L);
}

const QString kBadAddress = QStringLiteral("server address is not host:port");

// "smtp://host[:port]" or "smtps://host[:port]", nothing else: no user part, no path, no other
// scheme. Without a port the scheme's own (25 or 465).
std::optional<QByteArray> smtpUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"smtp" && scheme != u"smtps") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != u"/") || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    const int port = url.port(scheme == u"smtps" ? 465 : 25);
    QByteArray host = QUrl::toAce(url.host());
    if (host.isEmpty())
        host = url.host().toUtf8(); // an IP address
    // A host holding ":" is an IPv6 address and gets its brackets back for the URL.
    if (host.contains(':'))
        host = '[' + host + ']';
    return scheme.toUtf8() + "://" + host + ':' + QByteArray::number(port);
}

// An address for MAIL FROM or RCPT TO in angle brackets; nothing that could start a command.
std::optional<QByteArray> mailbox(const QString& address) {
    const QString trimmed = address.trimmed();
    // At most 254 characters. Controls, space and DEL are refused, so no CR or LF can end the
    // command early, and "<" or ">" cannot close the brackets from inside.
    if (trimmed.isEmpty() || trimmed.size() > 254)
        return std::nullopt;
    for (QChar c : trimmed)
        if (c.unicode() < 0x21 || c.unicode() == 0x7F || c == u'<' || c == u'>')
            return std::nullopt;
    return '<' + trimmed.toUtf8() + '>';
}

size_t fromBuffer(char* data, size_t size, size_t count, void* source) {
    auto* rest = static_cast<QByteArray*>(source);
    // Hands out the message from the front and removes what was given; once the rest is empty it
    // returns 0, which ends the upload.
    const size_t n = std::min(size * count, size_t(rest->size()));
    memcpy(data, rest->constData(), n);
    rest->remove(0, qsizetype(n));
    return n;
}

} // namespace

Client::Client(QString agent) : m_agent(std::move(agent)) {}

HttpReply Client::httpGet(const QString& url, const Control& control) const {
    Handle h;
    setHttp(h, url, control, m_agent);
    HttpReply reply;
    // Without FAILONERROR an HTTP error status still gives Outcome::Ok, with the error page as
    // body and the code in status.
    h.target = &reply.body;
    curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, toBytes);
    curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &h);
    const CURLcode code = curl_easy_perform(h.curl);
    return finish(h, code, std::move(reply));
}

Result Client::httpGetToFile(const QString& url, const QString& localPath, const Control& control) const {
    atomicfile::Writer file(localPath);
    // The file is opened before any transfer, so a local failure stops the call before the network
    // is used.
    if (!file.isOpen())
        return failure<Result>(QStringLiteral("cannot create the local file"));
    Handle h;
    setHttp(h, url, control, m_agent);
    // An error page must not replace the file.
    curl_easy_setopt(h.curl, CURLOPT_FAILONERROR, 1L);
    h.target = &file;
    curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &h);
    // With FAILONERROR an HTTP status of 400 or above ends as CURLE_HTTP_RETURNED_ERROR, which
    // outcomeOf maps to Failed, and commit is never reached.
    Result result = finish(h, curl_easy_perform(h.curl), Result());
    if (result.ok() && !file.commit())
        return failure<Result>(QStringLiteral("cannot write the local file"));
    return result;
}

Result Client::ftpPut(const FtpServer& server, const QString& remotePath, const QString& localPath,
                      const Control& control) const {
    const std::optional<QByteArray> url = ftpUrl(server, remotePath);
    if (!url)
        return failure<Result>(kBadAddress);
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return failure<Result>(QStringLiteral("cannot read the local file"));
    Handle h;
    setFtp(h, server, *url, control, m_agent);
    curl_easy_setopt(h.curl, CURLOPT_UPLOAD, 1L);
    // Missing folders of the remote path are created, and changing into one is tried again when
    // its creation fails.
    curl_easy_setopt(h.curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(h.curl, CURLOPT_READFUNCTION, fromFile);
    curl_easy_setopt(h.curl, CURLOPT_READDATA, &file);
    // The size is taken when the file is opened; the upload itself ends where fromFile reaches the
    // end of the file.
    curl_easy_setopt(h.curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    return finish(h, curl_easy_perform(h.curl), Result());
}

Result Client::ftpGet(const FtpServer& server, const QString& remotePath, const QString& localPath,
                      bool deleteAfter, const Control& control) const {
    const std::optional<QByteArray> url = ftpUrl(server, remotePath);
    if (!url)
        return failure<Result>(kBadAddress);
    atomicfile::Writer file(localPath);
    if (!file.isOpen())
        return failure<Result>(QStringLiteral("cannot create the local file"));
    Result result;
    {
        Handle h;
        setFtp(h, server, *url, control, m_agent);
        // One RETR of the whole path: a missing folder reads as a missing file.
        curl_easy_setopt(h.curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        h.target = &file;
        curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, toFile);
        curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &h);
        result = finish(h, curl_easy_perform(h.curl), Result());
    }
    if (!result.ok())
        return result;
    if (!file.commit())
        return failure<Result>(QStringLiteral("cannot write the local file"));
    // Only now that the local copy is on disk may the server's copy go.
    return deleteAfter ? ftpDelete(server, remotePath, control) : result;
}

Result Client::ftpDelete(const FtpServer& server, const QString& remotePath, const Control& control) const {
    // The URL names only the root. DELE is sent as a quote command with an absolute path and
    // NOBODY set, so no folder change and no transfer follow. "in/a.txt" becomes "DELE /in/a.txt".
    const std::optional<QByteArray> url = ftpUrl(server, QString());
    if (!url)
        return failure<Result>(kBadAddress);
    // The path goes into the command as it is, without percent-encoding.
    QString path = remotePath.startsWith(u'/') ? remotePath : u'/' + remotePath;
    // A line break would start a second command.
    if (path.contains(u'\r') || path.contains(u'\n'))
        return failure<Result>(QStringLiteral("remote path holds a line break"));
    Handle h;
    setFtp(h, server, *url, control, m_agent);
    curl_easy_setopt(h.curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(h.curl, CURLOPT_NOBODY, 1L);
    const QByteArray command = "DELE " + path.toUtf8();
    h.quote = curl_slist_append(nullptr, command.constData());
    curl_easy_setopt(h.curl, CURLOPT_QUOTE, h.quote);
    return finish(h, curl_easy_perform(h.curl), Result());
}

Result Client::smtpSend(const SmtpServer& server, const QString& from, const QStringList& to,
                        const QByteArray& message, const Control& control) const {
    const std::optional<QByteArray> url = smtpUrl(server.address);
    if (!url)
        return failure<Result>(
            QStringLiteral("mail server address is not smtp://host:port or smtps://host:port"));
    const std::optional<QByteArray> sender = mailbox(from);
    if (!sender)
        return failure<Result>(QStringLiteral("sender address is not valid"));
    Handle h;
    setCommon(h, control, m_agent);
    curl_easy_setopt(h.curl, CURLOPT_URL, url->constData());
    curl_easy_setopt(h.curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h.curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h.curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallSeconds);
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    // Without a user name no login is attempted, and the password is not set either.
    if (!user.isEmpty()) {
        curl_easy_setopt(h.curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h.curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h.curl, CURLOPT_MAIL_FROM, sender->constData());
    for (const QString& address : to) {
        const std::optional<QByteArray> recipient = mailbox(address);
        // The first invalid recipient ends the call; the list built so far is freed with the
        // handle.
        if (!recipient)
            return failure<Result>(QStringLiteral("recipient address is not valid"));
        h.quote = curl_slist_append(h.quote, recipient->constData()); // freed with the handle
    }
    // An empty `to` leaves the list null.
    if (!h.quote)
        return failure<Result>(QStringLiteral("no recipient"));
    curl_easy_setopt(h.curl, CURLOPT_MAIL_RCPT, h.quote);
    // A copy, because fromBuffer uses up its buffer from the front.
    QByteArray rest = message;
    curl_easy_setopt(h.curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h.curl, CURLOPT_READFUNCTION, fromBuffer);
    curl_easy_setopt(h.curl, CURLOPT_READDATA, &rest);
    curl_easy_setopt(h.curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(h.curl, CURLOPT_DEBUGFUNCTION, keepSmtpDialogue);
    curl_easy_setopt(h.curl, CURLOPT_DEBUGDATA, &h);
    // libcurl calls the debug function only with VERBOSE on, so the refusal is recorded only
    // because of it.
    curl_easy_setopt(h.curl, CURLOPT_VERBOSE, 1L);
    Result result = finish(h, curl_easy_perform(h.curl), Result());
    // On failure the reply carries the server's first refusal. Only a permanent (5xx) refusal of a
    // recipient becomes Refused; a 4xx or a refusal of another command keeps the outcome from
    // curl.
    if (!result.ok()) {
        result.reply = QString::fromUtf8(h.refusal);
        if (h.refusedVerb == "RCPT" && h.refusal.startsWith('5'))
            result.outcome = Outcome::Refused;
    }
    return result;
}

} // namespace internet
