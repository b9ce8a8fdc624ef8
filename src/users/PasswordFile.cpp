#include "users/PasswordFile.h"

#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "users/AnsiLines.h"

#include <QFile>
#include <QStringList>
#include <sodium.h>

namespace users {

namespace {
// Interactive passes with a smaller memory cost: a login verifies every user up to the match,
// and fifty of them have to stay well under a second.
constexpr unsigned long long kHashOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kHashMemLimit = 8u * 1024u * 1024u;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString passwordFilePath(const QString& programFolder) {
    return paths::join(programFolder, kPasswordFileName);
}
} // namespace

QString encodePassword(const QString& password) {
    return QString::fromLatin1(cp1252::encode(password).toBase64());
}

QString hashPassword(const QString& password) {
    if (!sodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          kHashOpsLimit, kHashMemLimit) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& key) { return key.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)); }

bool passwordMatches(const QString& key, const QString& password) {
    if (password.isEmpty() || key.isEmpty())
        return false;
    if (!isPasswordHash(key))
        return key == encodePassword(password);
    if (!sodiumReady())
        return false;
    const QByteArray stored = key.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

std::vector<pwliste> readPasswordFile(const QString& programFolder, bool* complete) {
    const ansilines::Lines file = ansilines::read(passwordFilePath(programFolder));
    if (complete)
        *complete = file.complete;
    std::vector<pwliste> list;
    for (const QString& line : file.lines) {
        const qsizetype hash = line.indexOf(u'#');
        if (hash < 0) {
            Prompter::current().message(kMalformedLineMessage);
            list.push_back({QString(), line});
            continue;
        }
        list.push_back({line.left(hash), line.mid(hash + 1)});
    }
    return list;
}

bool writePasswordFile(const QString& path, const std::vector<pwliste>& list) {
    QStringList lines;
    for (const pwliste& user : list)
        lines.append(user.passwordKey + u'#' + user.userName);
    return atomicfile::write(path, ansilines::bytes(lines));
}

QString lookUpUser(const QString& programFolder, const QString& password, const QString& serviceHash) {
    if (password.isEmpty())
        return {};
    bool complete = true;
    std::vector<pwliste> list = readPasswordFile(programFolder, &complete);
    QString name;
    for (pwliste& user : list) {
        if (!passwordMatches(user.passwordKey, password))
            continue;
        name = user.userName;
        // Only a file read to its end is rewritten, so no user after an over-long line is lost.
        if (!isPasswordHash(user.passwordKey) && complete) {
            const QString hashed = hashPassword(password);
            if (!hashed.isEmpty()) {
                user.passwordKey = hashed;
                writePasswordFile(passwordFilePath(programFolder), list);
            }
        }
        break;
    }
    if (isPasswordHash(serviceHash) && passwordMatches(serviceHash, password))
        name = kServiceAccountName;
    return name;
}

QString servicePasswordHash() {
    if (!QFile::exists(prefs::kFileName))
        return {};
    SSaveIni store(prefs::kFileName);
    QString hash;
    if (store.load())
        store.getValue(prefs::kServicePassword.section, prefs::kServicePassword.key, hash);
    return hash;
}

QString lookUpUser(const QString& programFolder, const QString& password) {
    if (password.isEmpty())
        return {};
    return lookUpUser(programFolder, password, servicePasswordHash());
}

bool addUser(std::vector<pwliste>& list, const QString& name, const QString& password,
             const QString& programFolder) {
    if (name.isEmpty() || password.isEmpty()) {
        Prompter::current().message(kEmptyNameOrPasswordMessage);
        return false;
    }
    for (const pwliste& user : list) {
        if (user.userName == name) {
            Prompter::current().message(kDuplicateUserMessage);
            return false;
        }
    }
    const QString hashed = hashPassword(password);
    if (hashed.isEmpty())
        return false;
    list.push_back({hashed, name});
    writePasswordFile(passwordFilePath(programFolder), list);
    return true;
}

bool removeUser(std::vector<pwliste>& list, int index, const QString& programFolder) {
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    list.erase(list.begin() + index);
    writePasswordFile(passwordFilePath(programFolder), list);
    return true;
}

} // namespace users
