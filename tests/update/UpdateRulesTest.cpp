// The rules of the update that need no host: version numbers, the dialog's texts, the build per
// processor and the signature check.
#include "support/TempDir.h"
#include "update/Signature.h"
#include "update/UpdateDownload.h"
#include "update/UpdatePeer.h"
#include "update/Version.h"

#include <gtest/gtest.h>

using namespace update;

namespace {
// Converts a UTF-8 literal to QString, so expected texts with umlauts such as "kein-schlüssel"
// compare as Unicode rather than as Latin-1 bytes.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(UpdateVersion, NumberReadsEachPartFromItsStart) {
    const struct {
        const char* text;
        qint64 number;
    } cases[] = {
        {"Version: 3.1.0.7\n", 3010007},
        {"Version: 3.1.1.0\nBrot schneller\nNeue Waage\n", 3010100},
        // A part above 99 reaches into the next higher one.
        {"Version: 1.0.100.0", 1010000},
        {"Version: 1.1.0.0", 1010000},
        {"Version: 2.5", 2050000},
        {"Version: x.1.2.3", 10203},
        {"Version: ", 0},
        {"", 0},
    };
    // Each case's text goes into the failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(versionNumber(s(c.text)), c.number) << c.text;
}

TEST(UpdateVersion, OnlyAGreaterVersionTextIsNewer) {
    const struct {
        const char* offered;
        const char* running;
        bool newer;
    } cases[] = {
        {"Version: 3.1.1.0\n", "Version: 3.1.0.7\n", true},
        {"Version: 3.1.0.7\n", "Version: 3.1.0.7\n", false},
        {"Version: 3.1.0.6\n", "Version: 3.1.0.7\n", false},
        {"Version: 1.0.100.0\n", "Version: 1.1.0.0\n", false},
        {"Version: 1.0.100.0\n", "Version: 1.0.99.9\n", true},
        // Not a version text: an error page or a bare number offers nothing.
        {"<html><body>Version: 9.0.0.0</body></html>", "Version: 1.0.0.0\n", false},
        {"9.0.0.0", "Version: 1.0.0.0\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewer(s(c.offered), s(c.running)), c.newer) << c.offered << " vs " << c.running;
    // The running version has the same shape as version.txt, so it can be passed directly as the
    // running side of isNewer.
    EXPECT_TRUE(runningVersionText().startsWith(s("Version: ")));
    EXPECT_TRUE(runningVersionText().endsWith(u'\n'));
}

// Each LF of the offered text becomes CRLF. The heading and the question are each set off by an
// empty line.
TEST(UpdateTexts, AnnouncementShowsEveryLineWithCrLf) {
    EXPECT_EQ(announcement(s("Version: 3.1.1.0\nBrot schneller\nNeue Waage")),
              s("Neue Version gefunden\r\n\r\nVersion: 3.1.1.0\r\nBrot schneller\r\nNeue Waage"
                "\r\n\r\nWillst du sie installieren?"));
}

// The announcement starts as 12 lines: heading, blank, eight version lines, blank and question,
// with 11 CRLF. Each added line drops the oldest once 12 are kept. After 15 additions, all
// original lines and "1" to "3" are gone, which leaves "4" to "15".
TEST(UpdateTexts, LogKeepsTwelveLinesWithTheNewestLast) {
    QString log = announcement(s("Version: 3.1.1.0\na\nb\nc\nd\ne\nf\ng"));
    for (int i = 1; i <= 15; ++i) {
        log = withLogLine(log, QString::number(i));
        EXPECT_LE(log.count(s("\r\n")), 11);
    }
    const QStringList lines = log.split(s("\r\n"));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), s("4"));
    EXPECT_EQ(lines.last(), s("15"));
    // A short log only grows.
    EXPECT_EQ(withLogLine(s("a\r\nb"), s("c")), s("a\r\nb\r\nc"));
}

// Kilobytes are bytes divided by 1024, cut down: 3145728 gives 3072 and 1023 gives 0. A total of
// zero gives 0 % instead of a division, while 5000 bytes still show as 4 kB. percentOf must not
// overflow: 3·2³² of 4·2³² is 75.
TEST(UpdateTexts, CounterInWholeKilobytes) {
    EXPECT_EQ(counterText(3145728, 3145728), s("100 % (3072 / 3072 kBytes)"));
    EXPECT_EQ(counterText(1572864, 3145728), s("50 % (1536 / 3072 kBytes)"));
    EXPECT_EQ(counterText(1023, 3145728), s("0 % (0 / 3072 kBytes)"));
    EXPECT_EQ(counterText(5000, 0), s("0 % (4 / 0 kBytes)"));
    // Sizes beyond 32 bits still give the right percentage.
    EXPECT_EQ(percentOf(qint64(3) << 32, qint64(4) << 32), 75);
}

// Only "x86_64" gets the 64-bit build; every other processor name tried gets Mehlorax32.exe.
TEST(UpdateTexts, ProgramBuildPerProcessor) {
    EXPECT_EQ(programPathFor(s("x86_64")), s("/Mehlora.exe"));
    for (const char* other : {"i386", "arm64", "arm", "riscv64"})
        EXPECT_EQ(programPathFor(s(other)), s("/Mehlorax32.exe")) << other;
}

