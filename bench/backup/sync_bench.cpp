// Synchronisation of two trees of 10,000 recipes and 2,000 pictures against rsync and unison.
#include "BenchSupport.h"
#include "backup/SyncEngine.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

// Recipe number modulo kFolders picks the folder, so recipes land round-robin in 20 folders, and
// picture i sits beside recipe i under the same base name, for example "Gruppe7/Rezept 7.jpg" next
// to "Gruppe7/Rezept 7.mlr".
constexpr int kRecipes = 10000;
constexpr int kPictures = 2000;
constexpr int kFolders = 20;

// Only the minute of the save stamp varies, zero-padded to two digits: minute 5 gives "04:05:11".
// A later minute is how change() marks a file as newer.
QByteArray recipeBytes(int number, int minute) {
    return QStringLiteral(
               "MLR\r\nAngelegt#Meister#2026.11.02 04:%1:11\r\nTeig %2\r\n#Einwage#\r\nStück#60#2\r\n"
               "#Rezept#\r\nWeizenmehl#1000\r\nWasser#600\r\nHefe#40\r\nSalz#20\r\n#Toleranz#\r\n1\r\n"
               "#Notizen#\r\nGare 45 min\r\n")
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(number)
        .toUtf8();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed open or a short write aborts, so no timing ever runs on a half-built tree.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

QString folderOf(const QString& workspace, int number) {
    return workspace + QStringLiteral("/Gruppe%1/").arg(number % kFolders);
}

void makeTree(const QString& workspace) {
    // The fixed seed gives every run the same picture sizes and bytes. Sizes run from 1 KiB to 100
    // KiB inclusive, hence the +1 on the exclusive upper bound.
    QRandomGenerator random(42);
    for (int f = 0; f < kFolders; ++f)
        QDir().mkpath(folderOf(workspace, f));
    for (int i = 0; i < kRecipes; ++i)
        write(folderOf(workspace, i) + QStringLiteral("Rezept %1.mlr").arg(i), recipeBytes(i, 20));
    for (int i = 0; i < kPictures; ++i) {
        QByteArray picture(random.bounded(1024, 100 * 1024 + 1), '\0');
        for (char& byte : picture)
            byte = static_cast<char>(random.bounded(256));
        write(folderOf(workspace, i) + QStringLiteral("Rezept %1.jpg").arg(i), picture);
    }
}

// Changes 100 recipes on one side with a later save stamp.
void change(const QString& workspace, int first, int minute) {
    // Writes recipes first to first+99. The callers use 0 on the computer and 5000 on each backup,
    // so the two sets never overlap.
    for (int i = first; i < first + 100; ++i)
        write(folderOf(workspace, i) + QStringLiteral("Rezept %1.mlr").arg(i), recipeBytes(i, minute));
}

double timeMs(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void run(const QString& command) {
    // A non-zero exit status, for example from a missing rsync or unison, ends the whole benchmark
    // instead of timing a failed command.
    if (std::system(command.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(command));
        std::exit(1);
    }
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Single quotes keep paths with spaces, such as "Rezept 1", as one shell argument.
QString quoted(const QString& path) { return u'\'' + path + u'\''; }

// Times one complete engine run. An unfinished run aborts the process, and `rows`, when given,
// receives the number of result rows.
double synchronise(const QString& computer, const QString& base, std::size_t* rows = nullptr) {
    return timeMs([&] {
        const SyncResult result = SyncEngine(computer, base).run();
        if (!result.finished)
            std::abort();
        if (rows)
            *rows = result.rows.size();
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString computer = root + QStringLiteral("/prog/KW-Rezepte/Backstube");
    std::printf("laying out %d recipes and %d pictures...\n", kRecipes, kPictures);
    makeTree(computer);
    run(QStringLiteral("sync")); // both sides start from the page cache, not from half-written data

    // First synchronisation into an empty backup place, against rsync -a of the same tree.
    QDir().mkpath(root + QStringLiteral("/stick"));
    // The source has no trailing slash, so rsync creates Backstube inside KW-Rezepte. That gives
    // the same relative layout as the stick, which the change step relies on.
    QDir().mkpath(root + QStringLiteral("/rsync/KW-Rezepte"));
    const double rsyncFirst = timeMs([&] {
        run(QStringLiteral("rsync -a %1 %2")
                .arg(quoted(computer), quoted(root + QStringLiteral("/rsync/KW-Rezepte/"))));
    });
    std::size_t rows = 0;
    // The untimed rsync run happens first, so both copies start from the same page cache.
    const double mineFirst = synchronise(computer, root + QStringLiteral("/stick/"), &rows);
    std::printf("first run copied %zu files\n", rows);
    printRatio("first run vs rsync -a", mineFirst, rsyncFirst, 1.5);

    // Nothing to do: against unison after its own first run, and against rsync -a.
    const QString unisonHome = root + QStringLiteral("/unison-home");
    QDir().mkpath(unisonHome);
    const QString unisonReplica = root + QStringLiteral("/unison");
    const QString unison =
        QStringLiteral("UNISON=%1 unison %2 %3 -batch -times -perms 0 -silent -ui text >/dev/null 2>&1")
            .arg(quoted(unisonHome), quoted(computer), quoted(unisonReplica));
    // UNISON points at a private home, so its archive lives in the temporary folder. This first
    // run is untimed, so the idle rounds measure only its scan for changes.
    run(unison); // its first run builds its archive
    const QString rsyncIdleCommand =
        QStringLiteral("rsync -a %1 %2")
            .arg(quoted(computer), quoted(root + QStringLiteral("/rsync/KW-Rezepte/")));
    // Medians of alternating runs: other work on the machine hits all three alike.
    std::vector<double> unisonTimes, rsyncTimes, mineTimes;
    // The fixed order unison, rsync, engine repeats seven times, and each median is the fourth of
    // the seven sorted times.
    for (int round = 0; round < 7; ++round) {
        unisonTimes.push_back(timeMs([&] { run(unison); }));
        rsyncTimes.push_back(timeMs([&] { run(rsyncIdleCommand); }));
        mineTimes.push_back(synchronise(computer, root + QStringLiteral("/stick/"), &rows));
        // A non-empty idle run is only printed; the timings still count.
        if (rows != 0)
            std::printf("idle run unexpectedly had %zu rows\n", rows);
    }
    const double unisonIdle = median(unisonTimes);
    const double rsyncIdle = median(rsyncTimes);
    const double mineIdle = median(mineTimes);
    printRatio("nothing to do vs unison -batch", mineIdle, unisonIdle, 1.5);
    printRatio("nothing to do vs rsync -a", mineIdle, rsyncIdle, 1.2);

    // 100 changed files on each side.
    change(computer, 0, 30);
    // The same 100 recipes change on every backup copy, so the engine, unison and rsync each face
    // the same edits.
    change(root + QStringLiteral("/stick/KW-Rezepte/Backstube"), 5000, 31);
    change(unisonReplica, 5000, 31);
    change(root + QStringLiteral("/rsync/KW-Rezepte/Backstube"), 5000, 31);
    const double mineChanged = synchronise(computer, root + QStringLiteral("/stick/"), &rows);
    std::printf("changed run had %zu rows\n", rows);
    // Each tool runs once on the changed trees. These figures are reported without a limit. rsync
    // copies only from the computer to the backup, so its side does not carry the backup's own 100
    // changes back.
    const double unisonChanged = timeMs([&] { run(unison); });
    const double rsyncChanged = timeMs([&] {
        run(QStringLiteral("rsync -a %1 %2")
                .arg(quoted(computer), quoted(root + QStringLiteral("/rsync/KW-Rezepte/"))));
    });
    printReport("100 changed per side vs unison -batch", mineChanged, unisonChanged);
    printReport("100 changed per side vs rsync -a", mineChanged, rsyncChanged);
    return 0;
}
