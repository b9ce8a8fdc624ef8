// Publishing, the shared list with its lock, withdrawing and the download counts against real
// FTP and HTTP servers on 127.0.0.1; the lock's seconds pass on a counter.
#include "sharing/Publishing.h"
#include "sharing/DownloadCounts.h"
#include "sharing/ListLock.h"
#include "sharing/SharingPeers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace sharing;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The uploader id serves as the folder name on both servers and as the prefix of the uploader's
// own list entries.
const QString kId = s("BerndK7Q2");

// Records what a job reports; its seconds pass at once, with a hook for each one.
struct Recorder {
    QStringList status;
    QList<int> progress;
    int elapsed = 0;
    std::function<void(int second)> onSecond;
    std::atomic<bool> cancel{false};

    // The report's functions point into this Recorder, so it must outlive every job that uses
    // them.
    Report report() {
        Report r;
        r.status = [this](const QString& line) { status.append(line); };
        r.progress = [this](int value) { progress.append(value); };
        // Each call counts one second and passes the new total to onSecond, so second 1 is the
        // first one waited. Once cancel is set, the call returns false without counting.
        r.waitSecond = [this] {
            if (cancel.load())
                return false;
            ++elapsed;
            if (onSecond)
                onSecond(elapsed);
            return true;
        };
        r.cancel = &cancel;
        return r;
    }
};

class Publishing : public WithSharingPeers {
protected:
    Session session() const { return {peers->endpoints(), s("Bernd"), kId, program.path()}; }

    // The three files as prepared for upload.
    SharedFiles files(const QString& name, const QByteArray& page = "<html>") const {
        // Writes the three files under HTML/ and returns the name with their paths in the order
        // mlr, jpg, html.
        const QString base = program.file(s("HTML/") + name);
        program.write(s("HTML/") + name + s(".mlr"), "MLR\r\n");
        program.write(s("HTML/") + name + s(".html"), page);
        program.write(s("HTML/") + name + s(".jpg"), "\xFF\xD8\xFF\xE0 jpeg");
        return {name, base + s(".mlr"), base + s(".jpg"), base + s(".html")};
    }

    // Uploads first and then adds the list entry, both reporting to the same Recorder.
    void publish(const QString& name, Recorder& recorder, const QByteArray& page = "<html>") {
        const Report report = recorder.report();
        uploadFiles(session(), files(name, page), report);
        addToList(session(), name, report);
    }

    QByteArray list() const { return peers->mainRoot.read(s("Rezepte/rezeptliste.txt")); }
    // "OK\r\n" in sync.ini marks the lock as free; any other name in it is reported as the writer
    // holding the lock.
    QByteArray lock() const { return peers->mainRoot.read(s("Rezepte/sync.ini")); }
    void setLock(const char* text) const { peers->mainRoot.write(s("Rezepte/sync.ini"), text); }

    TempDir program;
};
} // namespace

TEST_F(Publishing, PublishingPutsTheFilesOnBothServersAndTheEntryInTheList) {
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), "Anna1#Zopf\r\n");
    Recorder recorder;
    publish(s("Brot"), recorder);
    // Each file is byte-equal on the main server under WordPress_01/Rezepte/<id>/ and on the
    // backup under Rezepte/<id>/.
    for (const char* extension : {".mlr", ".html", ".jpg"}) {
        EXPECT_EQ(peers->mainRoot.read(s("WordPress_01/Rezepte/BerndK7Q2/Brot") + s(extension)),
                  program.read(s("HTML/Brot") + s(extension)))
            << extension;
        EXPECT_EQ(peers->backupRoot.read(s("Rezepte/BerndK7Q2/Brot") + s(extension)),
                  program.read(s("HTML/Brot") + s(extension)))
            << extension;
    }
    EXPECT_EQ(list(), "Anna1#Zopf\r\nBerndK7Q2#Brot\r\n");
    EXPECT_EQ(lock(), "OK\r\n");
    // The main server's uploads come first, then "Sicherungs Kopie...." and the same three uploads
    // for the backup; the picture notice precedes each .jpg.
    EXPECT_EQ(recorder.status,
              QStringList({s("Brot.mlr copiert"), s("Brot.html copiert"),
                           s("Lade Bild Hoch... Das kann etwas dauern"), s("Brot.jpg copiert"),
                           s("Sicherungs Kopie...."), s("Brot.mlr copiert"), s("Brot.html copiert"),
                           s("Lade Bild Hoch... Das kann etwas dauern"), s("Brot.jpg copiert"),
                           s("Daten hoch geladen"), s("Bereite schreiben in die Liste vor"),
                           s("Dein Rezept ist in der Liste aufgenommen"), s("Fertig")}));
    EXPECT_EQ(recorder.progress, QList<int>({20, 30, 40, 50, 60, 70, 70, 100}));
    EXPECT_EQ(recorder.elapsed, 0) << "a missing lock file counts as free";
    // readPublished gives only the recipe names under the uploader's own id.
    EXPECT_EQ(readPublished(session())->recipes, QStringList({s("Brot")}));

    // The same recipe again: its files are replaced, the list keeps one entry.
    Recorder again;
    // Publishing again replaces the page and still leaves a single entry in the list.
    publish(s("Brot"), again, "<html>neu");
    EXPECT_EQ(peers->mainRoot.read(s("WordPress_01/Rezepte/BerndK7Q2/Brot.html")), "<html>neu");
    EXPECT_EQ(list(), "Anna1#Zopf\r\nBerndK7Q2#Brot\r\n");
}

