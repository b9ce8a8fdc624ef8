/*
 * Tests SSaveIni, a store of sections holding key:="value"; entries. On save it writes a UTF-8
 * byte order mark, LF line ends, and sections and keys sorted by UTF-16 code units. On load it
 * handles comments, multi-line values, unclosed entries and CR LF files. Other tests check that
 * lookups add nothing, how an unusable path is reported, that missing folders are created, and how
 * two stores writing the same file keep each other's values.
 */
#include "settings/SSaveIni.h"
#include "settings/PrefsKeys.h"

#include "support/SameClockTick.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Prepends the UTF-8 byte order mark that saved files start with.
QByteArray bom(const char* text) { return QByteArray("\xEF\xBB\xBF") + text; }
} // namespace

TEST(SSaveIni, SavesSectionsAndKeysInCodeUnitOrderWithBomAndLf) {
    TempDir dir;
    SSaveIni store(dir.file(QStringLiteral("Prefs.ini")));
    store.setValue(QStringLiteral("b"), QStringLiteral("z"), QStringLiteral("1"), false);
    store.setValue(QStringLiteral("b"), QStringLiteral("Y"), QStringLiteral("  mit Blanks  "), false);
    store.setIntValue(QStringLiteral("A"), QStringLiteral("Schriftgroesse"), -2, false);
    store.setValue(QStringLiteral("Einstellungen"), QStringLiteral("Groß Starten"), QStringLiteral("ä"),
                   false);
    ASSERT_TRUE(store.save());
    // In code-unit order upper case comes first: "A" < "Einstellungen" < "b", and "Y" < "z". The
    // blanks around "mit Blanks" are trimmed on save.
    EXPECT_EQ(dir.read(QStringLiteral("Prefs.ini")),
              bom("[A]\nSchriftgroesse:=\"-2\";\n[Einstellungen]\nGroß Starten:=\"ä\";\n"
                  "[b]\nY:=\"mit Blanks\";\nz:=\"1\";\n"));
}

TEST(SSaveIni, ReadsEntriesCommentsAndMultiLineValues) {
    TempDir dir;
    // An entry before any section lands in the section with the empty name. The header's spaces
    // are trimmed, and a line starting with "/" is a comment. A value may span lines. A line with
    // a closer but no opener is skipped, and a value never closed at the end is dropped.
    dir.write(QStringLiteral("p.ini"), bom("vorne:=\"0\";\r\n"
                                           "[ Einstellungen ]\r\n"
                                           "  Schriftgroesse:=\" 12 \";   \r\n"
                                           "/ kommentar:=\"x\";\r\n"
                                           "Notiz:=\"Zeile1\r\nZeile2\";\r\n"
                                           "Muell ohne Oeffner\";\r\n"
                                           "/ offener Kommentar\r\n"
                                           "Verloren:=\"v\";\r\n"
                                           "Danach:=\"d\";\r\n"
                                           "[Server Einstellungen]\n"
                                           "Server Port:=\"8080\";\n"
                                           "Offen:=\"nie geschlossen\n"));
    SSaveIni store(dir.file(QStringLiteral("p.ini")));
    ASSERT_TRUE(store.load());
    QString value;
    ASSERT_TRUE(store.getValue(QString(), QStringLiteral("vorne"), value));
    EXPECT_EQ(value, QStringLiteral("0"));
    int number = 0;
    ASSERT_TRUE(store.getIntValue(QStringLiteral("Einstellungen"), QStringLiteral("Schriftgroesse"), number));
    // The value " 12 " reads as the number 12.
    EXPECT_EQ(number, 12);
    ASSERT_TRUE(store.getValue(QStringLiteral("Einstellungen"), QStringLiteral("Notiz"), value));
    EXPECT_EQ(value, QStringLiteral("Zeile1\r\nZeile2")); // the line break stays inside the value
    EXPECT_FALSE(store.getValue(QStringLiteral("Einstellungen"), QStringLiteral("/ kommentar"), value));
    // The comment without a closer swallows the entry that follows it.
    EXPECT_FALSE(store.getValue(QStringLiteral("Einstellungen"), QStringLiteral("Verloren"), value));
    EXPECT_TRUE(store.getValue(QStringLiteral("Einstellungen"), QStringLiteral("Danach"), value));
    ASSERT_TRUE(
        store.getIntValue(QStringLiteral("Server Einstellungen"), QStringLiteral("Server Port"), number));
    EXPECT_EQ(number, 8080);
    EXPECT_FALSE(store.getValue(QStringLiteral("Server Einstellungen"), QStringLiteral("Offen"), value));
}

