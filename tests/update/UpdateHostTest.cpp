// The version check, the plain file download and the signed update download against a real
// HTTP host on 127.0.0.1.
#include "support/ScriptedPrompter.h"
#include "update/DownloadFile.h"
#include "update/StartupCheck.h"
#include "update/UpdateDownload.h"
#include "update/UpdatePeer.h"

#include "settings/SSaveIni.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace update;

namespace {
// Turns UTF-8 literals into QString so that the German texts with ü, ö and ß compare correctly.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The running version, in the same "Version: " line form that /version.txt serves; every version
// case below is weighed against 3.1.0.7.
const QString kRunning = s("Version: 3.1.0.7\n");

// With no key given, the host has none, as with the closed-port host the version check is pointed
// at.
UpdateHost hostAt(const QString& address, const std::optional<PublicKey>& key = {}) { return {address, key}; }

// What one download reported, in order.
struct Reports {
    QStringList log;
    QList<int> progress;
    QStringList counter;
    // Counts calls of the fourth callback: one full successful download is expected to make
    // exactly 1, and a failed one 0.
    int waits = 0;
    // The four callbacks capture `this`, so the Reports must outlive the download; a temporary
    // passed straight into downloadUpdate lives until that call returns.
    DownloadReport report() {
        return {[this](const QString& line) { log.append(line); }, [this](int p) { progress.append(p); },
                [this](const QString& text) { counter.append(text); }, [this] { ++waits; }};
    }
};
} // namespace

class UpdateHostTest : public WithUpdatePeer {
protected:
    // Points at the running peer with its public key, so signed downloads can be verified.
    UpdateHost host() const { return hostAt(peer->address(), peer->publicKey); }
    TempDir folder;
    // Any prompt is recorded here; several tests end by asserting shown() is empty, so these paths
    // must stay silent.
    ScriptedPrompter prompter;
};

TEST_F(UpdateHostTest, CheckOffersOnlyAGreaterVersion) {
    const struct {
        const char* served;
        bool offered;
    } cases[] = {
        {"Version: 3.1.1.0\nBrot schneller\n", true},
        {"Version: 3.1.0.7\n", false},
        {"Version: 3.0.99.99\n", false},
    };
    for (const auto& c : cases) {
        // Each case replaces the body at the same path before asking.
        peer->serve(s("/version.txt"), c.served);
        EXPECT_EQ(isNewerVersionAvailable(host(), kRunning), c.offered) << c.served;
    }
    // No "/version.txt" (404), no host at all.
    peer->clear();
    EXPECT_FALSE(isNewerVersionAvailable(host(), kRunning));
    EXPECT_FALSE(isNewerVersionAvailable(hostAt(s("http://127.0.0.1:%1").arg(closedPort())), kRunning));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(UpdateHostTest, StartReadsTheHostFromTheConnectionsFile) {
    peer->serve(s("/version.txt"), "Version: 9.0.0.0\n");
    peer->serve(s("/UpdateController.ini"), "[Thermometer]\nVersion=1.2\n");
    // One check object is reused for every step, because its firmware-list step depends on what
    // its earlier newerVersion call saw.
    StartupCheck check;
    // Without the file there is no check, and the start writes nothing.
    EXPECT_FALSE(check.newerVersion(folder.path(), kRunning));
    EXPECT_FALSE(check.downloadFirmwareList(folder.path(), folder.file(s("UpdateController.ini"))));
    // Failed calls create neither the connections file nor the firmware list target.
    EXPECT_FALSE(folder.exists(s("Verbindungen.ini")));
    EXPECT_FALSE(folder.exists(s("UpdateController.ini")));
    // An empty address is no host either.
    UpdatePeer::configure(folder.path(), QString(), peer->key.publicKeyLine);
    EXPECT_FALSE(check.newerVersion(folder.path(), kRunning));

    // "host:port" without a scheme and with a final "/" is the same host.
    UpdatePeer::configure(folder.path(), s("127.0.0.1:%1/").arg(peer->port), peer->key.publicKeyLine);
    const std::optional<UpdateHost> found = check.newerVersion(folder.path(), kRunning);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address, peer->address());
    ASSERT_TRUE(found->publicKey);
    EXPECT_EQ(found->publicKey->id, peer->publicKey.id);
    EXPECT_EQ(found->publicKey->key, peer->publicKey.key);
    // With no size set, the bound is 512 MiB, i.e. 512 × 1024 × 1024 = 536870912 bytes.
    EXPECT_EQ(found->maxBytes, qint64(512) * 1024 * 1024);
    EXPECT_TRUE(check.downloadFirmwareList(folder.path(), folder.file(s("UpdateController.ini"))));
    // The list is stored byte for byte as served.
    EXPECT_EQ(folder.read(s("UpdateController.ini")), QByteArray("[Thermometer]\nVersion=1.2\n"));

    // A malformed key is no key, nor is the bare 32-byte key of earlier versions: the version is
    // still found, the update cannot be verified.
    const QString bareKey = QString::fromLatin1(peer->publicKey.key.toBase64());
    for (const QString& key : {s("kein-schlüssel"), bareKey}) {
        UpdatePeer::configure(folder.path(), peer->address(), key);
        const std::optional<UpdateHost> keyless = check.newerVersion(folder.path(), kRunning);
        ASSERT_TRUE(keyless);
        EXPECT_FALSE(keyless->hasKey());
    }

    // The largest download in megabytes; nonsense keeps the default.
    using namespace connections;
    // The value is read in megabytes and shifted by 20: "100" gives 104857600 bytes, while "0" and
    // the non-number "viel" both keep 512 << 20 = 536870912.
    for (const auto& [text, bytes] :
         {std::pair{s("100"), qint64(100) << 20}, std::pair{s("0"), qint64(512) << 20},
          std::pair{s("viel"), qint64(512) << 20}}) {
        // Each round loads the file the last configure wrote and changes only the size key, so the
        // address and key remain and readUpdateHost still finds a host to dereference.
        SSaveIni store(folder.file(kFileName));
        ASSERT_TRUE(store.load());
        store.setValue(kUpdateMaxSize.section, kUpdateMaxSize.key, text, false);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(readUpdateHost(folder.path())->maxBytes, bytes) << text.toStdString();
    }
}

