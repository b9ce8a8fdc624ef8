/*
 * Checks how removable volumes are found, how a marked stick triggers a login and a
 * synchronisation, and how the volume poll spots new sticks. The first tests pass path lists and a
 * mount table straight to the volumes functions and compare the filtered, sorted and
 * slash-terminated results. The fixture makes folders that stand in for volumes, marks some with a
 * USB.ini at their root, and runs checkForSyncStick with steps that record each call into events.
 * Login answers come from a queue. The VolumeWatch tests show that only a root missing from the
 * previous poll counts as an arrival, and that a poll made during an examination is put off.
 */
#include "backup/StickCheck.h"
#include "platform/Volumes.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace stick;

namespace {
// Builds strings from UTF-8 literals, so that umlauts in paths and captions survive the
// conversion.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(RemovableVolumes, RootsBelowMediaRunMediaAndMntInTheOrderOfTheirPaths) {
    // Most entries must be dropped: "/", "/boot/efi", "/run/user/1000", the bare "/mnt", "/mnt/"
    // and "/media/" folders themselves, and "/media/../home", which only looks as if it lies below
    // /media.
    const QStringList mounted = {s("/"),
                                 s("/media/anna/STICK B"),
                                 s("/boot/efi"),
                                 s("/run/media/anna/Karte/"),
                                 s("/media/anna/STICK A"),
                                 s("/mnt"),
                                 s("/mnt/"),
                                 s("/media/"),
                                 s("/mnt/sicherung"),
                                 s("/media/../home"),
                                 s("/run/user/1000")};
    // The result is sorted by path, so "STICK A" comes before "STICK B" although B was listed
    // first. Every root gains a trailing "/".
    EXPECT_EQ(volumes::removableOf(mounted),
              (QStringList{s("/media/anna/STICK A/"), s("/media/anna/STICK B/"), s("/mnt/sicherung/"),
                           s("/run/media/anna/Karte/")}));
}

TEST(RemovableVolumes, MountTableGivesTheMountPointsWithTheirEscapesUndone) {
    // Each line is device, mount point, type and options. In the mount point, \040 is a space,
    // \134 a backslash and \303\244 the two UTF-8 bytes of ä. The empty line and the one-field
    // line "kaputt" give no entry.
    const QByteArray table = "/dev/sda2 / ext4 rw,relatime 0 0\n"
                             "/dev/sdb1 /media/anna/MEIN\\040STICK vfat rw,nosuid 0 0\n"
                             "/dev/sdc1 /media/anna/B\\303\\244cker\\134Karte vfat rw 0 0\n"
                             "/dev/sdd1 /mnt/alt\\374 vfat rw 0 0\n"
                             "\n"
                             "kaputt\n";
    // The lone byte \374 is not valid UTF-8; it comes back as the character 0xDCFC instead of
    // being lost.
    EXPECT_EQ(volumes::mountPointsOf(table),
              (QStringList{s("/"), s("/media/anna/MEIN STICK/"), s("/media/anna/Bäcker\\Karte/"),
                           "/mnt/alt" + QString(QChar(0xDCFC)) + "/"}));
    // The system's own table: the root is always there.
    QFile mounts("/proc/self/mounts");
    // Reads the live mount table of the test process. Only the root is asserted because every
    // other entry differs from machine to machine.
    ASSERT_TRUE(mounts.open(QIODevice::ReadOnly));
    EXPECT_TRUE(volumes::mountPointsOf(mounts.readAll()).contains(s("/")));
}

TEST(RemovableVolumes, TestsLetFoldersStandInForMountedRoots) {
    TempDir a, b;
    // The replacement source returns b twice and a without its trailing slash. removableRoots must
    // drop the duplicate, add back the slash and sort.
    volumes::setRemovableRootSource([&] { return QStringList{b.path(), a.path().chopped(1), b.path()}; });
    QStringList expected = {a.path(), b.path()};
    expected.sort();
    EXPECT_EQ(volumes::removableRoots(), expected);
    // An empty function restores the real source. The loop then shows that neither temporary
    // folder is still reported.
    volumes::setRemovableRootSource({});
    for (const QString& root : volumes::removableRoots())
        EXPECT_FALSE(root == a.path() || root == b.path());
}

class StickCheckTest : public ::testing::Test {
protected:
    // Returns the volume path with a trailing "/". A marked volume gets an empty USB.ini directly
    // in its root.
    QString volume(const QString& name, bool marked) {
        const QString root = dir.file(name + "/");
        QDir().mkpath(root);
        if (marked)
            dir.write(name + "/USB.ini", "");
        return root;
    }
    // Each step appends one line to events. Once the passwords queue is empty, login answers
    // false, so a login the test did not script behaves like a cancel.
    StickSteps steps() {
        StickSteps steps;
        steps.hideSplash = [this] { events.append("splash"); };
        steps.login = [this](const QString& caption) {
            events.append("login " + caption);
            return passwords.isEmpty() ? false : passwords.takeFirst();
        };
        steps.synchronise = [this](const QString& computerSide, const QString& backupBase) {
            events.append("sync " + computerSide + " | " + backupBase);
        };
        return steps;
    }

    TempDir dir;
    QStringList events;
    QList<bool> passwords; // true: the typed password belongs to a user
    // checkForSyncStick is expected to pass program + "KW-Rezepte/" + workspace as the computer
    // side; this value is what the sync lines are compared against.
    const QString program = s("/opt/Mehlora/");
    const QString computer = s("/opt/Mehlora/KW-Rezepte/Bäckerei");
};