// With no list on the server, the list is created holding the single new entry.
TEST_F(Publishing, TheFirstRecipeCreatesTheList) {
    Recorder recorder;
    publish(s("Brot"), recorder);
    EXPECT_EQ(list(), "BerndK7Q2#Brot\r\n");
}

TEST_F(Publishing, AWriterWhoReleasesTheLockIsWaitedFor) {
    setLock("Anna\r\n");
    Recorder recorder;
    // Released at second 25, the lock is taken only at second 30, so it is read again at intervals
    // rather than every second. Until it is taken, the list file does not even exist.
    recorder.onSecond = [&](int second) {
        if (second == 25)
            setLock("OK\r\n");
        // Until the lock is ours, nobody has touched the list.
        if (second < 30) {
            EXPECT_FALSE(peers->mainRoot.exists(s("Rezepte/rezeptliste.txt")));
        }
    };
    publish(s("Brot"), recorder);
    EXPECT_EQ(recorder.elapsed, 30);
    EXPECT_TRUE(recorder.status.contains(s("Anna schreibt gerade in die Liste")));
    EXPECT_TRUE(recorder.status.contains(s("und wir warten")));
    // The lock is taken right at second 30, so the message about a 30-second wait never appears.
    EXPECT_FALSE(recorder.status.contains(s("wir warten jetzt schon 30 Sekunden :/")));
    EXPECT_EQ(list(), "BerndK7Q2#Brot\r\n");
    EXPECT_EQ(lock(), "OK\r\n");
}

TEST_F(Publishing, WhileWaitingTheLockMayPassToAnotherWriter) {
    setLock("Anna\r\n");
    Recorder recorder;
    // Carla takes the lock at second 15, and it is free at 45 and taken at 50. The change of
    // writer is reported as kOtherWriter followed by the new writer's line.
    recorder.onSecond = [&](int second) {
        if (second == 15)
            setLock("Carla\r\n");
        if (second == 45)
            setLock("OK\r\n");
    };
    publish(s("Brot"), recorder);
    EXPECT_EQ(recorder.elapsed, 50);
    const qsizetype other = recorder.status.indexOf(listlock::kOtherWriter);
    ASSERT_GE(other, 0);
    EXPECT_EQ(recorder.status.at(other + 1), s("Carla schreibt gerade in die Liste"));
    EXPECT_EQ(list(), "BerndK7Q2#Brot\r\n");
}

// Nobody releases the lock, yet after 60 seconds it is taken anyway, the entry is appended and the
// lock is set free.
TEST_F(Publishing, ALockKeptForSixtySecondsIsTakenOver) {
    setLock("Anna\r\n");
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), "Anna1#Zopf\r\n");
    Recorder recorder;
    publish(s("Brot"), recorder);
    EXPECT_EQ(recorder.elapsed, 60);
    EXPECT_EQ(list(), "Anna1#Zopf\r\nBerndK7Q2#Brot\r\n");
    EXPECT_EQ(lock(), "OK\r\n");
}

TEST_F(Publishing, ClosingDuringTheWaitLeavesListAndLockAlone) {
    setLock("Anna\r\n");
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), "Anna1#Zopf\r\n");
    Recorder recorder;
    // Cancel is set during second 12, so the next wait returns false and elapsed stays 12; neither
    // the list nor the lock changes.
    recorder.onSecond = [&](int second) {
        if (second == 12)
            recorder.cancel = true;
    };
    addToList(session(), s("Brot"), recorder.report());
    EXPECT_EQ(recorder.elapsed, 12);
    EXPECT_EQ(list(), "Anna1#Zopf\r\n");
    EXPECT_EQ(lock(), "Anna\r\n");
}

