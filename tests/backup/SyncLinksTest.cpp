/*
 * Checks that symbolic links on either side of a sync are reported as skipped rows and are never
 * followed, overwritten or deleted. A folder "draussen" outside both trees holds the link targets;
 * the computer side links to it by folder and by file and has a self-link, while the stick links
 * to it, to a file in it and to its parent. The sync runs twice, rows are split by status and
 * compared sorted, and the outside folder and the stick listing are checked afterwards.
 */
#include "SyncFixture.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The status text every skipped-link row carries; rows are split by comparing against it.
const char* kSkipped = "Verknüpfung übersprungen";

QStringList contentOf(const QString& folder) {
    QStringList files;
    // QDir::System keeps broken links in the listing, so a vanished target does not hide its link.
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        QFile file(folder + '/' + name);
        // Each entry becomes "name=bytes", empty when it cannot be opened, so both a changed file
        // and a removed one alter the list.
        files.append(name + '=' + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()));
    }
    return files;
}
} // namespace

TEST_F(SyncFixture, LinksOnBothSidesAreListedOnceAndNeverFollowed) {
    const QString outside = dir.file("draussen");
    dir.write("draussen/Geheim.mlr", recipe("2026.11.02 04:20:11", "Geheim\r\n"));
    dir.write("draussen/Teig.mlr", recipe("2026.11.02 04:20:11", "Teig\r\n"));

    onComputer("Brot.mlr", recipe("2026.11.02 04:20:11"));
    // The stick's Grund is a link, so copying this file there would have to pass through it.
    onComputer("Grund/Zopf.mlr", recipe("2026.11.02 04:20:11")); // the stick's "Grund" is a link
    // Same body as draussen/Teig.mlr but another stamp, so the copy must come from here, not
    // through a link.
    onComputer("ARCHIV/Teig1.mlr", recipe("2026.11.20 10:00:00", "Teig\r\n")); // as the linked Teig.mlr
    ASSERT_TRUE(QFile::link(outside, computer() + "/Extern"));
    ASSERT_TRUE(QFile::link(outside + "/Geheim.mlr", computer() + "/Fremd.mlr"));
    // Points at the workspace itself; following it would recurse.
    ASSERT_TRUE(QFile::link(".", computer() + "/Schleife"));
    const QString backupSide = base() + "KW-Rezepte/Backstube";
    QDir().mkpath(backupSide);
    ASSERT_TRUE(QFile::link(outside, backupSide + "/Grund"));
    ASSERT_TRUE(QFile::link(outside + "/Geheim.mlr", backupSide + "/Semmel.mlr"));
    // Points at the stick workspace's parent, a loop upward.
    ASSERT_TRUE(QFile::link("..", backupSide + "/Kreis"));
    // A regular file on the stick whose computer counterpart is a link; copying it back would
    // replace that link.
    dir.write(scope + "stick/KW-Rezepte/Backstube/Fremd.mlr", recipe("2026.12.01 00:00:00", "Stick\r\n"));
    const QStringList outsideBefore = contentOf(outside);

    // Run 2 shows that links are reported again and still failing copies recur, while copies
    // finished in run 1 are not repeated.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const SyncResult result = runSync();
        // The two copies through links fail, so the run is not done.
        EXPECT_FALSE(result.finished);
        // The two rows in `failing` below.
        EXPECT_EQ(result.notCopied, 2);
        QStringList skipped;
        QStringList others;
        for (const SyncRow& row : result.rows)
            (row.status == kSkipped ? skipped : others)
                .append(QString::number(static_cast<int>(row.icon)) + '|' + row.recipe + '|' +
                        row.originalPath + '|' + row.backupPath);
        skipped.sort();
        others.sort();
        EXPECT_EQ(
            skipped,
            (QStringList{"3|Extern|" + computer() + "/Extern|", "3|Fremd.mlr|" + computer() + "/Fremd.mlr|",
                         "3|Grund||" + backupSide + "/Grund", "3|Kreis||" + backupSide + "/Kreis",
                         "3|Schleife|" + computer() + "/Schleife|",
                         "3|Semmel.mlr||" + backupSide + "/Semmel.mlr"}));
        // Nothing goes through the stick's "Grund", and no file replaces the link "Fremd.mlr": those
        // copies fail visibly.
        const QStringList failing = {"3|Fremd.mlr|KW-Rezepte/Backstube/|" + computer() + "/Fremd.mlr",
                                     "3|Zopf.mlr|" + computer() + "/Grund/Zopf.mlr|" + backupSide +
                                         "/Grund/Zopf.mlr"};
        // Brot.mlr and Teig1.mlr are copied in run 1 only; run 2 finds them already on the stick.
        if (run == 1)
            EXPECT_EQ(others,
                      QStringList({"0|Brot.mlr|" + computer() + "/Brot.mlr|" + backupSide + "/Brot.mlr",
                                   "0|Teig1.mlr|" + computer() + "/ARCHIV/Teig1.mlr|" + backupSide +
                                       "/ARCHIV/Teig1.mlr"}) +
                          failing);
        else
            EXPECT_EQ(others, failing);
    }
    // Comparing names with contents catches writes through links as well as deletions.
    EXPECT_EQ(contentOf(outside), outsideBefore) << "nothing outside the two trees is written or deleted";
    EXPECT_EQ(contentOf(backupSide + "/ARCHIV"),
              QStringList{"Teig1.mlr=" + recipe("2026.11.20 10:00:00", "Teig\r\n")});
    // The computer's Fremd.mlr is still the link to Geheim.mlr, not the stick's file.
    EXPECT_EQ(QFileInfo(computer() + "/Fremd.mlr").symLinkTarget(), outside + "/Geheim.mlr");
    EXPECT_FALSE(onComputerExists("Semmel.mlr"));
    EXPECT_FALSE(onComputerExists("Kreis"));
    // Only ARCHIV and Brot.mlr are new; the links and the stick's Fremd.mlr stay, and no
    // Grund/Zopf.mlr appears through the link.
    EXPECT_EQ(QDir(backupSide).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"ARCHIV", "Brot.mlr", "Fremd.mlr", "Grund", "Kreis", "Semmel.mlr"}));
}
