#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// One user of the password file.
struct pwliste {
    QString passwordKey; // an Argon2id string, or a Base64 key from older files
    QString userName;
};

namespace users {

inline const QString kPasswordFileName = QStringLiteral("KWMLPW.dll");
inline const QString kServiceAccountName = QStringLiteral("Tavrel Administrator");
inline const QString kMalformedLineMessage = QStringLiteral("in der PW Datei ist ein fehler");
inline const QString kEmptyNameOrPasswordMessage =
    QStringLiteral("Name oder Passwort\n\rdürfen nicht leer sein");
inline const QString kDuplicateUserMessage = QStringLiteral("Dieser Benutzer hat schon einen Account");
inline const QString kLastUserMessage =
    QStringLiteral("Der letzte Benutzer kann nicht entfernt werden.\rSonst kann sich niemand mehr anmelden.");
inline const QString kCannotHashMessage = QStringLiteral(
    "Das Passwort konnte nicht verschlüsselt werden.\rDie Passwort Datei bleibt, wie sie ist.");

// The Argon2id cost of new hashes: 12 MiB and 3 passes, one of the pairs that password-storage
// guidance recommends as equally strong (with 19 MiB and 2 passes, 9 MiB and 4, ...). A login tries
// every user's key, two at a time on two cores; at 19 MiB two keys no longer fit the processor's
// cache together and the second core gains nothing. Older hashes name their own cost, keep
// verifying and are renewed at the next login.
constexpr unsigned long long kHashPasses = 3;
constexpr std::size_t kHashMemoryBytes = 12u * 1024u * 1024u;

// The users of a password file, and the bytes behind a line too long to read, which every
// rewrite keeps.
struct UserList {
    std::vector<pwliste> users;
    QByteArray unread;
};

// The key older files stored: the password's Windows-1252 bytes in Base64. Only read, never written.
QString encodePassword(const QString& password);

// A salted Argon2id string for the password (its UTF-8 bytes); empty when hashing failed.
QString hashPassword(const QString& password);
bool isPasswordHash(const QString& key);
// A key as older files stored it: Base64 that decodes to the password.
bool isLegacyKey(const QString& key);
// True for a hash made with a cost other than the current one.
bool hashNeedsUpgrade(const QString& key);
// True when the key, hashed or legacy, belongs to the password. An empty password matches nothing.
bool passwordMatches(const QString& key, const QString& password);

// Reads "KWMLPW.dll" of the program folder; every line without "#" is reported and kept with an
// empty key. An over-long line ends the reading; it and what follows are the unread bytes.
UserList readUserList(const QString& programFolder);
std::vector<pwliste> readPasswordFile(const QString& programFolder);
// Replaces the file at `path` with the list, one "key#name" line each, then the unread bytes,
// owner-only. Every legacy key, also in the unread bytes, is replaced by a hash in the list first,
// so none is ever written; false (file untouched) when that or the write fails.
bool writePasswordFile(const QString& path, UserList& list);
bool writePasswordFile(const QString& path, const std::vector<pwliste>& users);
bool holdsLegacyKeys(const UserList& list);

// The login: the name of the first user in file order whose key fits the password, replaced by the
// service account's name when the password fits `serviceHash`; empty when nothing fits. The keys
// are tried on all cores at once. A user whose key is legacy or of an older cost gets a new hash
// in the file at this login.
QString lookUpUser(const QString& programFolder, const QString& password, const QString& serviceHash);
// The same with the service account's hash taken from "Prefs.ini" in the working folder.
QString lookUpUser(const QString& programFolder, const QString& password);
// The service account's hash as set in "Prefs.ini" in the working folder; empty: no such account.
QString servicePasswordHash();

// Appends the user and rewrites the file at once; false (with the message) for an empty name or
// password or a name already taken.
bool addUser(UserList& list, const QString& name, const QString& password, const QString& programFolder);
// Removes the entry at `index` and rewrites the file. The last user is never removed (message), and
// removing the logged-in user needs a Yes; an index outside the list does nothing.
bool removeUser(UserList& list, int index, const QString& programFolder,
                const QString& loggedInUser = QString());

} // namespace users