// A minisign public key line decodes to a two-byte algorithm tag, an 8-byte key id and a 32-byte
// key. That is why raw.mid(10) is the bare key and otherwise gets refused.
TEST(UpdateSignature, TheKeyIsTheBase64LineOfAMinisignPublicKey) {
    const SigningKey key;
    const std::optional<PublicKey> parsed = parsePublicKey(key.publicKeyLine);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->id.size(), 8);
    EXPECT_EQ(parsed->key.size(), 32);
    // The raw 32-byte key of earlier versions, a cut line, another algorithm, no Base64.
    const QByteArray raw = QByteArray::fromBase64(key.publicKeyLine.toLatin1());
    QByteArray otherAlgorithm = raw;
    // Index 1 is the second byte of the algorithm tag, so only the algorithm changes while the id
    // and the key stay intact.
    otherAlgorithm[1] = 'X';
    for (const QString& refused :
         {QString::fromLatin1(raw.mid(10).toBase64()), key.publicKeyLine.left(40),
          QString::fromLatin1(otherAlgorithm.toBase64()), s("kein-schlüssel"), QString()})
        EXPECT_FALSE(parsePublicKey(refused)) << refused.toStdString();
}

TEST(UpdateSignature, OnlyTheFileTheKeyAndTheCommentAsSignedVerify) {
    const SigningKey key;
    const SigningKey other;
    const QByteArray program = QByteArray(70000, 'M') + "ende";
    const QByteArray signature = key.signRelease(program, s("3.2.0.1"), s("Mehlora.exe"));
    TempDir dir;
    const QString good = dir.write(s("good.exe"), program);
    QByteArray tampered = program;
    // A single byte inside the file is changed, while the size stays 70004 bytes.
    tampered[12345] = 'X';
    const QString bad = dir.write(s("bad.exe"), tampered);

    const std::optional<SignedRelease> release = verifyFile(good, signature, key.key());
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, s("3.2.0.1"));
    EXPECT_EQ(release->file, s("Mehlora.exe"));
    EXPECT_EQ(release->number, 3020001);

    // Another version written into the trusted comment after signing.
    QByteArray newerComment = signature;
    // The trusted comment is covered by minisign's global signature, so editing it after signing
    // must fail, even to a higher version.
    newerComment.replace("version:3.2.0.1", "version:9.2.0.1");
    // The same signature under another key id.
    QList<QByteArray> lines = signature.split('\n');
    // The second line of the .sig file is Base64 of the algorithm tag (2 bytes), the key id (8)
    // and the signature. Byte 2 is the first id byte, and flipping its low bit changes only the
    // id.
    QByteArray signatureLine = QByteArray::fromBase64(lines[1]);
    signatureLine[2] = char(signatureLine[2] ^ 1);
    lines[1] = signatureLine.toBase64();
    const QByteArray otherId = lines.join('\n');
    // Each row changes one thing against the good case. The legacy row keeps the same key and
    // comment but signs the bytes themselves, and it is still refused.
    const struct {
        const char* name;
        QString path;
        QByteArray signature;
        PublicKey key;
    } refused[] = {
        {"tampered file", bad, signature, key.key()},
        {"other key", good, signature, other.key()},
        {"comment changed", good, newerComment, key.key()},
        {"key id changed", good, otherId, key.key()},
        {"legacy, not prehashed", good, key.sign(program, s("version:3.2.0.1 file:Mehlora.exe"), true),
         key.key()},
        {"raw 64 bytes", good, QByteArray(64, 'S'), key.key()},
        {"no signature", good, QByteArray(), key.key()},
        {"missing file", dir.file(s("missing.exe")), signature, key.key()},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(verifyFile(c.path, c.signature, c.key)) << c.name;
}

TEST(UpdateSignature, TheTrustedCommentNamesVersionAndFile) {
    const struct {
        const char* comment;
        const char* version;
        const char* file;
        qint64 number;
    } cases[] = {
        {"version:3.1.1.0 file:Mehlora.exe", "3.1.1.0", "Mehlora.exe", 3010100},
        {"version:12.0.99.9 file:Updater.exe", "12.0.99.9", "Updater.exe", 12009909},
        // Not the form: the update is refused.
        {"version:3.1.1 file:Mehlora.exe", nullptr, nullptr, 0},
        {"version:3.1.100.0 file:Mehlora.exe", nullptr, nullptr, 0},
        {"file:Mehlora.exe version:3.1.1.0", nullptr, nullptr, 0},
        {"version:3.1.1.0 file:../Mehlora.exe", nullptr, nullptr, 0},
        {"version:3.1.1.0", nullptr, nullptr, 0},
        {"timestamp:1700000000\tfile:Mehlora.exe", nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        const std::optional<SignedRelease> release = parseTrustedComment(c.comment);
        ASSERT_EQ(release.has_value(), c.version != nullptr) << c.comment;
        if (!release)
            continue;
        EXPECT_EQ(release->version, s(c.version));
        EXPECT_EQ(release->file, s(c.file));
        EXPECT_EQ(release->number, c.number);
    }
    // This builds the same text that SigningKey::signRelease passes to minisign with -t, so the
    // signer and the parser agree.
    EXPECT_EQ(trustedCommentFor(s("3.1.1.0"), s("Mehlora.exe")),
              QByteArray("version:3.1.1.0 file:Mehlora.exe"));
}
