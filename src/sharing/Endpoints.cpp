/*
 * Reads the sharing and update endpoints from the connections file in the program folder, writing
 * an all-empty, owner-only template when the file is missing, and makes or reads the installation
 * code kept in the preferences. readEndpoints yields nothing on a missing file, a failed load or a
 * missing needed value.
 */
#include "sharing/Endpoints.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "settings/SSaveIni.h"

#include <QFile>
#include <QRandomGenerator>

namespace sharing {

namespace {
using namespace connections;

// Every key the template is written with, the update keys included, so a new file lists all of
// them.
const SettingKey* const kAllKeys[] = {&kMainServer,    &kMainUser,       &kMainPassword, &kBackupServer,
                                      &kBackupUser,    &kBackupPassword, &kListHost,     &kSite,
                                      &kButtonPicture, &kUpdateHost,     &kUpdateKey,    &kUpdateMaxSize};

QString withoutFinalSlash(QString address) {
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

void createTemplate(const QString& path) {
    SSaveIni store(path);
    for (const SettingKey* key : kAllKeys)
        store.setValue(key->section, key->key, QString(), false);
    // Written owner-only, since the keys include passwords.
    atomicfile::writeOwnerOnly(path, store.toBytes());
}
} // namespace

std::optional<Endpoints> readEndpoints(const QString& programFolder) {
    const QString path = pathIn(programFolder);
    if (!QFile::exists(path)) {
        createTemplate(path);
        return std::nullopt;
    }
    SSaveIni store(path);
    if (!store.load())
        return std::nullopt;
    Endpoints endpoints;
    endpoints.main = {store.value(kMainServer), store.value(kMainUser), store.value(kMainPassword)};
    endpoints.backup = {store.value(kBackupServer), store.value(kBackupUser), store.value(kBackupPassword)};
    endpoints.listHost = withoutFinalSlash(store.value(kListHost));
    endpoints.site = withoutFinalSlash(store.value(kSite));
    endpoints.buttonPicture = store.value(kButtonPicture);
    // The backup server, the button picture and the update keys are not checked: only the main
    // server, its user, the list host and the site are needed.
    if (!endpoints.main.isSet() || endpoints.main.user.isEmpty() || endpoints.listHost.isEmpty() ||
        endpoints.site.isEmpty())
        return std::nullopt;
    return endpoints;
}

QString installationCode(SSaveIni& prefs) {
    const SettingKey& key = prefs::kInstallationCode;
    QString code;
    if (prefs.getValue(key.section, key.key, code) && !code.isEmpty())
        return code;
    // sizeof counts the closing NUL, hence the minus one: 32 letters to choose from, 8 of them
    // drawn from the system generator.
    static const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (int i = 0; i < 8; ++i)
        code += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)]);
    // Stored at once, so the same code comes back on the next call.
    prefs.setValue(key.section, key.key, code, true);
    return code;
}

} // namespace sharing
