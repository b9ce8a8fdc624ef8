// What the signed update download costs: the verify of a large file (its streamed BLAKE2b hash
// and both signatures) against a bare BLAKE2b hash of the same file, and the peak resident memory
// of a 1 GiB download through the update path against the same download held in memory.
#include "BenchSupport.h"
#include "platform/InternetClient.h"
#include "update/Signature.h"
#include "update/UpdateDownload.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <sodium.h>

namespace {

// 256 << 20 is 268,435,456 bytes for the verify timing.
constexpr qint64 kVerifyBytes = qint64(256) << 20;
// 1 << 30 is 1,073,741,824 bytes for the download.
constexpr qint64 kDownloadBytes = qint64(1) << 30;

// Listening on port 0 lets the system pick a free port; probe closes it on return, so the HTTP
// server can bind that number next.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// This process's resident memory now, in bytes.
qint64 resident() {
    // Linux only: returns 0 when /proc/self/status cannot be read or has no VmRSS line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line "VmRSS:   12345 kB" gives "12345" after mid(6), trimming and the first token, so
    // 12345 × 1024 = 12,641,280 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// The largest resident memory seen while a transfer reports its progress.
struct PeakSampler {
    // Absolute resident size in bytes; main subtracts the size measured before the transfers.
    qint64 peak = 0;
    int calls = 0;
    void sample() {
        // Only calls 0, 16, 32, … read /proc, so the callbacks of a transfer do not pay for a file
        // read each time.
        if (calls++ % 16 == 0)
            peak = qMax(peak, resident());
    }
};

// Stdin comes from the null device, so any prompt reads end-of-file rather than waiting; true only
// if the process finishes within 600,000 ms with exit code 0.
bool minisign(const QStringList& arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("minisign"), arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// A file of `size` bytes that are not all alike.
bool writeFile(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One 1 MiB block filled once and written again and again; byte i is the low byte of i * 131 +
    // (i >> 9), e.g. i = 1 gives 131.
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 + (i >> 9));
    // The last write is cut to size - done, so a size that is not a multiple of 1 MiB ends
    // exactly: the 1024-byte file is one write of 1024 bytes. Any failed write returns false.
    for (qint64 done = 0; done < size; done += block.size())
        if (file.write(block.constData(), qMin<qint64>(block.size(), size - done)) < 0)
            return false;
    return true;
}

// Unkeyed BLAKE2b of the whole file in 64 KiB pieces with the longest output libsodium offers, the
// same kind of hash the verify computes.
QByteArray bareHash(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray piece(1 << 16, '\0');
    // Stops at 0 (end of file) or -1 (read error).
    for (qint64 read; (read = file.read(piece.data(), piece.size())) > 0;)
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.constData()),
                                  quint64(read));
    QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()));
    return hash;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // libsodium must be initialised before any of its calls; a negative result ends the benchmark
    // with 1.
    if (sodium_init() < 0)
        return 1;
    QTemporaryDir keys;
    QTemporaryDir served;
    QTemporaryDir program;
    const QString secret = keys.filePath(QStringLiteral("key.sec"));
    const QString pub = keys.filePath(QStringLiteral("key.pub"));
    // A new key pair per run; any failure here is reported as the tool not being installed.
    if (!minisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("-p"),
                   pub, QStringLiteral("-s"), secret})) {
        std::printf("minisign is not installed (bash scripts/deps.sh)\n");
        return 1;
    }
    QFile pubFile(pub);
    pubFile.open(QIODevice::ReadOnly);
    const std::optional<update::PublicKey> key =
        update::parsePublicKey(QString::fromLatin1(pubFile.readAll().trimmed().split('\n').value(1)));
    const auto sign = [&](const QString& path, const QString& name) {
        return minisign({QStringLiteral("-S"), QStringLiteral("-H"), QStringLiteral("-s"), secret,
                         QStringLiteral("-m"), path, QStringLiteral("-x"), path + QStringLiteral(".sig"),
                         QStringLiteral("-t"), QStringLiteral("version:99.0.0.0 file:") + name});
    };

    // The verify against the bare hash.
    const QString large = served.filePath(QStringLiteral("Mehlora.exe"));
    // key is checked first, so the later *key dereferences are reached only with a key.
    if (!key || !writeFile(large, kVerifyBytes) || !sign(large, QStringLiteral("Mehlora.exe"))) {
        std::printf("cannot prepare the signed file\n");
        return 1;
    }
    QFile sigFile(large + QStringLiteral(".sig"));
    sigFile.open(QIODevice::ReadOnly);
    const QByteArray signature = sigFile.readAll();
    // One untimed hash first, so both timed figures read the file from the page cache.
    bareHash(large); // warm the page cache
    const double bare = medianMs(5, [&] { keep(bareHash(large)); });
    bool verified = true;
    // verified is ANDed over all five runs, so a single failed verify leaves it false.
    const double verify =
        medianMs(5, [&] { verified = verified && update::verifyFile(large, signature, *key); });
    printRatio("update verify 256 MiB vs bare BLAKE2b", verify, bare, 1.2);
    if (!verified)
        std::printf("  the signature did not verify\n");

    // The 1 GiB download: the update path first (streamed), then the same body held in memory.
    if (!writeFile(large, kDownloadBytes) || !sign(large, QStringLiteral("Mehlora.exe")) ||
        !writeFile(served.filePath(QStringLiteral("Updater.exe")), 1024) ||
        !sign(served.filePath(QStringLiteral("Updater.exe")), QStringLiteral("Updater.exe"))) {
        std::printf("cannot prepare the 1 GiB download\n");
        return 1;
    }
    const quint16 port = freePort();
    QProcess http;
    http.setStandardOutputFile(QProcess::nullDevice());
    http.setStandardErrorFile(QProcess::nullDevice());
    http.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("--directory"),
                served.path()});
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Polls every 50 ms for up to 15 s until the server answers a fetch of Updater.exe.
    QDeadlineTimer deadline(15000);
    while (!internet::Client(QStringLiteral("bench"))
                .httpGet(address + QStringLiteral("/Updater.exe"))
                .success()) {
        if (deadline.hasExpired()) {
            std::printf("cannot start the HTTP host on 127.0.0.1\n");
            return 1;
        }
        QThread::msleep(50);
    }
    update::UpdateHost host{address, key, qint64(2) << 30};
    PeakSampler streamed;
    update::DownloadReport report{[](const QString&) {}, [&](int) { streamed.sample(); },
                                  [&](const QString&) { streamed.sample(); }, [] {}};
    // Both peaks are taken relative to this figure and clamped at 0 by qMax.
    const qint64 before = resident();
    update::DownloadOutcome outcome;
    // A single run, as one 1 GiB transfer takes long.
    const double streamedMs = medianMs(1, [&] {
        outcome = update::downloadUpdate(host, program.path() + u'/', QStringLiteral("x86_64"),
                                         QStringLiteral("Version: 1.0.0.0\n"), report);
    });
    const qint64 streamedPeak = qMax<qint64>(0, streamed.peak - before);
    PeakSampler held;
    internet::Control control;
    control.progress = [&](qint64, qint64) { held.sample(); };
    const double inMemoryMs = medianMs(1, [&] {
        const internet::HttpReply reply = internet::Client(QStringLiteral("bench"))
                                              .httpGet(address + QStringLiteral("/Mehlora.exe"), control);
        // One sample after the reply returns, while its whole body is still held, so that peak
        // counts the full body.
        held.peak = qMax(held.peak, resident());
        keep(reply.body.size());
    });
    const qint64 inMemoryPeak = qMax<qint64>(0, held.peak - before);
    const double mib = 1024.0 * 1024.0;
    // The ratio divides by at least 1, so an in-memory peak of 0 cannot divide by zero.
    std::printf(
        "%-44s %9.2f MiB / %9.2f MiB = %5.3fx (report; %s, over %.1f MiB at start, %.0f ms vs %.0f ms)\n",
        "peak resident +, 1 GiB update vs in memory", double(streamedPeak) / mib, double(inMemoryPeak) / mib,
        double(streamedPeak) / double(qMax<qint64>(1, inMemoryPeak)),
        outcome.updaterReady() ? "verified" : "NOT VERIFIED", double(before) / mib, streamedMs, inMemoryMs);
    // The server is stopped whatever the outcome; main returns 0 even when the download did not
    // verify.
    http.kill();
    http.waitForFinished();
    return 0;
}
