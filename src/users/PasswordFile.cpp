/*
 * Stores the program's users in a password file and checks logins against it. Each key is either
 * an Argon2id string from libsodium or a legacy Base64 key from older files. readUserList parses
 * lines into a UserList, and passwordMatches and lookUpUser test keys against a password.
 * writePasswordFile turns every legacy key into a hash before anything is written. At each login,
 * lookUpUser rehashes the matching user's key when it is legacy or of an older cost, so a file
 * moves to the current hash one login at a time. Bytes the reader could not take travel in
 * UserList::unread and are written back, with their legacy keys replaced.
 */
#include "users/PasswordFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "users/AllCores.h"
#include "users/AnsiLines.h"

#include <QFile>
#include <QStringList>
#include <atomic>
#include <sodium.h>

namespace users {

namespace {
bool sodiumReady() {
    // sodium_init runs once, on the first call, even when several cores reach this together. A
    // failure is remembered, and from then on hashing and verifying report failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString passwordFilePath(const QString& programFolder) {
    return paths::join(programFolder, kPasswordFileName);
}

bool verifyHash(const QString& key, const QString& password) {
    // The stored hash is plain ASCII, so toLatin1 keeps it. The password is verified as its UTF-8
    // bytes, the form hashPassword hashed.
    const QByteArray stored = key.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

// The password a legacy key holds (its Windows-1252 bytes read back).
QString legacyPassword(const QString& key) { return cp1252::decode(QByteArray::fromBase64(key.toLatin1())); }

// Hashes every password on all cores; false when any hash failed.
bool hashAll(const std::vector<QString>& passwords, std::vector<QString>& hashes) {
    // Each slot starts empty, so every worker writes only its own slot, and a slot still empty
    // afterwards means that hash failed.
    hashes.assign(passwords.size(), QString());
    forEachOnAllCores(passwords.size(), [&](std::size_t i) { hashes[i] = hashPassword(passwords[i]); });
    // One failed hash fails the whole batch, and the caller then changes nothing.
    return std::none_of(hashes.begin(), hashes.end(), [](const QString& h) { return h.isEmpty(); });
}

// The unread bytes split at LF; the part of a line before its first "#" is its key.
struct UnreadKey {
    qsizetype start;
    qsizetype length;
    QString key;
};

// A line "K#name" at offset s yields {s, length of K, K} when K passes isLegacyKey. A line with no
// '#' before its LF yields nothing.
std::vector<UnreadKey> legacyKeysIn(const QByteArray& unread) {
    std::vector<UnreadKey> found;
    qsizetype start = 0;
    while (start < unread.size()) {
        qsizetype end = unread.indexOf('\n', start);
        if (end < 0)
            end = unread.size();
        // The search for '#' runs past the line's end, so a '#' found beyond this line's LF
        // belongs to a later line and is ignored here.
        const qsizetype hash = unread.indexOf('#', start);
        if (hash >= 0 && hash < end) {
            const QString key = cp1252::decode(unread.mid(start, hash - start));
            if (isLegacyKey(key))
                found.push_back({start, hash - start, key});
        }
        // After a last line without LF, start moves past the buffer's size and the loop ends.
        start = end + 1;
    }
    return found;
}

// Replaces every legacy key of the list and its unread bytes by a hash of the password it holds.
bool upgradeLegacyKeys(UserList& list) {
    // users and passwords stay in step: the first users.size() passwords belong to list entries,
    // and the rest, in order, belong to unreadKeys.
    std::vector<std::size_t> users;
    std::vector<QString> passwords;
    for (std::size_t i = 0; i < list.users.size(); ++i) {
        if (isLegacyKey(list.users[i].passwordKey)) {
            users.push_back(i);
            passwords.push_back(legacyPassword(list.users[i].passwordKey));
        }
    }
    const std::vector<UnreadKey> unreadKeys = legacyKeysIn(list.unread);
    for (const UnreadKey& found : unreadKeys)
        passwords.push_back(legacyPassword(found.key));
    // With nothing legacy, the function returns true without hashing or touching the list.
    if (passwords.empty())
        return true;
    std::vector<QString> hashes;
    if (!hashAll(passwords, hashes))
        return false;
    // Example: legacy entries at list positions 0 and 4 plus one unread key give hashes[0] to user
    // 0, hashes[1] to user 4 and hashes[2] to the unread key.
    for (std::size_t i = 0; i < users.size(); ++i)
        list.users[users[i]].passwordKey = hashes[i];
    // From the back, so the earlier offsets stay valid.
    for (std::size_t i = unreadKeys.size(); i-- > 0;)
        list.unread.replace(unreadKeys[i].start, unreadKeys[i].length, hashes[users.size() + i].toLatin1());
    return true;
}
} // namespace

QString encodePassword(const QString& password) {
    // The password becomes its Windows-1252 bytes, then Base64, returned as Latin-1 text. It is
    // used only to compare with old keys.
    return QString::fromLatin1(cp1252::encode(password).toBase64());
}

QString hashPassword(const QString& password) {
    if (!sodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    // crypto_pwhash_STRBYTES is the buffer size libsodium fills, terminator included, so
    // fromLatin1 reads up to that NUL.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), kHashPasses,
                          kHashMemoryBytes) != 0)
        return {};
    return QString::fromLatin1(out);
}

// Any key starting with libsodium's fixed Argon2id prefix counts as a hash, whatever follows it.
bool isPasswordHash(const QString& key) { return key.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)); }