// The same content with LF and with CR LF line ends.
TEST(SSaveIni, CrLfAndLfFilesGiveTheSameValues) {
    const QByteArray lf = bom("[S]\na:=\"1\";\nb:=\"x\ny\";\n");
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    // Stores with an empty path, filled only through loadFromBytes.
    SSaveIni a(QString{}), b(QString{});
    a.loadFromBytes(lf);
    b.loadFromBytes(crlf);
    QString va, vb;
    ASSERT_TRUE(a.getValue(QStringLiteral("S"), QStringLiteral("a"), va));
    ASSERT_TRUE(b.getValue(QStringLiteral("S"), QStringLiteral("a"), vb));
    EXPECT_EQ(va, vb);
    // Inside a multi-line value the CR stays part of the text, as the reader keeps untrimmed lines.
    ASSERT_TRUE(b.getValue(QStringLiteral("S"), QStringLiteral("b"), vb));
    EXPECT_EQ(vb, QStringLiteral("x\r\ny"));
}

// A failed lookup leaves the out-value untouched. The save then writes nothing but the byte order
// mark.
TEST(SSaveIni, LookupsNeverCreateKeys) {
    TempDir dir;
    SSaveIni store(dir.file(QStringLiteral("p.ini")));
    QString value = QStringLiteral("unverändert");
    EXPECT_FALSE(store.getValue(QStringLiteral("S"), QStringLiteral("k"), value));
    EXPECT_EQ(value, QStringLiteral("unverändert"));
    ASSERT_TRUE(store.save());
    EXPECT_EQ(dir.read(QStringLiteral("p.ini")), bom(""));
}

TEST(SSaveIni, KeyNameAtCountsThroughAllSectionsWithStar) {
    SSaveIni store(QStringLiteral("p.ini"));
    store.setValue(QStringLiteral("b"), QStringLiteral("k2"), QStringLiteral("v"), false);
    store.setValue(QStringLiteral("b"), QStringLiteral("k1"), QStringLiteral("v"), false);
    store.setValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("v"), false);
    // "*" counts keys across all sections in code-unit order: A's "x", then b's "k1" and "k2". An
    // index past the end, a negative index or a missing section gives an empty string.
    EXPECT_EQ(store.keyNameAt(QStringLiteral("*"), 0), QStringLiteral("x"));
    EXPECT_EQ(store.keyNameAt(QStringLiteral("*"), 1), QStringLiteral("k1"));
    EXPECT_EQ(store.keyNameAt(QStringLiteral("*"), 2), QStringLiteral("k2"));
    EXPECT_EQ(store.keyNameAt(QStringLiteral("*"), 3), QString());
    EXPECT_EQ(store.keyNameAt(QStringLiteral("b"), 1), QStringLiteral("k2"));
    EXPECT_EQ(store.keyNameAt(QStringLiteral("b"), -1), QString());
    EXPECT_EQ(store.keyNameAt(QStringLiteral("fehlt"), 0), QString());
}

TEST(SSaveIni, InvalidPathShowsTheMessageAndDisablesTheFile) {
    TempDir dir;
    dir.write(QStringLiteral("datei"), "x");
    ScriptedPrompter prompter;
    // The path runs through a regular file, so it cannot be used. The constructor shows one
    // message, and load and setValue with saving both fail.
    const QString bad = dir.file(QStringLiteral("datei/unter/Prefs.ini"));
    SSaveIni store(bad);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Fehler: Der übergeben Pfad ist ungültig.\n") + bad);
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), true));

    // Braces keep this from parsing as a function declaration. An empty path also shows the
    // message, and save fails.
    SSaveIni empty{QString()};
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_FALSE(empty.save());
}