// Only ticked names under the uploader's own id go. Anna1#Brot shares a name with a ticked entry
// and stays.
TEST_F(Publishing, WithdrawingRemovesOnlyTheTickedEntriesOfTheUploader) {
    const QByteArray before = "BerndK7Q2#Brot\r\nAnna1#Brot\r\nBerndK7Q2#Zopf\r\nBerndK7Q2#Stollen\r\n";
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), before);
    // The uploader's own names, in list order.
    EXPECT_EQ(readPublished(session())->recipes, QStringList({s("Brot"), s("Zopf"), s("Stollen")}));
    Recorder recorder;
    withdraw(session(), {s("Brot"), s("Stollen")}, recorder.report());
    EXPECT_EQ(list(), "Anna1#Brot\r\nBerndK7Q2#Zopf\r\n");
    EXPECT_EQ(lock(), "OK\r\n");
    EXPECT_EQ(recorder.status, QStringList({s("Bereite löschen vor"), s("BerndK7Q2#Brot gelöscht"),
                                            s("BerndK7Q2#Stollen gelöscht"), s("löschen beendet")}));
}

TEST_F(Publishing, AListThatCannotBeDownloadedIsNotReplaced) {
    const QByteArray before = "Anna1#Zopf\r\nCarla3#Torte\r\n";
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), before);
    // A stale local copy that must not be taken for the server's list.
    program.write(s("HTML/rezeptliste.old"), "BerndK7Q2#Alt\r\n");
    // The stale copy is removed and a folder put in its place, so downloading the list to that
    // path fails.
    QFile::remove(program.file(s("HTML/rezeptliste.old")));
    QDir().mkpath(program.file(s("HTML/rezeptliste.old")));
    Recorder recorder;
    publish(s("Brot"), recorder);
    // With the list unread, nothing is written to it. The lock is still set free, and kListNotRead
    // is reported instead of the success line.
    EXPECT_EQ(list(), before);
    EXPECT_EQ(lock(), "OK\r\n");
    EXPECT_TRUE(recorder.status.contains(kListNotRead));
    EXPECT_FALSE(recorder.status.contains(s("Dein Rezept ist in der Liste aufgenommen")));

    Recorder withdrawing;
    // Withdrawing with an unreadable list leaves it alone as well.
    withdraw(session(), {s("Zopf")}, withdrawing.report());
    EXPECT_EQ(list(), before);
}

TEST_F(Publishing, AFailedListUploadPutsTheDownloadedListBack) {
    const QByteArray before = "Anna1#Zopf\r\nCarla3#Torte\r\n";
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), before);
    // The new list cannot even be written locally, after the server's list was taken.
    QDir().mkpath(program.file(s("HTML/rezeptliste.txt")));
    Recorder recorder;
    publish(s("Brot"), recorder);
    EXPECT_EQ(list(), before);
    EXPECT_EQ(lock(), "OK\r\n");
    // After kListUploadFailed comes a line with the cause and then kListRestored; the server again
    // holds exactly the old bytes.
    const qsizetype failed = recorder.status.indexOf(kListUploadFailed);
    ASSERT_GE(failed, 0);
    EXPECT_FALSE(recorder.status.at(failed + 1).isEmpty());
    EXPECT_EQ(recorder.status.at(failed + 2), kListRestored);
}

TEST_F(Publishing, DownloadCountsAreReadFromTheSite) {
    // A counter reads its first number: "17\n3.1.2026" gives 17 and "12abc" gives 12. Stollen has
    // no file and gives 0. Rows are indices into the given names.
    peers->mainRoot.write(s("WordPress_01/Rezepte/BerndK7Q2/Brotcounter.ini"), "17\n3.1.2026");
    peers->mainRoot.write(s("WordPress_01/Rezepte/BerndK7Q2/Zopfcounter.ini"), "12abc");
    QStringList status;
    QList<int> ranges;
    QMap<int, int> counts;
    const CountReport report{[&](const QString& line) { status.append(line); },
                             [&](int last) { ranges.append(last); },
                             [&](int row, int count) { counts.insert(row, count); }};
    readDownloadCounts(peers->endpoints().site, kId, {s("Brot"), s("Zopf"), s("Stollen")}, report, nullptr);
    EXPECT_EQ(counts, (QMap<int, int>{{0, 17}, {1, 12}, {2, 0}}));
    // The range callback gets the index of the last row, 2 for three names.
    EXPECT_EQ(ranges, QList<int>({2}));
    EXPECT_EQ(status,
              QStringList({s("*Ich schaue wie oft deine Rezepte gedownloadet wurden"), s("*alles gelesen")}));

    status.clear();
    ranges.clear();
    counts.clear();
    // With no names there are still both status lines, the range is -1, and no counts are
    // reported.
    readDownloadCounts(peers->endpoints().site, kId, QStringList(), report, nullptr);
    EXPECT_EQ(status.size(), 2);
    EXPECT_EQ(ranges, QList<int>({-1}));
    EXPECT_TRUE(counts.isEmpty());
}