// The splash is hidden once, before the first login. The unmarked F gets no login. Each marked
// volume gets its own login followed by its sync, and the return value lists the synchronised
// volumes in order.
TEST_F(StickCheckTest, TwoMarkedVolumesAreSynchronisedOneAfterTheOther) {
    const QString first = volume("E", true);
    const QString plain = volume("F", false);
    const QString second = volume("G", true);
    passwords = {true, true};
    EXPECT_EQ(checkForSyncStick({first, plain, second}, program, s("Bäckerei"), steps()),
              (QStringList{first, second}));
    EXPECT_EQ(events, (QStringList{"splash", "login USB Stick erkannt an " + first,
                                   "sync " + computer + " | " + first, "login USB Stick erkannt an " + second,
                                   "sync " + computer + " | " + second}));
}

TEST_F(StickCheckTest, MarkerInASubfolderOrAsAFolderDoesNotCount) {
    const QString nested = volume("E", false);
    dir.write("E/Sicherung/USB.ini", "");
    const QString folder = volume("F", false);
    QDir().mkpath(folder + "USB.ini");
    EXPECT_FALSE(isMarked(nested));
    EXPECT_FALSE(isMarked(folder));
    EXPECT_TRUE(isMarked(volume("G", true).chopped(1)));
    EXPECT_EQ(checkForSyncStick({nested, folder}, program, s("Bäckerei"), steps()), QStringList());
    EXPECT_EQ(events, QStringList{"splash"}) << "the splash goes on every arrival";
}

TEST_F(StickCheckTest, CancelOrAnUnknownPasswordEndsTheExamination) {
    const QString first = volume("E", true);
    const QString second = volume("F", true);
    // The first answer is false, so the examination stops at E and F is never asked for, even
    // though a true answer is still queued.
    passwords = {false, true};
    EXPECT_EQ(checkForSyncStick({first, second}, program, s("Bäckerei"), steps()), QStringList());
    EXPECT_EQ(events, (QStringList{"splash", "login USB Stick erkannt an " + first}));

    // After a first synchronisation, a cancel at the second stick ends it there.
    events.clear();
    // With three sticks, E is synchronised, the login for F is cancelled and G is never reached.
    // The result holds E alone.
    passwords = {true, false};
    const QString third = volume("G", true);
    EXPECT_EQ(checkForSyncStick({first, second, third}, program, s("Bäckerei"), steps()), QStringList{first});
    EXPECT_EQ(events,
              (QStringList{"splash", "login USB Stick erkannt an " + first,
                           "sync " + computer + " | " + first, "login USB Stick erkannt an " + second}));
}

TEST(VolumeWatch, AnArrivalIsARootTheLastPollDidNotSee) {
    // The roots passed to the constructor count as already seen. A poll returns true, and hands
    // the whole current list to examine, only when some root did not appear in the previous poll.
    VolumeWatch watch({s("/media/a/E/")});
    QList<QStringList> examined;
    const auto examine = [&](const QStringList& roots) { examined.append(roots); };
    EXPECT_FALSE(watch.poll({s("/media/a/E/")}, examine)) << "mounted at start: no arrival";
    EXPECT_TRUE(watch.poll({s("/media/a/E/"), s("/media/a/F/")}, examine));
    EXPECT_FALSE(watch.poll({s("/media/a/E/"), s("/media/a/F/")}, examine));
    EXPECT_FALSE(watch.poll({s("/media/a/F/")}, examine)) << "a removal is no arrival";
    // E was missing from the poll before, so it counts as new again. The remembered set follows
    // the last poll, not the history of all polls.
    EXPECT_TRUE(watch.poll({s("/media/a/E/"), s("/media/a/F/")}, examine)) << "plugged in again";
    EXPECT_EQ(examined, (QList<QStringList>{{s("/media/a/E/"), s("/media/a/F/")},
                                            {s("/media/a/E/"), s("/media/a/F/")}}));
}

// Calls poll again from inside examine, as a dialog's event loop would. That inner poll returns
// false without starting a second examination, and it does not record F as seen: the next outer
// poll still reports F as an arrival.
TEST(VolumeWatch, PollsDuringAnExaminationWaitForItsEnd) {
    VolumeWatch watch({});
    int examinations = 0;
    std::function<void(const QStringList&)> examine = [&](const QStringList&) {
        ++examinations;
        // A dialog of the examination lets the poll timer through; a stick comes meanwhile.
        EXPECT_TRUE(watch.examining());
        EXPECT_FALSE(watch.poll({s("/media/a/E/"), s("/media/a/F/")}, examine));
    };
    EXPECT_TRUE(watch.poll({s("/media/a/E/")}, examine));
    EXPECT_EQ(examinations, 1);
    EXPECT_FALSE(watch.examining());
    // The stick that came during the examination is an arrival for the next poll.
    EXPECT_TRUE(
        watch.poll({s("/media/a/E/"), s("/media/a/F/")}, [&](const QStringList&) { ++examinations; }));
    EXPECT_EQ(examinations, 2);
}

TEST(StickCheck, ComputerSideIsTheWorkspaceBelowKwRezepte) {
    // The program folder gives the same result with or without its trailing slash.
    EXPECT_EQ(computerSideOf(s("/opt/Mehlora/"), s("Konditorei")), s("/opt/Mehlora/KW-Rezepte/Konditorei"));
    EXPECT_EQ(computerSideOf(s("/opt/Mehlora"), s("Konditorei")), s("/opt/Mehlora/KW-Rezepte/Konditorei"));
}