TEST(SSaveIni, CreatesMissingFoldersAndRoundTrips) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("neu/tief/Prefs.ini"));
    // Constructing the store creates the missing folders "neu/tief".
    SSaveIni store(path);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("neu/tief"))).isDir());
    // With the last argument true the value is written at once, so a second store loading the file
    // sees the same sections.
    EXPECT_TRUE(store.setValue(QStringLiteral("Server Gerät"), QStringLiteral("Kühlraum.dat-LAST"),
                               QStringLiteral("3.5#12.03.2026 05:04"), true));
    SSaveIni again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.sections(), store.sections());
    EXPECT_FALSE(SSaveIni(dir.file(QStringLiteral("fehlt.ini"))).load());
}

// The window and the sensor service each hold the file in memory and write it: neither save may
// undo what the other one stored, also when the file system's clock gave both writes one time.
TEST(SSaveIni, TwoProgramsWritingOneFileKeepEachOthersValues) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("Prefs.ini"));
    const QString devices = QStringLiteral("Server Gerät");
    dir.write(QStringLiteral("Prefs.ini"), bom("[Server Gerät]\nKühlraum.dat-MAX:=\"8.0\";\n"));
    SSaveIni window(path);
    SSaveIni service(path);
    ASSERT_TRUE(window.load());
    ASSERT_TRUE(service.load());

    // The window's first save runs through the support helper, whose result must not be negative.
    ASSERT_GE(writeInTheSameClockTick(path,
                                      [&] {
                                          EXPECT_TRUE(window.setValue(devices,
                                                                      QStringLiteral("Kühlraum.dat-MAX"),
                                                                      QStringLiteral("7.0"), true));
                                      }),
              0);
    // The service still holds the file as it loaded it, yet its save must keep the window's new
    // MAX of 7.0.
    ASSERT_TRUE(service.setValue(devices, QStringLiteral("Kühlraum.dat-LAST"),
                                 QStringLiteral("13.12.2026#05:04"), true));
    // The window in turn must keep the service's LAST value when it saves.
    ASSERT_TRUE(window.setValue(QStringLiteral("Einstellungen"), QStringLiteral("Schriftgroesse"),
                                QStringLiteral("2"), true));
    // The same key: whoever saves last wins, and only for that key.
    ASSERT_TRUE(service.setValue(devices, QStringLiteral("Kühlraum.dat-LAST"),
                                 QStringLiteral("13.12.2026#05:05"), true));

    SSaveIni file(path);
    ASSERT_TRUE(file.load());
    // The window's MAX, the service's later LAST and the window's font size all survive in the
    // file.
    EXPECT_EQ(file.value({devices, QStringLiteral("Kühlraum.dat-MAX")}), QStringLiteral("7.0"));
    EXPECT_EQ(file.value({devices, QStringLiteral("Kühlraum.dat-LAST")}), QStringLiteral("13.12.2026#05:05"));
    EXPECT_EQ(file.value({QStringLiteral("Einstellungen"), QStringLiteral("Schriftgroesse")}),
              QStringLiteral("2"));
    EXPECT_EQ(service.sections(), file.sections()); // the last writer now knows everything
}

TEST(SSaveIni, AStoreThatNeverReadTheFileStillKeepsItsOtherValues) {
    TempDir dir;
    dir.write(QStringLiteral("Verbindungen.ini"), bom("[Alarm]\nSMTP Server:=\"smtp://127.0.0.1:25\";\n"));
    SSaveIni store(dir.file(QStringLiteral("Verbindungen.ini")));
    // The store never loaded the file, yet saving keeps "SMTP Server" and sorts "Absender" before
    // it by code unit.
    ASSERT_TRUE(store.setValue(QStringLiteral("Alarm"), QStringLiteral("Absender"),
                               QStringLiteral("a@b.example"), true));
    EXPECT_EQ(dir.read(QStringLiteral("Verbindungen.ini")),
              bom("[Alarm]\nAbsender:=\"a@b.example\";\nSMTP Server:=\"smtp://127.0.0.1:25\";\n"));
}
