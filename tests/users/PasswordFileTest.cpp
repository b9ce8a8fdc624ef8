/*
 * Tests the user password file: the legacy key (Base64 of a password's Windows-1252 bytes), salted
 * Argon2id hashes, and the reading, lookup and rewriting of the file. Reading splits each line at
 * its first '#' into a key and a user name. readUserList also keeps the raw bytes from an
 * over-long line on as `unread`, and each rewrite shown here puts them back behind the read users.
 * A lookup that matches a legacy key, or a hash of another cost, leads to a rewrite with current
 * hashes. The messages the code shows are read back through the fixture's ScriptedPrompter.
 */
#include "users/PasswordFile.h"

#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "users/AnsiLines.h"
#include "users/UsersTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sodium.h>

using namespace users;

namespace {
// Decodes UTF-8 literals, so test passwords and names keep characters such as ä, Ł and the euro
// sign.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

class PasswordFileTest : public ::testing::Test {
protected:
    // Passes the service-account hash explicitly, empty unless a test gives one; the two-argument
    // lookUpUser, which reads it from Prefs.ini, is tested on its own further down.
    QString lookUp(const QString& password, const QString& serviceHash = QString()) {
        return lookUpUser(dir.path(), password, serviceHash);
    }
    TempDir dir;
    ScriptedPrompter prompter;
};

// Worked example: "€" is the one Windows-1252 byte 0x80, whose Base64 is "gA=="; an empty password
// stays an empty key.
TEST(PasswordEncoding, LegacyKeyIsBase64OfWindows1252Bytes) {
    EXPECT_EQ(encodePassword(s("geheim")), s("Z2VoZWlt"));
    EXPECT_EQ(encodePassword(s("Bäcker")), s("QuRja2Vy")); // ä is one byte 0xE4
    EXPECT_EQ(encodePassword(s("€")), s("gA=="));
    EXPECT_EQ(encodePassword(QString()), QString());
    // Characters the code page cannot hold become "?" and so share a key.
    EXPECT_EQ(encodePassword(s("aŁb")), encodePassword(s("a?b")));
}

// Each call draws a new salt, so two hashes of one password differ and both still verify. A hash
// holds no '#', which would split its line in the password file. An empty password matches no
// hash, and an empty stored value verifies nothing.
TEST(PasswordEncoding, HashesAreSaltedArgon2idWithoutHashSign) {
    const QString first = hashPassword(s("Brötchen€"));
    const QString second = hashPassword(s("Brötchen€"));
    EXPECT_TRUE(first.startsWith(s("$argon2id$")));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(u'#'));
    EXPECT_TRUE(passwordMatches(first, s("Brötchen€")));
    EXPECT_TRUE(passwordMatches(second, s("Brötchen€")));
    EXPECT_FALSE(passwordMatches(first, s("Brötchen")));
    // Unlike the legacy key, characters outside Windows-1252 are told apart.
    const QString outside = hashPassword(s("aŁb"));
    EXPECT_TRUE(passwordMatches(outside, s("aŁb")));
    EXPECT_FALSE(passwordMatches(outside, s("a?b")));
    EXPECT_FALSE(passwordMatches(first, QString()));
    EXPECT_FALSE(passwordMatches(QString(), QString()));
}

TEST_F(PasswordFileTest, ReadsLinesInOrderSplittingAtFirstHashSign) {
    // Lines end in CRLF or in a bare LF. The byte 0xE4 reads as ä, so the file is decoded one byte
    // per character, not as UTF-8.
    dir.write(s("KWMLPW.dll"), "Z2VoZWlt#Anna\r\nQuRja2Vy#B\xe4"
                               "cker #1\nohne Trenner\r\nX#");
    const auto list = readPasswordFile(dir.path());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].passwordKey, s("Z2VoZWlt"));
    EXPECT_EQ(list[0].userName, s("Anna"));
    // Only the first '#' splits, so the name keeps its own " #1".
    EXPECT_EQ(list[1].userName, s("Bäcker #1"));
    EXPECT_EQ(list[2].passwordKey, QString());
    EXPECT_EQ(list[2].userName, s("ohne Trenner"));
    EXPECT_EQ(list[3].passwordKey, s("X"));
    EXPECT_EQ(list[3].userName, QString());
    // One error message is shown for this file, and reading still returns every line.
    EXPECT_EQ(prompter.texts(), QStringList{s("in der PW Datei ist ein fehler")});
}

