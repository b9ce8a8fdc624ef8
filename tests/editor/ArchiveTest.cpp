#include "editor/EditorTestSupport.h"
#include "editor/RecipeArchive.h"
#include "platform/Clock.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace editortest;
using recipearchive::Outcome;

namespace {
const QDateTime kDeletedAt(QDate(2024, 3, 7), QTime(5, 4, 9));

class ArchiveTest : public ::testing::Test {
protected:
    // The path ends with a slash, so an expected archive path is simply archive() followed by the
    // file name.
    QString archive() const { return ws.path(s("ARCHIV/")); }
    // Archives this workspace's Brot.mlr under the recipe name Brot into archive(), as the
    // deleting user given here.
    Outcome archiveBrot() {
        return recipearchive::archiveRecipe(ws.path(s("Brot.mlr")), s("Brot"), archive(), s("Bernd"),
                                            kDeletedAt);
    }
    Workspace ws;
};
} // namespace

// With Brot, Brot1 and Brot3 taken, the first gap (2) is chosen, not the next number after the
// highest (4). The plain name comes before any number, numbers get no leading zeros, and each
// extension is numbered separately.
TEST_F(ArchiveTest, NumberingTakesTheFirstFreeNameWithoutPadding) {
    // The folder exists but is empty, so the plain name is free.
    QDir().mkpath(archive());
    EXPECT_EQ(recipearchive::numberedArchiveName(archive(), s("Brot"), s(".mlr")), archive() + s("Brot.mlr"));
    for (const char* taken : {"ARCHIV/Brot.mlr", "ARCHIV/Brot1.mlr", "ARCHIV/Brot3.mlr"})
        ws.put(s(taken), "x");
    EXPECT_EQ(recipearchive::numberedArchiveName(archive(), s("Brot"), s(".mlr")),
              archive() + s("Brot2.mlr"));
    EXPECT_EQ(recipearchive::numberedArchiveName(archive(), s("Brot"), s(".jpg")), archive() + s("Brot.jpg"));
}

// Brot.mlr and Brot1.mlr already exist in the archive, so the recipe goes to Brot2.mlr, while the
// picture keeps the plain name because no Brot.jpg is archived yet.
TEST_F(ArchiveTest, MovesPictureAndRecipeWithANewLine2) {
    Mlr brot;
    brot.base = s("Teig");
    brot.weighing = {s("Brot#750#3")};
    // An empty ingredient line and a negative difference must survive the move unchanged.
    brot.ingredients = {s("Mehl#-100"), QString(), s("Körner#50")};
    brot.tolerance = s("1.5");
    brot.notes = {s("Teig 1#2100 kg")};
    ws.put(s("Brot.mlr"), brot.bytes());
    ws.put(s("Brot.jpg"), "JPEG");
    ws.put(s("ARCHIV/Brot.mlr"), "alt");
    ws.put(s("ARCHIV/Brot1.mlr"), "älter");

    const Outcome outcome = archiveBrot();
    EXPECT_EQ(outcome.status, Outcome::Status::Moved);
    // Info lines are joined with CR LF and name each target path in move order: picture first,
    // then recipe.
    EXPECT_EQ(outcome.info,
              s("Verschiebe Bild\r\n") + archive() + s("Brot.jpg\r\nVerschiebe Rezept\r\n") + archive() +
                  s("Brot2.mlr\r\nRezept wurde verschoben\r\nwenn du es nur unter anderen Namen\r\n"
                    "speichern wolltest dann hast du jetzt die chance\r\n"
                    "Wenn ein Bild dazu gehört hat liegt dies allerdings jetzt im Archiv"));
    Mlr archived = brot;
    archived.user = s("Bernd");
    archived.stamp = s("2024.03.07 05:04:09");
    EXPECT_EQ(ws.read(s("ARCHIV/Brot2.mlr")), archived.bytes());
    EXPECT_EQ(ws.read(s("ARCHIV/Brot.jpg")), QByteArray("JPEG"));
    EXPECT_FALSE(ws.exists(s("Brot.mlr")));
    EXPECT_FALSE(ws.exists(s("Brot.jpg")));
    // An older archived copy is never overwritten.
    EXPECT_EQ(ws.read(s("ARCHIV/Brot.mlr")), QByteArray("alt"));
}

