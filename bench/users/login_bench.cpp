// Times one login against a password file of 50 hashed users: the first user, the last user, and a
// password nobody has (every key is tried), each with the service account set.
#include "platform/Paths.h"
#include "users/PasswordFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = paths::withTrailingSlash(dir.path());
    std::vector<pwliste> list;
    for (int i = 1; i <= 50; ++i)
        list.push_back({users::hashPassword(QStringLiteral("Passwort %1").arg(i)),
                        QStringLiteral("Benutzer %1").arg(i)});
    users::writePasswordFile(paths::join(folder, users::kPasswordFileName), list);
    const QString serviceHash = users::hashPassword(QStringLiteral("Wartung"));

    bool allRight = true;
    for (const auto& [label, typed, expected] :
         {std::tuple{"first user", QStringLiteral("Passwort 1"), QStringLiteral("Benutzer 1")},
          std::tuple{"last user", QStringLiteral("Passwort 50"), QStringLiteral("Benutzer 50")},
          std::tuple{"no match", QStringLiteral("falsch"), QString()}}) {
        QElapsedTimer clock;
        clock.start();
        const QString name = users::lookUpUser(folder, typed, serviceHash);
        const qint64 ms = clock.elapsed();
        allRight = allRight && name == expected && ms < 1000;
        std::printf("login, 50 users, %-10s: %5lld ms %s\n", label, static_cast<long long>(ms),
                    name == expected ? "" : "(wrong user)");
    }
    return allRight ? 0 : 1;
}