TEST_F(PasswordFileTest, OverLongLineEndsReadingAndMissingFileGivesNoUsers) {
    EXPECT_TRUE(readPasswordFile(dir.path()).empty());
    // Limit by example: "K#" plus 1021 bytes is a 1023-byte line and is read whole, while "B#"
    // plus 1022 bytes is 1024 bytes and ends the reading; that line and everything behind it land
    // in `unread` unchanged. No message is shown for it.
    const QByteArray exact = "K#" + QByteArray(1021, 'n');
    const QByteArray rest = "B#" + QByteArray(1022, 'x') + "\r\nC#Carl\r\n";
    dir.write(s("KWMLPW.dll"), "A#Anna\r\n" + exact + "\r\n" + rest);
    const UserList list = readUserList(dir.path());
    ASSERT_EQ(list.users.size(), 2u);
    EXPECT_EQ(list.users[1].userName.size(), 1021);
    EXPECT_EQ(list.unread, rest);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Every rewrite puts back what an over-long line kept from being read, with hashes for the
// legacy keys in it: adding, removing and the login's upgrade.
TEST_F(PasswordFileTest, RewritesKeepTheLinesBehindAnOverLongLine) {
    // 1502 bytes, well past the 1023 bytes a line may have to be read.
    const QByteArray longLine = "X#" + QByteArray(1500, 'x');
    // The three ways the file gets rewritten: adding a user, removing the first one, and a
    // legacy-key login, which rewrites the file to upgrade it.
    const std::vector<std::function<void(UserList&)>> rewrites = {
        [&](UserList& list) { EXPECT_TRUE(addUser(list, s("Dora"), s("Teig"), dir.path())); },
        [&](UserList& list) { EXPECT_TRUE(removeUser(list, 0, dir.path())); },
        [&](UserList&) { EXPECT_EQ(lookUp(s("Bäcker")), s("Berta")); },
    };
    for (const auto& rewrite : rewrites) {
        dir.write(s("KWMLPW.dll"), "QuRja2Vy#Berta\r\n" + hashPassword(s("Anna1")).toLatin1() + "#Anna\r\n" +
                                       longLine + "\r\nZ2VoZWlt#Carl\nohne Trenner");
        UserList list = readUserList(dir.path());
        ASSERT_EQ(list.users.size(), 2u);
        rewrite(list);
        const QByteArray file = dir.read(s("KWMLPW.dll"));
        // Right after the long line stands a hash: the kept part has its legacy key replaced too,
        // while its own line endings are left as they were.
        EXPECT_TRUE(file.contains("\r\n" + longLine + "\r\n$argon2id$")) << file.left(200).constData();
        EXPECT_TRUE(file.endsWith("#Carl\nohne Trenner"));
        EXPECT_FALSE(file.contains("Z2VoZWlt") || file.contains("QuRja2Vy"));
        // "geheim" belongs to the legacy line behind the long line; that line now holds its hash
        // but is never read, so the lookup finds no one.
        EXPECT_EQ(lookUp(s("geheim")), QString()); // behind the long line: kept, not read
        // `unread` runs from the long line to the end of the file, so the next read keeps the same
        // tail again.
        EXPECT_EQ(readUserList(dir.path()).unread.size(), file.size() - file.indexOf(longLine));
    }
}

// The written bytes equal the read ones: CRLF endings, the 0xE4 byte, and the keys "X" and "" that
// are no Base64 of a password and are written back as they are. An empty list gives an empty file,
// and a folder that does not exist makes the write fail rather than be created.
TEST_F(PasswordFileTest, WriteRoundTripIsByteExact) {
    const QByteArray bytes = hashPassword(s("geheim")).toLatin1() + "#Anna\r\nX#B\xe4"
                                                                    "cker #1\r\n#leer\r\n";
    dir.write(s("KWMLPW.dll"), bytes);
    const auto list = readPasswordFile(dir.path());
    ASSERT_TRUE(writePasswordFile(dir.file(s("copy.dll")), list));
    EXPECT_EQ(dir.read(s("copy.dll")), bytes);
    ASSERT_TRUE(writePasswordFile(dir.file(s("empty.dll")), {}));
    EXPECT_EQ(dir.read(s("empty.dll")), QByteArray());
    EXPECT_FALSE(writePasswordFile(dir.file(s("no/such/folder/KWMLPW.dll")), list));
}

// Two users share a password and the earlier line wins. A '#' in a password is harmless because
// only its hash is stored, and the name after the key's '#' keeps its own " # ". Lookups compare
// case exactly.
TEST_F(PasswordFileTest, LookUpTakesFirstMatchInFileOrder) {
    std::vector<pwliste> list = {{hashPassword(s("brot")), s("Anna")},
                                 {hashPassword(s("brot")), s("Berta")},
                                 {hashPassword(s("Kuchen#1")), s("Carl # Meister")}};
    writePasswordFile(dir.file(s("KWMLPW.dll")), list);
    EXPECT_EQ(lookUp(s("brot")), s("Anna"));
    EXPECT_EQ(lookUp(s("Kuchen#1")), s("Carl # Meister"));
    EXPECT_EQ(lookUp(s("Brot")), QString());
    EXPECT_EQ(lookUp(QString()), QString());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(PasswordFileTest, EmptyPasswordNeverMatchesEvenAnEmptyKey) {
    // A line without '#' and a line "#..." both give an empty key. An empty password matches
    // neither, and it does not reach the service account even when the service hash is that of the
    // empty password.
    dir.write(s("KWMLPW.dll"), "ohne Trenner\r\n#leerer Schluessel\r\n");
    EXPECT_EQ(lookUp(QString()), QString());
    EXPECT_EQ(lookUp(QString(), hashPassword(QString())), QString());
}

TEST_F(PasswordFileTest, LegacyKeysLogInOnceAndEveryWriteReplacesThemAll) {
    // "aŁb" was stored as "a?b": the upgraded hash still lets the typed text in.
    dir.write(s("KWMLPW.dll"), "QuRja2Vy#Anna\r\nZ2VoZWlt#Berta\r\n" + encodePassword(s("aŁb")).toLatin1() +
                                   "#Carl\r\nX#kein Schluessel\r\n");
    EXPECT_EQ(lookUp(s("Bäcker")), s("Anna"));
    const auto list = readPasswordFile(dir.path());
    ASSERT_EQ(list.size(), 4u);
    // One login upgraded all three legacy keys, including those of users who did not log in, so
    // each hash is made from the decoded key and not from the typed password.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(isPasswordHash(list[i].passwordKey)) << i;
    EXPECT_EQ(list[3].passwordKey, s("X")); // no Base64 of anything: no password to keep
    EXPECT_EQ(lookUp(s("geheim")), s("Berta"));
    EXPECT_EQ(lookUp(s("aŁb")), s("Carl"));
    EXPECT_EQ(lookUp(s("a?b")), s("Carl"));
    EXPECT_FALSE(dir.read(s("KWMLPW.dll")).contains("Z2VoZWlt"));

    // Nor does a copy written elsewhere carry one.
    ASSERT_TRUE(writePasswordFile(dir.file(s("copy.dll")), {{s("Z2VoZWlt"), s("Berta")}}));
    EXPECT_TRUE(dir.read(s("copy.dll")).startsWith("$argon2id$"));
}

TEST_F(PasswordFileTest, FilesAreOwnerOnlyAlsoWhenTheyWereNot) {
    UserList list;
    ASSERT_TRUE(addUser(list, s("Anna"), s("brot"), dir.path()));
    // Owner read and write only, on first creation and again after the file was opened to 0644
    // between two writes.
    EXPECT_EQ(fileMode(dir.file(s("KWMLPW.dll"))), 0600);
    ::chmod(dir.file(s("KWMLPW.dll")).toLocal8Bit().constData(), 0644);
    ASSERT_TRUE(addUser(list, s("Berta"), s("kuchen"), dir.path()));
    EXPECT_EQ(fileMode(dir.file(s("KWMLPW.dll"))), 0600);
}

TEST_F(PasswordFileTest, NewHashesUseTheRecommendedCostAndOtherCostsAreRenewedAtLogin) {
    const QString fresh = hashPassword(s("brot"));
    // Current cost as encoded in the hash: m=12288 KiB (12 MiB), t=3 passes, one lane.
    EXPECT_TRUE(fresh.startsWith(s("$argon2id$v=19$m=12288,t=3,p=1$"))) << fresh.toStdString();
    EXPECT_FALSE(hashNeedsUpgrade(fresh));
    // As the program hashed until now: verifies, and is renewed at login like any other cost.
    char before[crypto_pwhash_STRBYTES];
    // Arguments: output buffer, password, its length 4, two passes, and 19 MiB given in bytes.
    ASSERT_EQ(crypto_pwhash_str(before, "brot", 4, 2, 19u * 1024u * 1024u), 0);
    EXPECT_TRUE(passwordMatches(QString::fromLatin1(before), s("brot")));
    EXPECT_TRUE(hashNeedsUpgrade(QString::fromLatin1(before)));

    // As the program hashed before: 8 MiB and the interactive passes.
    char weak[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(weak, "brot", 4, crypto_pwhash_OPSLIMIT_INTERACTIVE, 8u * 1024u * 1024u), 0);
    EXPECT_TRUE(hashNeedsUpgrade(QString::fromLatin1(weak)));
    writePasswordFile(dir.file(s("KWMLPW.dll")), {{QString::fromLatin1(weak), s("Anna")}});
    // This login verifies the old hash and stores a current one in its place; the lookups after it
    // show the new hash still takes only the exact password.
    EXPECT_EQ(lookUp(s("brot")), s("Anna"));
    const auto list = readPasswordFile(dir.path());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].passwordKey.startsWith(s("$argon2id$v=19$m=12288,t=3,p=1$")));
    EXPECT_EQ(lookUp(s("brot")), s("Anna"));
    EXPECT_EQ(lookUp(s("Brot")), QString());
}