bool isLegacyKey(const QString& key) {
    if (key.isEmpty() || isPasswordHash(key))
        return false;
    // Only what encodePassword can have produced: canonical Base64 of some bytes.
    const QByteArray latin = key.toLatin1();
    // Rejects keys with characters beyond Latin-1, which toLatin1 cannot keep.
    if (QString::fromLatin1(latin) != key)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding must reproduce the key byte for byte. A key missing its '=' padding re-encodes
    // with it, so it is not taken as legacy.
    return decoded && decoded.decoded.toBase64() == latin;
}

bool hashNeedsUpgrade(const QString& key) {
    if (!isPasswordHash(key) || !sodiumReady())
        return false;
    // Any nonzero result asks for a new hash. That includes a string libsodium cannot parse, not
    // only a different pass or memory cost.
    return crypto_pwhash_str_needs_rehash(key.toLatin1().constData(), kHashPasses, kHashMemoryBytes) != 0;
}

bool passwordMatches(const QString& key, const QString& password) {
    if (password.isEmpty() || key.isEmpty())
        return false;
    // A key that is not a hash is compared as legacy: exact text equality with the encoded
    // password, with no libsodium call.
    if (!isPasswordHash(key))
        return key == encodePassword(password);
    if (!sodiumReady())
        return false;
    if (verifyHash(key, password))
        return true;
    // A hash upgraded from a legacy key holds the password as Windows-1252 could keep it.
    const QString asLegacy = cp1252::decode(cp1252::encode(password));
    // Characters Windows-1252 cannot hold change in this round trip. The costly second verify runs
    // only when that round trip changed something.
    return asLegacy != password && verifyHash(key, asLegacy);
}

UserList readUserList(const QString& programFolder) {
    const ansilines::Lines file = ansilines::read(passwordFilePath(programFolder));
    UserList list;
    list.unread = file.unread;
    for (const QString& line : file.lines) {
        // The split is at the first '#', so a name may contain '#' but a key cannot.
        const qsizetype hash = line.indexOf(u'#');
        if (hash < 0) {
            Prompter::current().message(kMalformedLineMessage);
            // The malformed line is kept with an empty key and the whole line as the name. An
            // empty key matches no password, and a rewrite writes it as "#" followed by the line.
            list.users.push_back({QString(), line});
            continue;
        }
        list.users.push_back({line.left(hash), line.mid(hash + 1)});
    }
    return list;
}

std::vector<pwliste> readPasswordFile(const QString& programFolder) {
    return readUserList(programFolder).users;
}

bool writePasswordFile(const QString& path, UserList& list) {
    if (!upgradeLegacyKeys(list))
        return false;
    QStringList lines;
    for (const pwliste& user : list.users)
        lines.append(user.passwordKey + u'#' + user.userName);
    return atomicfile::writeOwnerOnly(path, ansilines::bytes(lines, list.unread));
}

bool writePasswordFile(const QString& path, const std::vector<pwliste>& users) {
    // This list has no unread bytes, so anything a previous read left unread is not carried into
    // this rewrite.
    UserList list{users, QByteArray()};
    return writePasswordFile(path, list);
}

bool holdsLegacyKeys(const UserList& list) {
    // Checks the parsed entries and the unread bytes, the same two places that upgradeLegacyKeys
    // changes.
    return std::any_of(list.users.begin(), list.users.end(),
                       [](const pwliste& user) { return isLegacyKey(user.passwordKey); }) ||
           !legacyKeysIn(list.unread).empty();
}