TEST_F(UpdateHostTest, FirmwareListIsNotAskedForAfterTheHostWasDown) {
    peer->serve(s("/UpdateController.ini"), "[Thermometer]\nVersion=1.2\n");
    UpdatePeer::configure(folder.path(), s("http://127.0.0.1:%1").arg(closedPort()), QString());
    StartupCheck check;
    // The host is unreachable, and the check keeps that outcome for the rest of this start.
    EXPECT_FALSE(check.newerVersion(folder.path(), kRunning));
    // The host comes back before the firmware list is due: this start does not ask it.
    peer->configure(folder.path());
    // peer->configure points the file at the live host, yet the firmware list is still skipped in
    // this start.
    EXPECT_FALSE(check.downloadFirmwareList(folder.path(), folder.file(s("UpdateController.ini"))));
    // The next start does.
    EXPECT_FALSE(check.newerVersion(folder.path(), kRunning));
    EXPECT_TRUE(check.downloadFirmwareList(folder.path(), folder.file(s("UpdateController.ini"))));
}

TEST_F(UpdateHostTest, DownloadFileTakesOnlyAComplete200) {
    peer->serve(s("/UpdateController.ini"), "[Thermometer]\nVersion=2.0\nURL=http://x/fw.bin\n");
    // Prefilling "alt" lets every failure prove the old file is kept intact rather than truncated
    // or replaced.
    const QString target = folder.write(s("UpdateController.ini"), "alt");
    EXPECT_TRUE(downloadFile(peer->address() + s("/UpdateController.ini"), target));
    EXPECT_EQ(folder.read(s("UpdateController.ini")),
              QByteArray("[Thermometer]\nVersion=2.0\nURL=http://x/fw.bin\n"));

    folder.write(s("UpdateController.ini"), "alt");
    // Covers a 404, a refused port, an FTP scheme on the HTTP port, a bare relative name and an
    // http URL with no host.
    for (const QString& address : {peer->address() + s("/fehlt.ini"),                               // 404
                                   s("http://127.0.0.1:%1/UpdateController.ini").arg(closedPort()), // refused
                                   s("ftp://127.0.0.1:%1/UpdateController.ini").arg(peer->port), // not HTTP
                                   s("UpdateController.ini"), s("http:///UpdateController.ini")}) {
        EXPECT_FALSE(downloadFile(address, target)) << address.toStdString();
        EXPECT_EQ(folder.read(s("UpdateController.ini")), QByteArray("alt")) << address.toStdString();
    }
    // A list beyond the bound is refused, however fast it comes.
    peer->serve(s("/gross.ini"), QByteArray(kPlainFileMaxBytes + 1, 'x'));
    EXPECT_FALSE(downloadFile(peer->address() + s("/gross.ini"), target));
    EXPECT_EQ(folder.read(s("UpdateController.ini")), QByteArray("alt"));
    // A folder that cannot hold the file.
    EXPECT_FALSE(downloadFile(peer->address() + s("/UpdateController.ini"), folder.file(s("fehlt/x.ini"))));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(UpdateHostTest, SignedUpdateArrivesWithItsLogAndCounter) {
    const QByteArray updater = "#!/bin/sh\nexit 0\n";
    // 3145728 = 3 × 1024 × 1024 bytes, which the counter shows as 3072 kBytes.
    const QByteArray program(3145728, 'P');
    peer->serveSigned(s("/Updater.exe"), updater);
    // Served as Mehlora.exe and saved as Mehloranew.exe; for "x86_64" the plain name is requested,
    // while for "arm64" the next test serves Mehlorax32.exe.
    peer->serveSigned(s("/Mehlora.exe"), program);
    Reports r;
    const DownloadOutcome outcome = downloadUpdate(host(), folder.path(), s("x86_64"), kRunning, r.report());
    EXPECT_EQ(outcome.errorCount, 0);
    EXPECT_FALSE(outcome.badSignature);
    EXPECT_TRUE(outcome.updaterReady());
    EXPECT_EQ(folder.read(s("Updater.exe")), updater);
    EXPECT_EQ(folder.read(s("Mehloranew.exe")), program);
    // Each file gets four log lines, the updater before the program, followed by one closing line.
    EXPECT_EQ(r.log, QStringList({s("Vorgang initialisiert. Suche nach Updater wird gestartet ..."),
                                  s("Anfrage gesendet. Warte auf Antwort ..."),
                                  s("Datei gefunden. Download beginnt ..."), s("Download abgeschlossen."),
                                  s("Vorgang initialisiert. Suche nach Mehlora wird gestartet ..."),
                                  s("Anfrage gesendet. Warte auf Antwort ..."),
                                  s("Datei gefunden. Download beginnt ..."), s("Download abgeschlossen."),
                                  s("Alle Downloads abgeschlossen.")}));
    EXPECT_EQ(r.counter.last(), s("100 % (3072 / 3072 kBytes)"));
    EXPECT_EQ(r.waits, 1);
    EXPECT_EQ(r.progress.last(), 100);
    // A fully successful outcome closes with no message.
    EXPECT_EQ(closingMessage(outcome, host(), folder.path()), QString());
}

// The counts weigh a missing updater as 1 and a missing program as 10, so 11 means both failed and
// the sum tells which ones did.
TEST_F(UpdateHostTest, FailedDownloadsCountAndCloseWithTheirMessage) {
    const QByteArray updater = "#!/bin/sh\nexit 0\n";
    const QByteArray program(5000, 'P');
    const struct {
        const char* name;
        bool updaterServed;
        bool programServed;
        int errorCount;
        bool updaterReady;
        QString message;
    } cases[] = {
        {"updater missing", false, true, 1, false,
         s("konnte die Updatehilfe nicht herunterladen\r\ndas neue Rezeptprogramm liegt aber unter\r\n") +
             folder.path() + s("Mehloranew.exe")},
        {"program missing", true, false, 10, true, QString()},
        {"both missing", false, false, 11, false,
         s("Überprüfe das Internet oder den Firewall\r\nes war nicht möglich etwas herunter zu laden")},
    };
    for (const auto& c : cases) {
        peer->clear();
        // Files of an earlier update must not pass for the new ones.
        folder.write(s("Updater.exe"), "alter Updater");
        folder.write(s("Mehloranew.exe"), "altes Programm");
        if (c.updaterServed)
            peer->serveSigned(s("/Updater.exe"), updater);
        if (c.programServed)
            peer->serveSigned(s("/Mehlorax32.exe"), program);
        Reports r;
        const DownloadOutcome outcome =
            downloadUpdate(host(), folder.path(), s("arm64"), kRunning, r.report());
        EXPECT_EQ(outcome.errorCount, c.errorCount) << c.name;
        EXPECT_EQ(outcome.updaterReady(), c.updaterReady) << c.name;
        EXPECT_EQ(closingMessage(outcome, host(), folder.path()), c.message) << c.name;
        EXPECT_EQ(folder.exists(s("Updater.exe")), c.updaterServed) << c.name;
        EXPECT_EQ(folder.exists(s("Mehloranew.exe")), c.programServed) << c.name;
        // Every case has at least one file answered with 404.
        EXPECT_TRUE(r.log.contains(s("Der Updateserver meldet den Fehler 404."))) << c.name;
        EXPECT_FALSE(r.log.contains(s("Alle Downloads abgeschlossen."))) << c.name;
        EXPECT_EQ(r.waits, 0) << c.name;
        // No log line may contain the host address, whichever file failed.
        for (const QString& line : r.log)
            EXPECT_FALSE(line.contains(s("127.0.0.1"))) << "the host's address is never shown";
    }
}

// An older build, correctly signed as what it is, offered under a newer "/version.txt": the
// version that counts is the signed one.
TEST_F(UpdateHostTest, AnOlderSignedBuildIsNotInstalled) {
    const QByteArray updater = "#!/bin/sh\nexit 0\n";
    const QByteArray program(5000, 'P');
    peer->serve(s("/version.txt"), "Version: 3.2.0.0\n");
    for (const char* signedVersion : {"3.0.0.0", "3.1.0.7"}) {
        peer->serveSigned(s("/Updater.exe"), updater, s(signedVersion));
        peer->serveSigned(s("/Mehlora.exe"), program, s(signedVersion));
        ASSERT_TRUE(isNewerVersionAvailable(host(), kRunning));
        Reports r;
        const DownloadOutcome outcome =
            downloadUpdate(host(), folder.path(), s("x86_64"), kRunning, r.report());
        EXPECT_TRUE(outcome.notNewer) << signedVersion;
        EXPECT_FALSE(outcome.updaterReady()) << signedVersion;
        EXPECT_FALSE(folder.exists(s("Updater.exe"))) << signedVersion;
        EXPECT_FALSE(folder.exists(s("Mehloranew.exe"))) << signedVersion;
        EXPECT_TRUE(r.log.contains(
            s("Die signierte Version %1 ist nicht neuer als die laufende.").arg(s(signedVersion))));
        EXPECT_EQ(closingMessage(outcome, host(), folder.path()), kNotNewer);
    }
    // One newer build is installed.
    peer->serveSigned(s("/Updater.exe"), updater, s("3.1.0.8"));
    peer->serveSigned(s("/Mehlora.exe"), program, s("3.1.0.8"));
    Reports r;
    EXPECT_TRUE(downloadUpdate(host(), folder.path(), s("x86_64"), kRunning, r.report()).updaterReady());
    EXPECT_EQ(folder.read(s("Mehloranew.exe")), program);
}

// The download goes to disk as it arrives, and one larger than the bound is stopped and gone.
TEST_F(UpdateHostTest, ADownloadOverTheBoundIsStoppedAndDeleted) {
    const QByteArray updater = "#!/bin/sh\nexit 0\n";
    // 3 << 20 = 3145728 bytes against a bound of 2 << 20 = 2097152; the messages name the bound as
    // 2 MB.
    const QByteArray program(3 << 20, 'P');
    peer->serveSigned(s("/Updater.exe"), updater);
    peer->serveSigned(s("/Mehlora.exe"), program);
    UpdateHost bounded = host();
    bounded.maxBytes = 2 << 20;
    folder.write(s("Mehloranew.exe"), "altes Programm");
    Reports r;
    const DownloadOutcome outcome = downloadUpdate(bounded, folder.path(), s("x86_64"), kRunning, r.report());
    EXPECT_TRUE(outcome.tooLarge);
    EXPECT_FALSE(outcome.updaterReady());
    EXPECT_TRUE(r.log.contains(s("Die Datei ist größer als 2 MB und wurde nicht heruntergeladen.")));
    EXPECT_EQ(closingMessage(outcome, bounded, folder.path()),
              s("Das Update ist größer als 2 MB und wurde nicht heruntergeladen.\r\n"
                "Mehlora läuft in der bisherigen Version weiter."));
    // Neither the files nor a piece of the download stay behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());

    // Exactly at the bound it passes.
    bounded.maxBytes = program.size();
    // With maxBytes equal to the size of 3145728 bytes the download passes, so the bound is
    // inclusive.
    EXPECT_TRUE(
        downloadUpdate(bounded, folder.path(), s("x86_64"), kRunning, Reports().report()).updaterReady());
    EXPECT_EQ(folder.read(s("Mehloranew.exe")), program);
}

TEST_F(UpdateHostTest, UnsignedOrTamperedFilesAreDeleted) {
    const QByteArray updater = "#!/bin/sh\nexit 0\n";
    const QByteArray program(5000, 'P');
    const struct {
        const char* name;
        std::function<void()> serve;
    } cases[] = {
        {"updater tampered",
         [&] {
             // Serving plain content after serveSigned replaces the body at the same path, so the
             // signature at ".sig" no longer matches what is downloaded.
             peer->serveSigned(s("/Updater.exe"), updater);
             peer->serve(s("/Updater.exe"), "#!/bin/sh\nrm -rf ~\n");
             peer->serveSigned(s("/Mehlora.exe"), program);
         }},
        {"program without signature",
         [&] {
             peer->serveSigned(s("/Updater.exe"), updater);
             peer->serve(s("/Mehlora.exe"), program);
         }},
        {"signed with another key",
         [&] {
             const SigningKey other;
             peer->serve(s("/Updater.exe"), updater);
             // A valid signature from a key other than the host's must be rejected.
             peer->serve(s("/Updater.exe.sig"),
                         other.signRelease(updater, UpdatePeer::kNewVersion, s("Updater.exe")));
             peer->serveSigned(s("/Mehlora.exe"), program);
         }},
        {"the program's signature on the updater",
         [&] {
             peer->serve(s("/Updater.exe"), updater);
             // signRelease takes a file name, so a signature made for Mehlora.exe must not pass
             // for Updater.exe.
             peer->serve(s("/Updater.exe.sig"),
                         peer->key.signRelease(updater, UpdatePeer::kNewVersion, s("Mehlora.exe")));
             peer->serveSigned(s("/Mehlora.exe"), program);
         }},
        {"an old raw signature",
         [&] {
             peer->serveSigned(s("/Updater.exe"), updater);
             peer->serve(s("/Mehlora.exe"), program);
             // A bare 64-byte signature in place of a release signature must be rejected.
             peer->serve(s("/Mehlora.exe.sig"), QByteArray(64, 'S'));
         }},
    };
    for (const auto& c : cases) {
        // Clearing between cases keeps one case's files from being served in the next.
        peer->clear();
        c.serve();
        Reports r;
        const DownloadOutcome outcome =
            downloadUpdate(host(), folder.path(), s("x86_64"), kRunning, r.report());
        EXPECT_TRUE(outcome.badSignature) << c.name;
        EXPECT_FALSE(outcome.updaterReady()) << c.name;
        // Both files are absent even when only one was bad: a single bad signature discards the
        // whole update.
        EXPECT_FALSE(folder.exists(s("Updater.exe"))) << c.name;
        EXPECT_FALSE(folder.exists(s("Mehloranew.exe"))) << c.name;
        EXPECT_TRUE(r.log.contains(s("Die Signatur der Datei fehlt oder ist ungültig."))) << c.name;
        EXPECT_EQ(closingMessage(outcome, host(), folder.path()), kBadSignature) << c.name;
    }
}
