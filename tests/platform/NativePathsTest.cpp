/*
 * Tests nativepaths, which turns raw file-system names into QStrings and back, and its file
 * helpers, which look at a link itself rather than at its target. fromBytes keeps any byte that is
 * not valid UTF-8 so that toBytes can restore it. shown() and holdsKeptBytes() work on the strings
 * fromBytes returns. The link tests make real files, folders and symbolic links in a TempDir and
 * check kindOf, openForReading, removeFile, makeFolder and readStart against them.
 */
#include "platform/NativePaths.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace nativepaths;

// Some fixed cases are valid UTF-8 and some are byte sequences a strict UTF-8 decoder rejects.
// Every one must survive toBytes(fromBytes(x)) unchanged.
TEST(NativePaths, EveryByteStringComesBackAsItWas) {
    const QByteArray cases[] = {"Brot",
                                "Br\xC3\xB6tchen",
                                "Br\xF6t.mlr",
                                "\xC3",
                                "\xC3\xB6\xC3",
                                "\xC0\xAF",
                                "\xED\xA0\x80",     // an encoded surrogate is not UTF-8
                                "\xF4\x90\x80\x80", // beyond U+10FFFF
                                "\xF0\x9F\x8D\x9E", // a character outside the basic plane
                                "\xED\xB3\xB6",     // the UTF-8 form of U+DCF6, which stands for a kept byte
                                "a\xFF\xFE/b\x80"};
    for (const QByteArray& bytes : cases) {
        EXPECT_EQ(toBytes(fromBytes(bytes)), bytes) << bytes.toHex().constData();
        // Only input that Qt itself decodes and re-encodes to the same bytes counts as ordinary
        // UTF-8. For that input fromBytes must give the same string as QString::fromUtf8, so that
        // ordinary names look the same either way.
        if (QString::fromUtf8(bytes).toUtf8() == bytes) {
            EXPECT_EQ(fromBytes(bytes), QString::fromUtf8(bytes)) << "UTF-8 reads as usual";
        }
    }
    // Random names, mostly from the bytes that make UTF-8 sequences.
    QRandomGenerator random(7);
    // The pool mixes a few ASCII characters with high bytes. Random joins of them often form
    // broken, overlong or out-of-range sequences, which exercise the kept-byte path.
    const char pool[] = {'a',    '/',    '\x80', '\xBF', '\xC3', '\xB6', '\xE2', '\x82', '\xAC',
                         '\xED', '\xA0', '\xB3', '\xF0', '\x9F', '\xF4', '\x90', '\xFF', '\xC0'};
    // The fixed seed 7 makes all 20000 rounds repeat exactly, so a failure can be reproduced.
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        // bounded(12) gives 0 to 11, so the empty name is among the inputs.
        for (int i = random.bounded(12); i > 0; --i)
            bytes += pool[random.bounded(int(sizeof pool))];
        // ASSERT stops at the first mismatch, and its hex dump names the one input that failed.
        ASSERT_EQ(toBytes(fromBytes(bytes)), bytes) << bytes.toHex().constData();
    }
    // A string Qt decoded itself, never passed through fromBytes, must still convert back to its
    // original bytes.
    EXPECT_EQ(toBytes(QString::fromUtf8("Br\xC3\xB6t")), "Br\xC3\xB6t");
}

TEST(NativePaths, ShownReadsOnlyThePartsThatAreNotUtf8AsWindows1252) {
    // The literal is split because a C++ hex escape takes every following hex digit, so the escape
    // would otherwise run into the letters after it.
    EXPECT_EQ(shown(fromBytes("/home/b\xC3\xA4"
                              "cker/Br\xF6t/K\xE4se \x80.mlr")),
              QString::fromUtf8("/home/b\xC3\xA4"
                                "cker/Br\xC3\xB6t/K\xC3\xA4se \xE2\x82\xAC.mlr"));
    EXPECT_EQ(shown(QString::fromUtf8("/a/Br\xC3\xB6t")), QString::fromUtf8("/a/Br\xC3\xB6t"));
    // holdsKeptBytes is false for Qt's own decoding and true once fromBytes had to keep a byte
    // that is not valid UTF-8.
    EXPECT_FALSE(holdsKeptBytes(QString::fromUtf8("Br\xC3\xB6t")));
    EXPECT_TRUE(holdsKeptBytes(fromBytes("Br\xF6t")));
}