// A matching service hash wins over a file user with the same password and yields the service
// account's name. It works with no password file at all, takes only its own password, and a
// setting that is clear text matches nothing.
TEST_F(PasswordFileTest, ServiceAccountComesOnlyFromTheSetting) {
    const QString hash = hashPassword(s("Wartung9!"));
    writePasswordFile(dir.file(s("KWMLPW.dll")), {{hashPassword(s("Wartung9!")), s("Anna")}});
    EXPECT_EQ(lookUp(s("Wartung9!")), s("Anna"));
    EXPECT_EQ(lookUp(s("Wartung9!"), hash), s("Tavrel Administrator"));
    QFile::remove(dir.file(s("KWMLPW.dll")));
    EXPECT_EQ(lookUp(s("Wartung9!"), hash), s("Tavrel Administrator"));
    EXPECT_EQ(lookUp(s("anders"), hash), QString());
    // A setting that is no hash switches the account off rather than comparing clear text.
    EXPECT_EQ(lookUp(s("Wartung9!"), s("Wartung9!")), QString());
}

TEST_F(PasswordFileTest, ServiceHashIsReadFromPrefsInTheWorkingFolder) {
    // Switches into the test folder so that "Prefs.ini", opened by its bare name, lands there.
    // Without it the two-argument lookup finds no service account; once the hash is stored under
    // the service password key, the same call logs in.
    WorkingFolder here(dir.path());
    EXPECT_EQ(lookUpUser(dir.path(), s("Wartung9!")), QString());
    SSaveIni store(s("Prefs.ini"));
    store.setValue(prefs::kServicePassword.section, prefs::kServicePassword.key, hashPassword(s("Wartung9!")),
                   true);
    EXPECT_EQ(lookUpUser(dir.path(), s("Wartung9!")), s("Tavrel Administrator"));
}