TEST_F(ArchiveTest, TheArchiveCopyKeepsEveryLineAfterLine2ByteForByte) {
    // LF line ends, a line the recipe reader would split, and text after the notes' end tag.
    const QByteArray rest = "Teig\n#Einwage#\n" + QByteArray(1100, 'x') + "\n#Notiz ende#\nnachgetragen";
    ws.put(s("Brot.mlr"), "MLR\nAngelegt#Anna#2020.01.01 00:00:00\n" + rest);
    EXPECT_EQ(archiveBrot().status, Outcome::Status::Moved);
    EXPECT_EQ(ws.read(s("ARCHIV/Brot.mlr")), "MLR\nAngelegt#Bernd#2024.03.07 05:04:09\r\n" + rest);
}

// With no archive folder yet, archiveRecipe creates it, and the info starts with the creation
// notice and the archive path.
TEST_F(ArchiveTest, CreatesTheArchiveAndReportsIt) {
    ws.put(s("Brot.mlr"), Mlr().bytes());
    const Outcome outcome = archiveBrot();
    EXPECT_EQ(outcome.status, Outcome::Status::Moved);
    EXPECT_TRUE(outcome.info.startsWith(s("erstelle Archiv.\r\n") + archive() + s("Verschiebe Rezept\r\n")));
    EXPECT_TRUE(ws.exists(s("ARCHIV/Brot.mlr")));
}

TEST_F(ArchiveTest, FailuresLeaveTheRecipeInPlace) {
    // Not a recipe file: it stays with its picture and nothing is shown.
    ws.put(s("Brot.mlr"), "kein Rezept\r\n");
    ws.put(s("Brot.jpg"), "Bild");
    Outcome outcome = archiveBrot();
    // A file that fails the recipe check yields NotRecipe with empty info, and its picture is not
    // moved either.
    EXPECT_EQ(outcome.status, Outcome::Status::NotRecipe);
    EXPECT_TRUE(outcome.info.isEmpty());
    EXPECT_EQ(ws.read(s("Brot.mlr")), QByteArray("kein Rezept\r\n"));
    EXPECT_EQ(ws.read(s("Brot.jpg")), QByteArray("Bild"));
    EXPECT_FALSE(QFile::exists(ws.path(s("ARCHIV/Brot.jpg"))));

    // The archive cannot be written (a file stands where the folder should be).
    Workspace blocked;
    // A plain file named ARCHIV occupies the folder's place, so writing into the archive fails.
    blocked.put(s("ARCHIV"), "Datei");
    blocked.put(s("Brot.mlr"), Mlr().bytes());
    outcome = recipearchive::archiveRecipe(blocked.path(s("Brot.mlr")), s("Brot"), blocked.path(s("ARCHIV/")),
                                           s("Bernd"), kDeletedAt);
    // NotArchived leaves the source bytes exactly as they were.
    EXPECT_EQ(outcome.status, Outcome::Status::NotArchived);
    EXPECT_TRUE(outcome.info.endsWith(s("Das Rezept konnte nicht ins Archiv geschrieben werden.\r\n"
                                        "Es bleibt unverändert an seinem Platz.")));
    EXPECT_EQ(blocked.read(s("Brot.mlr")), Mlr().bytes());

    // A recipe file that has gone is reported as not found, not as moved.
    outcome =
        recipearchive::archiveRecipe(ws.path(s("Weg.mlr")), s("Weg"), archive(), s("Bernd"), kDeletedAt);
    // A source that does not exist yields Missing, and the info is the full path followed directly
    // by the notice.
    EXPECT_EQ(outcome.status, Outcome::Status::Missing);
    EXPECT_EQ(outcome.info, ws.path(s("Weg.mlr")) + s("nicht gefunden"));
}