// Anyone with the shared account can write the list: what is read of it stays bounded, and the
// list on the server is left as it is.
TEST_F(Publishing, AHostileListIsReadOnlyWithinBounds) {
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "BerndK7Q2#Rezept" + QByteArray::number(i) + "\r\n";
    // One valid entry followed by kListMaxBytes of 'x', which puts the whole list past the byte
    // limit.
    const QByteArray huge = "BerndK7Q2#Brot\r\n" + QByteArray(kListMaxBytes, 'x');
    // "one line too many" cuts before Rezept201, leaving Rezept0–Rezept200, 201 lines, shown as
    // 200 with kListCut. "exactly the bound" leaves 200 lines and no notice. The oversized list
    // yields no rows and kListTooLarge.
    const struct {
        const char* name;
        QByteArray list;
        int rows;
        QString lastRow;
        QString notice;
    } cases[] = {
        {"100,000 lines", many, kMaxShownRecipes, s("Rezept199"), kListCut},
        {"one line too many", many.left(many.indexOf("BerndK7Q2#Rezept201\r\n")), kMaxShownRecipes,
         s("Rezept199"), kListCut},
        {"exactly the bound", many.left(many.indexOf("BerndK7Q2#Rezept200\r\n")), kMaxShownRecipes,
         s("Rezept199"), QString()},
        {"over 4 MB", huge, 0, QString(), kListTooLarge},
    };
    for (const auto& c : cases) {
        peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), c.list);
        const std::optional<Published> published = readPublished(session());
        ASSERT_TRUE(published) << c.name;
        EXPECT_EQ(published->recipes.size(), c.rows) << c.name;
        // With no rows, value(-1) gives an empty string, which matches QString().
        EXPECT_EQ(published->recipes.value(c.rows - 1), c.lastRow) << c.name;
        EXPECT_EQ(published->notice, c.notice) << c.name;
        // Reading leaves the server's list byte for byte as it was.
        EXPECT_EQ(list(), c.list) << c.name;
    }
}

// A host that takes the connection and never answers must not hold the dialog for half a minute.
TEST(ListHost, ASilentHostReadsAsNoConnectionWithinItsLimit) {
    // Accepts the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    Endpoints endpoints;
    endpoints.listHost = s("http://127.0.0.1:%1").arg(silent.serverPort());
    QElapsedTimer clock;
    clock.start();
    // readListLock gives up with kNoConnection at its own time limit: the time taken is at least
    // kListHostTimeLimit less 100 ms, and under 10 s.
    EXPECT_EQ(readListLock(endpoints), listlock::kNoConnection);
    // Without a limit of its own the read hung on for the 30 s of a stalled transfer.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GE(clock.elapsed(), kListHostTimeLimit.count() - 100);
}

TEST(PublishingWithoutBackup, ABackupServerThatIsDownLeavesErrorLinesAndPublishingGoesOn) {
    SharingPeers peers;
    // Only the backup is stopped; the main server keeps running.
    peers.stopBackup();
    TempDir program;
    const QString base = program.file(s("HTML/Brot"));
    for (const char* extension : {".mlr", ".html", ".jpg"})
        program.write(s("HTML/Brot") + s(extension), "x");
    const Session session{peers.endpoints(), s("Bernd"), kId, program.path()};
    Recorder recorder;
    uploadFiles(session, {s("Brot"), base + s(".mlr"), base + s(".jpg"), base + s(".html")},
                recorder.report());
    addToList(session, s("Brot"), recorder.report());
    EXPECT_EQ(recorder.status.mid(4, 8),
              QStringList({s("Sicherungs Kopie...."), s("FTP Verbindung gescheitert"), s("Brot.mlr error.."),
                           s("FTP Verbindung gescheitert"), s("Brot.html error.."),
                           s("Lade Bild Hoch... Das kann etwas dauern"), s("FTP Verbindung gescheitert"),
                           s("Brot.jpg error..")}));
    EXPECT_EQ(peers.mainRoot.read(s("Rezepte/rezeptliste.txt")), "BerndK7Q2#Brot\r\n");
    EXPECT_TRUE(peers.mainRoot.exists(s("WordPress_01/Rezepte/BerndK7Q2/Brot.jpg")));

    // Without a main server nothing can be written, and nothing is claimed.
    peers.stopMain();
    Recorder offline;
    addToList(session, s("Zopf"), offline.report());
    EXPECT_TRUE(offline.status.contains(kListNotRead));
    EXPECT_EQ(peers.mainRoot.read(s("Rezepte/rezeptliste.txt")), "BerndK7Q2#Brot\r\n");
}
