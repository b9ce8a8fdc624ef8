#pragma once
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

// The key older files stored: the password's Windows-1252 bytes in Base64. Only read, never written.
QString encodePassword(const QString& password);

// A salted Argon2id string for the password (its UTF-8 bytes); empty when hashing failed.
QString hashPassword(const QString& password);
bool isPasswordHash(const QString& key);
// True when the key, hashed or legacy, belongs to the password. An empty password matches nothing.
bool passwordMatches(const QString& key, const QString& password);

// Reads "KWMLPW.dll" of the program folder; every line without "#" is reported and kept with an
// empty key. `complete` turns false when an over-long line ended the reading.
std::vector<pwliste> readPasswordFile(const QString& programFolder, bool* complete = nullptr);
// Replaces the file at `path` with the list, one "key#name" line each; false when it cannot.
bool writePasswordFile(const QString& path, const std::vector<pwliste>& list);

// The login: the name of the first user in file order whose key fits the password, replaced by the
// service account's name when the password fits `serviceHash`; empty when nothing fits. A user
// still holding a legacy key gets a hash in the file at this login.
QString lookUpUser(const QString& programFolder, const QString& password, const QString& serviceHash);
// The same with the service account's hash taken from "Prefs.ini" in the working folder.
QString lookUpUser(const QString& programFolder, const QString& password);
// The service account's hash as set in "Prefs.ini" in the working folder; empty: no such account.
QString servicePasswordHash();

// Appends the user and rewrites the file at once; false (with the message) for an empty name or
// password or a name already taken.
bool addUser(std::vector<pwliste>& list, const QString& name, const QString& password,
             const QString& programFolder);
// Removes the entry at `index` and rewrites the file; an index outside the list does nothing.
bool removeUser(std::vector<pwliste>& list, int index, const QString& programFolder);

} // namespace users
