#include "platform/Paths.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Paths, JoinUsesExactlyOneSlash) {
    EXPECT_EQ(paths::join(QStringLiteral("/a/b"), QStringLiteral("c")), QStringLiteral("/a/b/c"));
    EXPECT_EQ(paths::join(QStringLiteral("/a/b/"), QStringLiteral("c")), QStringLiteral("/a/b/c"));
    EXPECT_EQ(paths::join(QStringLiteral("/a/b/"), QStringLiteral("/c")), QStringLiteral("/a/b/c"));
    EXPECT_EQ(paths::withTrailingSlash(QStringLiteral("/x")), QStringLiteral("/x/"));
    EXPECT_EQ(paths::withTrailingSlash(QStringLiteral("/x/")), QStringLiteral("/x/"));
    EXPECT_EQ(paths::fileName(QStringLiteral("/a/Brot.mlr")), QStringLiteral("Brot.mlr"));
    EXPECT_EQ(paths::folderOf(QStringLiteral("/a/Brot.mlr")), QStringLiteral("/a/"));
}

TEST(Paths, UnsafeNamesAreRefused) {
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\nb", "\t"})
        EXPECT_FALSE(paths::isSafeName(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"Brötchen", "Bäckerei 1", "...", "a.b", "#$x"})
        EXPECT_TRUE(paths::isSafeName(QString::fromUtf8(good))) << good;
}

// Where the data live: next to a portable program, in the user's folder for an installed one.
TEST(DataFolder, PortableOrPerUser) {
    TempDir dir;
    const QString user = dir.file(QStringLiteral("user-data"));
    const QString own = dir.file(QStringLiteral("portable"));
    QDir().mkpath(own);
    EXPECT_EQ(paths::dataFolderFor(own, user), own + u'/');

    // A folder that is not the user's to write: an installed program.
    const QString system = dir.file(QStringLiteral("installed"));
    QDir().mkpath(system);
    const QByteArray systemBytes = QFile::encodeName(system);
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(systemBytes.constData(), 65534, 65534), 0);
    else
        ASSERT_EQ(::chmod(systemBytes.constData(), 0555), 0);
    EXPECT_EQ(paths::dataFolderFor(system, user), user + u'/');
    EXPECT_EQ(paths::dataFolderFor(QStringLiteral("/usr/bin"), user), user + u'/');

    // An older portable install keeps its data where they are, whoever owns the folder now.
    dir.write(QStringLiteral("installed/gruppe.ini"), "Gruppe#Backstube\r\nBackuppfad#\r\n");
    EXPECT_EQ(paths::dataFolderFor(system, user), system + u'/');
    ::chmod(systemBytes.constData(), 0755);
}

// "mehlora Brot.mlr" from the home folder means the home folder's file, although the program then
// works in its data folder.
TEST(Paths, ArgumentsAreResolvedAgainstTheStartFolder) {
    TempDir start;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(start.path()));
    const QStringList arguments = paths::absoluteArguments(
        {QStringLiteral("mehlora"), QStringLiteral("Brot vom Kollegen.mlr"), QStringLiteral("../x/Brot.mlr"),
         QStringLiteral("/abs/Brot.mlr")});
    QDir::setCurrent(before);
    const QString folder = QDir(start.path()).canonicalPath();
    EXPECT_EQ(arguments, QStringList({QStringLiteral("mehlora"), folder + QStringLiteral("/Brot vom Kollegen.mlr"),
                                      QDir::cleanPath(folder + QStringLiteral("/../x/Brot.mlr")),
                                      QStringLiteral("/abs/Brot.mlr")}));
}