// Each add or remove writes the file at once, as the fresh read of two users shows. The same
// password may belong to two users, and the earlier one is found.
TEST_F(PasswordFileTest, AddAndRemoveRewriteTheFileAtOnce) {
    UserList list;
    EXPECT_TRUE(addUser(list, s("Anna"), s("brot"), dir.path()));
    EXPECT_TRUE(addUser(list, s("Berta"), s("brot"), dir.path())); // same password is allowed
    EXPECT_EQ(readPasswordFile(dir.path()).size(), 2u);
    EXPECT_EQ(lookUp(s("brot")), s("Anna"));

    struct Refused {
        const char* name;
        const char* password;
        const char* message;
    };
    // Each refusal returns false and shows exactly one message: an empty name, an empty password,
    // or a name that already exists.
    for (const Refused& r : {Refused{"", "x", "Name oder Passwort\n\rdürfen nicht leer sein"},
                             Refused{"Carl", "", "Name oder Passwort\n\rdürfen nicht leer sein"},
                             Refused{"Anna", "anders", "Dieser Benutzer hat schon einen Account"}}) {
        prompter.clear();
        EXPECT_FALSE(addUser(list, s(r.name), s(r.password), dir.path())) << r.name;
        EXPECT_EQ(prompter.texts(), QStringList{s(r.message)});
    }
    // Names compare exactly, so a lowercase copy of an existing name is a new user.
    EXPECT_TRUE(addUser(list, s("anna"), s("klein"), dir.path())); // names compare exactly
    EXPECT_EQ(list.users.size(), 3u);

    // Indexes outside 0 to size-1 are refused without touching the file.
    EXPECT_FALSE(removeUser(list, -1, dir.path()));
    EXPECT_FALSE(removeUser(list, 3, dir.path()));
    EXPECT_TRUE(removeUser(list, 0, dir.path()));
    EXPECT_EQ(lookUp(s("brot")), s("Berta"));
    // The file ends with the newest user's line, and the removed password is found neither as
    // clear text nor as its legacy key.
    const QByteArray file = dir.read(s("KWMLPW.dll"));
    EXPECT_TRUE(file.endsWith("#anna\r\n"));
    EXPECT_FALSE(file.contains("brot"));
    EXPECT_FALSE(file.contains(encodePassword(s("brot")).toLatin1()));
}