QString lookUpUser(const QString& programFolder, const QString& password, const QString& serviceHash) {
    if (password.isEmpty())
        return {};
    UserList list = readUserList(programFolder);
    // Every key, and the service account's hash last, tried on all cores; the first user in file
    // order that fits wins, so keys behind a match found already are skipped.
    const std::size_t service = list.users.size();
    // Only a string with the hash prefix turns on the service check. The empty hash returned when
    // Prefs.ini is missing never matches.
    const bool serviceSet = isPasswordHash(serviceHash);
    // first starts at service, which means no user found yet, and only ever decreases.
    std::atomic<std::size_t> first{service};
    std::atomic<bool> serviceFits{false};
    // Index service, one past the last user, is the extra task for the service hash, so n users
    // give n+1 tasks.
    forEachOnAllCores(service + 1, [&](std::size_t i) {
        if (i == service) {
            serviceFits = serviceSet && passwordMatches(serviceHash, password);
            return;
        }
        // Verification is skipped when a lower index has already matched. A stale read of first
        // costs only one extra verify.
        if (i > first || !passwordMatches(list.users[i].passwordKey, password))
            return;
        std::size_t current = first;
        // Lowers first to i unless another worker has meanwhile stored a smaller index. Example:
        // users 5 and 2 both match, and in either finishing order first ends at 2.
        while (i < current && !first.compare_exchange_weak(current, i)) {
        }
    });
    QString name;
    // A user was found only when first moved below service.
    if (first < service) {
        pwliste& user = list.users[first];
        name = user.userName;
        // The typed password is rehashed at the current cost, and the whole list, unread bytes
        // included, is written back. A failed hash or write still lets the login return the name.
        if (!isPasswordHash(user.passwordKey) || hashNeedsUpgrade(user.passwordKey)) {
            const QString hashed = hashPassword(password);
            if (!hashed.isEmpty()) {
                user.passwordKey = hashed;
                writePasswordFile(passwordFilePath(programFolder), list);
            }
        }
    }
    // The service name replaces any user name, but a user's key upgrade above has already been
    // written.
    if (serviceFits)
        name = kServiceAccountName;
    return name;
}

QString servicePasswordHash() {
    // Without Prefs.ini no store is opened and the result is empty, which lookUpUser treats as no
    // service account.
    if (!QFile::exists(prefs::kFileName))
        return {};
    SSaveIni store(prefs::kFileName);
    QString hash;
    // A failed load or a missing key leaves hash empty.
    if (store.load())
        store.getValue(prefs::kServicePassword.section, prefs::kServicePassword.key, hash);
    return hash;
}

QString lookUpUser(const QString& programFolder, const QString& password) {
    // Checking for an empty password here spares reading Prefs.ini.
    if (password.isEmpty())
        return {};
    return lookUpUser(programFolder, password, servicePasswordHash());
}

bool addUser(UserList& list, const QString& name, const QString& password, const QString& programFolder) {
    if (name.isEmpty() || password.isEmpty()) {
        Prompter::current().message(kEmptyNameOrPasswordMessage);
        return false;
    }
    // Names are compared exactly, case and spaces included, against every entry.
    for (const pwliste& user : list.users) {
        if (user.userName == name) {
            Prompter::current().message(kDuplicateUserMessage);
            return false;
        }
    }
    // The hash is made before the list changes, so a failed hash leaves both list and file as they
    // were.
    const QString hashed = hashPassword(password);
    if (hashed.isEmpty()) {
        Prompter::current().message(kCannotHashMessage);
        return false;
    }
    list.users.push_back({hashed, name});
    // The rewrite also hashes any legacy keys still in the list or in its unread bytes.
    writePasswordFile(passwordFilePath(programFolder), list);
    return true;
}

bool removeUser(UserList& list, int index, const QString& programFolder, const QString& loggedInUser) {
    if (index < 0 || index >= static_cast<int>(list.users.size()))
        return false;
    // With one entry left nothing is removed, so removal cannot empty a list that had users.
    if (list.users.size() == 1) {
        Prompter::current().message(kLastUserMessage);
        return false;
    }
    const QString& name = list.users[static_cast<std::size_t>(index)].userName;
    // The question is asked only when loggedInUser is set and equals this entry's name. A No
    // returns false, with list and file unchanged.
    if (!loggedInUser.isEmpty() && name == loggedInUser &&
        !Prompter::current().question(QStringLiteral("Du bist als \"") + name +
                                      QStringLiteral("\" angemeldet.\rWillst du deinen eigenen Zugang "
                                                     "wirklich löschen?")))
        return false;
    list.users.erase(list.users.begin() + index);
    writePasswordFile(passwordFilePath(programFolder), list);
    return true;
}

} // namespace users
