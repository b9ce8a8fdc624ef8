#include "platform/InstanceLock.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

// A lock left in the shared temporary folder by another user or host can never be removed there;
// the lock lives in the user's own runtime folder, where it does not count.
TEST(InstanceLockTest, LivesInTheUsersRuntimeFolderNotInTheSharedTemporaryFolder) {
    TempDir shared;
    TempDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ScopedEnv tmp("TMPDIR", shared.path());
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path());
    shared.write(InstanceLock::kName, "4711\nmehlora\nanderer-rechner\n");

    EXPECT_EQ(QDir(InstanceLock::defaultFolder()), QDir(runtime.path()));
    EXPECT_FALSE(InstanceLock::acquireOrFindTaken()); // a first start
    EXPECT_TRUE(runtime.exists(InstanceLock::kName));
    EXPECT_TRUE(InstanceLock::acquireOrFindTaken()); // held by this process from now on
    InstanceLock::releaseForTests();
    EXPECT_FALSE(runtime.exists(InstanceLock::kName));
}