TEST_F(PasswordFileTest, UnwritableFileKeepsTheListChangeSilently) {
    // The folder does not exist, yet addUser reports success: the list keeps the new user, no file
    // is created and no message is shown.
    const QString missing = dir.file(s("fehlt/"));
    UserList list;
    EXPECT_TRUE(addUser(list, s("Anna"), s("brot"), missing));
    EXPECT_EQ(list.users.size(), 1u);
    EXPECT_FALSE(QFile::exists(missing + s("KWMLPW.dll")));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Removing the account of the logged-in name asks first; the answer No keeps it in the file, Yes
// removes it.
TEST_F(PasswordFileTest, TheLastUserStaysAndTheOwnAccountGoesOnlyAfterYes) {
    UserList list;
    addUser(list, s("Anna"), s("brot"), dir.path());
    addUser(list, s("Berta"), s("kuchen"), dir.path());
    prompter.answer(Prompter::Answer::No);
    EXPECT_FALSE(removeUser(list, 0, dir.path(), s("Anna")));
    EXPECT_EQ(prompter.lastText(), s("Du bist als \"Anna\" angemeldet.\rWillst du deinen eigenen Zugang "
                                     "wirklich löschen?"));
    EXPECT_EQ(lookUp(s("brot")), s("Anna"));
    prompter.answer(Prompter::Answer::Yes);
    EXPECT_TRUE(removeUser(list, 0, dir.path(), s("Anna")));
    EXPECT_EQ(lookUp(s("brot")), QString());
    prompter.clear();
    // With one user left, removal is refused with its own message, whatever name is logged in, and
    // the remaining user still logs in.
    EXPECT_FALSE(removeUser(list, 0, dir.path(), s("Anna")));
    EXPECT_EQ(prompter.texts(), QStringList{s("Der letzte Benutzer kann nicht entfernt werden.\rSonst kann "
                                              "sich niemand mehr anmelden.")});
    EXPECT_EQ(lookUp(s("kuchen")), s("Berta"));
}
