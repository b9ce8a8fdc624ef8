/*
 * Checks the note file format and the note print layout. Notes are stored one byte per character,
 * with each line break written as CR CR LF, and a note read and saved again comes back byte for
 * byte. Only visible characters count as a note. For printing, lines wrap at the last blank that
 * fits, long words are cut, and lines that do not fit go on to further pages.
 */
#include "notes/NoteFile.h"
#include "notes/NotePage.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(NoteFile, LineBreaksAreStoredAsCrCrLfAndComeBackUnchanged) {
    TempDir dir;
    const QString path = dir.file(s("Note.txt"));
    const QString note = s("Sauerteig für Roggen ansetzen\nÖfen um 3 Uhr an\n\nLetzte Zeile");
    ASSERT_TRUE(notes::writeNote(path, note));
    // Each umlaut becomes a single byte, and each "\n" becomes "\r\r\n", including the empty line.
    const QByteArray expected("Sauerteig f\xFCr Roggen ansetzen\r\r\n\xD6"
                              "fen um 3 Uhr an\r\r\n\r\r\nLetzte Zeile");
    EXPECT_EQ(dir.read(s("Note.txt")), expected);
    EXPECT_EQ(notes::readNote(path), note);
    // Read and saved again, the file stays the same byte for byte, a final line break included.
    for (const QByteArray& bytes : {expected, QByteArray("eins\r\r\n"), QByteArray("\x81\x8D\r\r\n\r\r\n")}) {
        dir.write(s("Note.txt"), bytes);
        ASSERT_TRUE(notes::writeNote(path, notes::readNote(path)));
        EXPECT_EQ(dir.read(s("Note.txt")), bytes);
    }
}

TEST(NoteFile, AFileWithPlainLineEndsReadsLineByLine) {
    // CRLF and LF alone also end lines. A file that cannot be read gives an empty note.
    EXPECT_EQ(notes::noteText("eins\r\nzwei\ndrei"), s("eins\nzwei\ndrei"));
    EXPECT_EQ(notes::readNote(s("/nonexistent/Note.txt")), QString());
}

TEST(NoteFile, HasNoteOnlyForVisibleCharacters) {
    TempDir dir;
    const struct {
        const char* bytes;
        bool visible;
    } cases[] = {
        {"", false}, {" \t\r\n\r\r\n  ", false}, {"\r\r\n.\r\r\n", true}, {"  x", true}, {"\xE4", true},
    };
    for (const auto& c : cases) {
        const QString path = dir.write(s("Note.txt"), QByteArray(c.bytes));
        EXPECT_EQ(notes::hasNote(path), c.visible) << c.bytes;
    }
    EXPECT_FALSE(notes::hasNote(dir.file(s("missing.txt"))));
}

TEST(NotePage, LinesAreWrappedAtTheLastBlankThatFitsAndLongWordsAreCut) {
    // Ten pixels a character, a hundred pixels of paper: ten characters a line.
    const notes::TextWidth width = [](const QString& text) { return int(text.size()) * 10; };
    const struct {
        const char* note;
        QStringList printed;
    } cases[] = {
        {"kurz", {s("kurz")}},
        {"eins zwei drei vier", {s("eins zwei"), s("drei vier")}},
        {"Donaudampfschifffahrt", {s("Donaudampf"), s("schifffahr"), s("t")}},
        {"Absatz\n\nNoch", {s("Absatz"), s("Noch")}},
        {"ab\ncd efgh ijklmn", {s("ab"), s("cd efgh"), s("ijklmn")}},
        {"", {}},
    };
    // At ten characters a line, "Donaudampfschifffahrt" (21) becomes 10 + 10 + 1. Empty lines are
    // dropped, and an empty note prints nothing.
    for (const auto& c : cases)
        EXPECT_EQ(notes::printedLines(s(c.note), 100, width), c.printed) << c.note;
    // A character wider than the paper still goes, so the wrapping ends.
    EXPECT_EQ(notes::printedLines(s("abc"), 5, width), QStringList({s("a"), s("b"), s("c")}));
}

TEST(NotePage, LinesGoOnFurtherPagesInsteadOfBeingLost) {
    printpage::Paper paper{300, 300, 2480, 210, 100};
    const notes::NoteLayout layout = notes::noteLayout(paper);
    EXPECT_EQ(layout.margin, 118);
    // The available width is the paper's 2480 less the margin on both sides, 2 × 118 = 236.
    EXPECT_EQ(layout.available, 2480 - 236);
    EXPECT_EQ(layout.lineStep, 59);
    EXPECT_EQ(layout.font.heightPx, 47);
    // At the height given here, each page holds one line, so three lines make three pages. The
    // third line starts at the top margin of its own page.
    const QList<printpage::Items> pages = notes::notePages({s("a"), s("b"), s("c")}, layout, 100);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[2].first().text, s("c"));
    EXPECT_EQ(pages[2].first().box.topLeft(), QPoint(118, 10));
}
