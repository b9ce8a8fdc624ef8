#include "platform/Paths.h"

#include <gtest/gtest.h>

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
