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
    EXPECT_TRUE(runningVersionText().startsWith(s("Version: ")));
    EXPECT_TRUE(runningVersionText().endsWith(u'\n'));
}

TEST(UpdateTexts, AnnouncementShowsEveryLineWithCrLf) {
    EXPECT_EQ(announcement(s("Version: 3.1.1.0\nBrot schneller\nNeue Waage")),
              s("Neue Version gefunden\r\n\r\nVersion: 3.1.1.0\r\nBrot schneller\r\nNeue Waage"
                "\r\n\r\nWillst du sie installieren?"));
}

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

TEST(UpdateTexts, CounterInWholeKilobytes) {
    EXPECT_EQ(counterText(3145728, 3145728), s("100 % (3072 / 3072 kBytes)"));
    EXPECT_EQ(counterText(1572864, 3145728), s("50 % (1536 / 3072 kBytes)"));
    EXPECT_EQ(counterText(1023, 3145728), s("0 % (0 / 3072 kBytes)"));
    EXPECT_EQ(counterText(5000, 0), s("0 % (4 / 0 kBytes)"));
    // Sizes beyond 32 bits still give the right percentage.
    EXPECT_EQ(percentOf(qint64(3) << 32, qint64(4) << 32), 75);
}

TEST(UpdateTexts, ProgramBuildPerProcessor) {
    EXPECT_EQ(programPathFor(s("x86_64")), s("/Mehlora.exe"));
    for (const char* other : {"i386", "arm64", "arm", "riscv64"})
        EXPECT_EQ(programPathFor(s(other)), s("/Mehlorax32.exe")) << other;
}

TEST(UpdateSignature, OnlyTheWholeFileWithTheRightKeyVerifies) {
    const SigningKey key;
    const SigningKey other;
    const QByteArray program = QByteArray(70000, 'M') + "ende";
    const QByteArray signature = key.sign(program);
    const QByteArray& publicKey = key.publicKey;
    const QByteArray& otherKey = other.publicKey;
    TempDir dir;
    const QString good = dir.write(s("good.exe"), program);
    QByteArray tampered = program;
    tampered[12345] = 'X';
    const QString bad = dir.write(s("bad.exe"), tampered);
    EXPECT_TRUE(verifyFileSignature(good, signature, publicKey));
    EXPECT_FALSE(verifyFileSignature(bad, signature, publicKey));
    EXPECT_FALSE(verifyFileSignature(good, signature, otherKey));
    EXPECT_FALSE(verifyFileSignature(good, signature.left(63), publicKey));
    EXPECT_FALSE(verifyFileSignature(good, QByteArray(), publicKey));
    EXPECT_FALSE(verifyFileSignature(good, signature, QByteArray()));
    EXPECT_FALSE(verifyFileSignature(dir.file(s("missing.exe")), signature, publicKey));
}