TEST(NativePaths, LinksAreNeitherFollowedNorRemoved) {
    TempDir dir;
    const QString file = dir.write("Brot.mlr", "MLR\r\n");
    const QString folder = dir.file("Grund");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, dir.file("Ordner")));
    ASSERT_TRUE(QFile::link(file, dir.file("Zeiger.mlr")));

    EXPECT_EQ(kindOf(file), Kind::File);
    EXPECT_EQ(kindOf(folder + "/"), Kind::Folder);
    // A trailing slash would normally make the system resolve a link to its folder, but kindOf
    // still reports the link itself.
    EXPECT_EQ(kindOf(dir.file("Ordner/")), Kind::Link) << "a trailing slash does not look through";
    EXPECT_EQ(kindOf(dir.file("fehlt")), Kind::Missing);

    QFile linked;
    // With Links::Refuse, opening through a link fails, while Links::Follow opens the target. The
    // two-argument call below also refuses a folder.
    EXPECT_FALSE(openForReading(linked, dir.file("Zeiger.mlr"), Links::Refuse));
    EXPECT_TRUE(openForReading(linked, dir.file("Zeiger.mlr"), Links::Follow));
    QFile aFolder;
    EXPECT_FALSE(openForReading(aFolder, folder));

    // removeFile deletes only a regular file. A link and a folder are both refused, and the check
    // afterwards shows the link's target is left in place.
    EXPECT_FALSE(removeFile(dir.file("Zeiger.mlr")));
    EXPECT_FALSE(removeFile(folder));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(removeFile(file));
    EXPECT_EQ(kindOf(file), Kind::Missing);
    // makeFolder fails when a link of that name already exists, even one that points to a folder.
    EXPECT_FALSE(makeFolder(dir.file("Ordner"))) << "a link of that name is no folder";
    EXPECT_TRUE(makeFolder(dir.file("Neu")));
}

TEST(NativePaths, ReadStartGivesTheFirstBytesOrTheWholeFile) {
    TempDir dir;
    // The last byte differs from the rest, so a read that stops short of the end of the 70000
    // bytes shows up as a mismatch.
    QByteArray big(70000, 'x');
    big[69999] = 'E';
    dir.write(QStringLiteral("klein.mlr"), "MLR\r\nAngelegt#");
    dir.write(QStringLiteral("leer.mlr"), {});
    dir.write(QStringLiteral("gross.mlr"), big);
    QDir().mkpath(dir.file(QStringLiteral("Ordner.mlr")));
    // maxBytes -1 means the whole file, and 0 succeeds with nothing read. A folder or a missing
    // path makes readStart return false.
    const struct {
        const char* name;
        qint64 maxBytes;
        bool ok;
        QByteArray bytes;
    } cases[] = {{"klein.mlr", -1, true, "MLR\r\nAngelegt#"},
                 {"klein.mlr", 3, true, "MLR"},
                 {"klein.mlr", 100, true, "MLR\r\nAngelegt#"},
                 {"klein.mlr", 0, true, {}},
                 {"leer.mlr", -1, true, {}},
                 {"gross.mlr", -1, true, big},
                 {"gross.mlr", 2050, true, big.left(2050)},
                 {"Ordner.mlr", -1, false, {}},
                 {"fehlt.mlr", -1, false, {}}};
    for (const auto& c : cases) {
        // The buffer starts non-empty, so the empty results for leer.mlr and maxBytes 0 prove that
        // readStart replaces the contents instead of appending to them.
        QByteArray bytes = "vorher";
        EXPECT_EQ(readStart(dir.file(QString::fromUtf8(c.name)), bytes, c.maxBytes), c.ok) << c.name;
        // On failure the buffer's contents are not checked.
        if (c.ok)
            EXPECT_EQ(bytes, c.bytes) << c.name << " " << c.maxBytes;
    }
}
