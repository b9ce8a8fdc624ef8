// The internet client against real FTP and HTTP servers on 127.0.0.1.
#include "platform/InternetClient.h"
#include "sharing/SharingPeers.h"

#include <QFile>
#include <gtest/gtest.h>

using internet::Outcome;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Each case gets a fresh local folder and a client. main() is the main FTP server's address, user
// and password, and http() turns a path into a URL on the local HTTP server.
class InternetClient : public WithSharingPeers {
protected:
    internet::FtpServer main() const { return peers->endpoints().main; }
    QString http(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(peers->httpPort) + path;
    }

    TempDir local;
    internet::Client client{QStringLiteral("HServer")};
};

// Each of the 256 byte values appears three times, followed by "\r\n\n\r": 772 bytes in all. Any
// translation of line ends or of high bytes in transit would change the content or the length.
QByteArray everyByte() {
    QByteArray bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return bytes + "\r\n\n\r";
}
} // namespace

TEST_F(InternetClient, PutCreatesFoldersAndKeepsEveryByte) {
    const QString file = local.write(s("in.bin"), everyByte());
    // The target folders do not exist yet, and the path holds an umlaut and a space; ftpPut makes
    // the folders.
    const internet::Result sent = client.ftpPut(main(), s("/WordPress_01/Rezepte/Bäcker 1/Brot.bin"), file);
    ASSERT_TRUE(sent.ok()) << sent.error.toStdString();
    EXPECT_EQ(peers->mainRoot.read(s("WordPress_01/Rezepte/Bäcker 1/Brot.bin")), everyByte());

    // Sending again replaces the file.
    local.write(s("in.bin"), "neu");
    // A second put overwrites rather than appends, so the file holds only "neu".
    EXPECT_TRUE(client.ftpPut(main(), s("/WordPress_01/Rezepte/Bäcker 1/Brot.bin"), file).ok());
    EXPECT_EQ(peers->mainRoot.read(s("WordPress_01/Rezepte/Bäcker 1/Brot.bin")), "neu");
}

TEST_F(InternetClient, GetReplacesTheLocalFileAndDeletesOnlyWhenAsked) {
    peers->mainRoot.write(s("Rezepte/liste.txt"), everyByte());
    const QString target = local.write(s("liste.old"), "alt");
    // The last argument says whether the remote file is deleted after the download; with false it
    // stays.
    ASSERT_TRUE(client.ftpGet(main(), s("/Rezepte/liste.txt"), target, false).ok());
    EXPECT_EQ(local.read(s("liste.old")), everyByte());
    EXPECT_TRUE(peers->mainRoot.exists(s("Rezepte/liste.txt")));

    local.write(s("liste.old"), "alt");
    // With true the download still replaces the local file, and afterwards the server's copy is
    // gone.
    ASSERT_TRUE(client.ftpGet(main(), s("/Rezepte/liste.txt"), target, true).ok());
    EXPECT_EQ(local.read(s("liste.old")), everyByte());
    EXPECT_FALSE(peers->mainRoot.exists(s("Rezepte/liste.txt")));

    // Nothing on the server: reported as such, the local file stays.
    local.write(s("liste.old"), "alt");
    // A missing file gives NotFound, also inside a missing folder, and the local file keeps "alt".
    EXPECT_EQ(client.ftpGet(main(), s("/Rezepte/liste.txt"), target, true).outcome, Outcome::NotFound);
    EXPECT_EQ(client.ftpGet(main(), s("/Gibtsnicht/liste.txt"), target, false).outcome, Outcome::NotFound);
    EXPECT_EQ(local.read(s("liste.old")), "alt");
}

TEST_F(InternetClient, AFailedLocalWriteKeepsTheRemoteFile) {
    peers->mainRoot.write(s("Rezepte/liste.txt"), "A#1\r\n");
    // A folder at the target path makes the local write fail; even though deletion was asked for,
    // the remote file is kept.
    QDir().mkpath(local.file(s("liste.old")));
    EXPECT_FALSE(client.ftpGet(main(), s("/Rezepte/liste.txt"), local.file(s("liste.old")), true).ok());
    EXPECT_EQ(peers->mainRoot.read(s("Rezepte/liste.txt")), "A#1\r\n");
}

