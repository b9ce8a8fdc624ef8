#include "allergens/AllergenFile.h"
#include "backup/SyncFixture.h"

using namespace allergens;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

QByteArray allergenBytes(const char* material, const QDateTime& savedAt) {
    AllergenFile file;
    file.set({s(material), Set().add(Allergen::Milk), Set(), true});
    return file.bytes(savedAt);
}
} // namespace

class AllergenSync : public SyncFixture {};

TEST_F(AllergenSync, TheNewerFileWinsInBothDirectionsAndAOneSidedFileIsCarriedAcross) {
    const QDateTime older(QDate(2026, 12, 1), QTime(5, 0));
    const QDateTime newer(QDate(2026, 12, 5), QTime(5, 0));
    const struct {
        const char* what;
        QByteArray computer; // empty: the side has no file
        QByteArray backup;
        QByteArray expected;
    } cases[] = {
        {"newer on the backup", allergenBytes("Butter", older), allergenBytes("Quark", newer),
         allergenBytes("Quark", newer)},
        {"newer on the computer", allergenBytes("Sahne", newer), allergenBytes("Butter", older),
         allergenBytes("Sahne", newer)},
        {"only on the computer", allergenBytes("Butter", older), QByteArray(),
         allergenBytes("Butter", older)},
        {"only on the backup", QByteArray(), allergenBytes("Quark", newer), allergenBytes("Quark", newer)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scope = QStringLiteral("case%1/").arg(n++);
        onComputer(s("Brot.mlr"), recipe("2026.11.02 04:20:11"));
        onBackup(s("Brot.mlr"), recipe("2026.11.02 04:20:11"));
        if (!c.computer.isEmpty())
            onComputer(kFileName, c.computer);
        if (!c.backup.isEmpty())
            onBackup(kFileName, c.backup);
        // The file's time says nothing: a copy may have been touched later.
        if (!c.computer.isEmpty())
            setWritten(dir.file(scope + s("prog/") + kWorkspace + kFileName), QDateTime::currentDateTime());
        const SyncResult result = runSync();
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(computerFile(kFileName), c.expected);
        EXPECT_EQ(backupFile(kFileName), c.expected);
    }
}
