// Times one login against a password file of 50 hashed users (12 MiB, 3 passes each): the first
// user, the last user, and a password nobody has (every key is tried), each with the service
// account set. The baseline, timed in the same run, is the same no-match login with the keys tried
// one after the other on one core; the login itself must stay under one second.
#include "BenchSupport.h"
#include "platform/Paths.h"
#include "users/PasswordFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <thread>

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

    // Every key one after the other on one core, as the login did before.
    const auto oneCore = [&] {
        bool any = false;
        for (const pwliste& user : list)
            any = users::passwordMatches(user.passwordKey, QStringLiteral("falsch")) || any;
        any = users::passwordMatches(serviceHash, QStringLiteral("falsch")) || any;
        keep(any);
    };
    std::printf("cores: %u\n", std::thread::hardware_concurrency());

    bool allRight = true;
    for (const auto& [label, typed, expected] :
         {std::tuple{"login, 50 users, first user", QStringLiteral("Passwort 1"),
                     QStringLiteral("Benutzer 1")},
          std::tuple{"login, 50 users, last user", QStringLiteral("Passwort 50"),
                     QStringLiteral("Benutzer 50")},
          std::tuple{"login, 50 users, no match", QStringLiteral("falsch"), QString()}}) {
        // Baseline and login take turns, so a busy moment of the machine hits both alike.
        std::vector<double> baseline;
        std::vector<double> login;
        QString name;
        for (int round = 0; round < 3; ++round) {
            baseline.push_back(medianMs(1, oneCore));
            login.push_back(medianMs(1, [&] { name = users::lookUpUser(folder, typed, serviceHash); }));
        }
        std::sort(baseline.begin(), baseline.end());
        std::sort(login.begin(), login.end());
        const double ms = login[1];
        printReport(label, ms, baseline[1]);
        std::printf("%-44s %9.3f ms (limit 1000 ms) %s%s\n", label, ms, ms < 1000 ? "ok" : "OVER",
                    name == expected ? "" : " (wrong user)");
        allRight = allRight && name == expected && ms < 1000;
    }
    return allRight ? 0 : 1;
}
