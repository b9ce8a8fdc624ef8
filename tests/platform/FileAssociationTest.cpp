#include "platform/FileAssociation.h"
#include "support/RecordingStarter.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

class FileAssociation : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv dataHome{"XDG_DATA_HOME", dir.path()};
    RecordingStarter starter;
};
} // namespace

// Written once, left alone while nothing changed, written again when the program moved.
TEST_F(FileAssociation, WrittenWhenChanged) {
    const QString executable = s("/opt/Bäckerei \"Süd\" 100%/mehlora");
    ASSERT_TRUE(fileassociation::registerFileType(executable));
    EXPECT_EQ(fileassociation::desktopEntryPath(), dir.file(QStringLiteral("applications/mehlora.desktop")));
    const QByteArray entry = dir.read(QStringLiteral("applications/mehlora.desktop"));
    EXPECT_TRUE(entry.contains(s("Exec=\"/opt/Bäckerei \\\\\"Süd\\\\\" 100%%/mehlora\" %f\n").toUtf8()))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=application/x-mehlora-rezept;\n"));
    const QByteArray mime = dir.read(QStringLiteral("mime/packages/mehlora.xml"));
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-mehlora-rezept\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.mlr\"/>"));
    const qsizetype refreshed = starter.started.size();
    EXPECT_EQ(refreshed,
              !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty() +
                  !QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty());

    const QDateTime written = QFileInfo(fileassociation::desktopEntryPath()).lastModified();
    EXPECT_FALSE(fileassociation::registerFileType(executable));
    EXPECT_EQ(QFileInfo(fileassociation::desktopEntryPath()).lastModified(), written);
    EXPECT_EQ(starter.started.size(), refreshed);

    EXPECT_TRUE(fileassociation::registerFileType(QStringLiteral("/srv/mehlora/mehlora")));
    EXPECT_TRUE(dir.read(QStringLiteral("applications/mehlora.desktop"))
                    .contains("Exec=\"/srv/mehlora/mehlora\" %f\nPath=/srv/mehlora/\n"));
    EXPECT_EQ(dir.read(QStringLiteral("mime/packages/mehlora.xml")), mime);
}