TEST_F(InternetClient, DeleteRemovesOneFile) {
    peers->mainRoot.write(s("Rezepte/a.txt"), "a");
    peers->mainRoot.write(s("Rezepte/b.txt"), "b");
    EXPECT_TRUE(client.ftpDelete(main(), s("/Rezepte/a.txt")).ok());
    EXPECT_FALSE(peers->mainRoot.exists(s("Rezepte/a.txt")));
    EXPECT_TRUE(peers->mainRoot.exists(s("Rezepte/b.txt")));
    // Deleting a file that is already gone is reported as a failure.
    EXPECT_FALSE(client.ftpDelete(main(), s("/Rezepte/a.txt")).ok());
}

TEST_F(InternetClient, ConnectionFailuresAreToldApart) {
    const QString file = local.write(s("in.txt"), "x");
    internet::FtpServer wrongPassword = main();
    wrongPassword.password = s("falsch");
    internet::FtpServer closed = main();
    closed.address = s("127.0.0.1:1");
    // A wrong login and a port with no listener both read as NoConnection, while an address whose
    // port is not a number reads as Failed.
    const struct {
        const char* what;
        internet::FtpServer server;
        Outcome outcome;
    } cases[] = {
        {"wrong password", wrongPassword, Outcome::NoConnection},
        {"nobody listening", closed, Outcome::NoConnection},
        {"no port number", {s("127.0.0.1:einundzwanzig"), s("haupt"), s("x")}, Outcome::Failed},
    };
    for (const auto& c : cases) {
        const internet::Result result = client.ftpPut(c.server, s("/x.txt"), file);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
        // Each error text is non-empty and leaves the password out.
        EXPECT_FALSE(result.error.contains(c.server.password)) << c.what;
    }
    EXPECT_FALSE(peers->mainRoot.exists(s("x.txt")));
}

TEST_F(InternetClient, HttpGetGivesStatusAndBody) {
    peers->mainRoot.write(s("Rezepte/sync.ini"), "Anna\r\n");
    const internet::HttpReply found = client.httpGet(http(s("/Rezepte/sync.ini")));
    EXPECT_TRUE(found.success());
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(found.body, "Anna\r\n");
    const internet::HttpReply missing = client.httpGet(http(s("/Rezepte/fehlt.ini")));
    // ok() holds for the 404, because an answer did come back; success() does not.
    EXPECT_TRUE(missing.ok());
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.success());
    EXPECT_EQ(client.httpGet(QStringLiteral("http://127.0.0.1:1/x")).outcome, Outcome::NoConnection);
}

TEST_F(InternetClient, DownloadToAFileReportsProgressAndLeavesErrorPagesOut) {
    // 200,000 bytes of the letters A–Z repeated, so the transfer reports progress more than once.
    QByteArray big;
    for (int i = 0; i < 200000; ++i)
        big.append(char('A' + i % 26));
    peers->mainRoot.write(s("Mehlora.bin"), big);
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    internet::Control control;
    // Only the last report is kept; it must show done and total both equal to the file's size.
    control.progress = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    };
    const QString target = local.file(s("neu.bin"));
    ASSERT_TRUE(client.httpGetToFile(http(s("/Mehlora.bin")), target, control).ok());
    EXPECT_EQ(local.read(s("neu.bin")), big);
    EXPECT_EQ(lastDone, big.size());
    EXPECT_EQ(lastTotal, big.size());

    local.write(s("neu.bin"), "alt");
    // The 404 answer is not written into the target, so the file keeps "alt".
    EXPECT_FALSE(client.httpGetToFile(http(s("/fehlt.bin")), target).ok());
    EXPECT_EQ(local.read(s("neu.bin")), "alt");
}

TEST_F(InternetClient, ASetCancelFlagEndsTheTransfer) {
    peers->mainRoot.write(s("Mehlora.bin"), QByteArray(100000, 'x'));
    // The cancel flag is set before the start, so both the GET and the FTP put give Cancelled, and
    // no file reaches the server.
    std::atomic<bool> cancel{true};
    internet::Control control;
    control.cancel = &cancel;
    EXPECT_EQ(client.httpGet(http(s("/Mehlora.bin")), control).outcome, Outcome::Cancelled);
    const QString file = local.write(s("in.txt"), "x");
    EXPECT_EQ(client.ftpPut(main(), s("/x.txt"), file, control).outcome, Outcome::Cancelled);
    EXPECT_FALSE(peers->mainRoot.exists(s("x.txt")));
}
