#include "allergens/AllergenMerge.h"
#include "backup/SyncFixture.h"
#include "platform/Clock.h"

#include <QDir>

using namespace allergens;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
QDateTime at(int day, int hour) { return QDateTime(QDate(2026, 12, day), QTime(hour, 0)); }

Entry entry(const char* name, const char* contains, const char* traces = "", bool confirmed = true) {
    return {s(name), *Set::fromText(s(contains)), *Set::fromText(s(traces)), confirmed, {}};
}

QByteArray allergenBytes(const char* material, const QDateTime& savedAt) {
    AllergenFile file;
    file.set(entry(material, "Milch"));
    return file.bytes(savedAt);
}

// Two PCs of one bakery and a backup folder, synchronised by the real engine.
class AllergenMerging : public ::testing::Test {
protected:
    void SetUp() override { Clock::install(&clock); }
    void TearDown() override { Clock::install(nullptr); }

    QString workspace(const char* pc) const { return dir.file(s(pc) + s("/KW-Rezepte/Backstube/")); }
    QString file(const char* pc) const { return AllergenFile::pathIn(workspace(pc)); }
    AllergenFile read(const char* pc) const {
        AllergenFile f;
        f.load(file(pc));
        return f;
    }
    // A person's change on that PC, saved at `when` by that PC's clock.
    void edit(const char* pc, const Entry& changed, const QDateTime& when) {
        AllergenFile f = read(pc);
        f.set(changed);
        QDir().mkpath(workspace(pc));
        ASSERT_TRUE(f.save(file(pc), when));
    }
    Entry entryOn(const char* pc, const char* name) const {
        const AllergenFile f = read(pc);
        const Entry* found = f.find(s(name));
        return found ? *found : Entry();
    }
    SyncResult sync(const char* pc) {
        clock.advanceSeconds(60);
        QDir().mkpath(workspace(pc));
        QDir().mkpath(dir.file(s("stick")));
        const SyncResult result = SyncEngine(workspace(pc), dir.file(s("stick/"))).run();
        EXPECT_TRUE(result.finished) << pc;
        return result;
    }
    static QStringList statuses(const SyncResult& result) {
        QStringList lines;
        for (const SyncRow& row : result.rows)
            lines.append(row.status);
        return lines;
    }

    TempDir dir;
    ScriptedPrompter prompter;
    FixedClock clock{at(1, 4)};
};
} // namespace

TEST_F(AllergenMerging, AnswersOfTwoPCsAreMergedPerRawMaterialAndNoDeclaredAllergenIsLostInSilence) {
    // A file written before entries carried stamps: Hefe not yet confirmed.
    dir.write(s("a/KW-Rezepte/Backstube/Allergene.ini"),
              s("\xEF\xBB\xBF[]\nStand:=\"20261201050000\";\n[Hefe]\nBestätigt:=\"Nein\";\nEnthält:=\"\";\n"
                "Spuren:=\"\";\n[Salz]\nBestätigt:=\"Ja\";\nEnthält:=\"Sellerie\";\nSpuren:=\"\";\n")
                  .toUtf8());
    ASSERT_EQ(read("a").status(), AllergenFile::Status::Ok);
    sync("a");
    sync("b");
    ASSERT_EQ(read("b").entries(), read("a").entries());

    edit("a", entry("Hefe", "Senf"), at(2, 6));
    edit("b", entry("Hefe", ""), at(3, 6)); // B's answer is the newer one, and says less
    EXPECT_EQ(statuses(sync("a")), QStringList{SyncEngine::kMerged});
    const SyncResult onB = sync("b");
    EXPECT_TRUE(statuses(onB).contains(conflictLine(s("Hefe"))));
    sync("a");
    for (const char* pc : {"a", "b"}) {
        SCOPED_TRACE(pc);
        const Entry hefe = entryOn(pc, "Hefe");
        EXPECT_EQ(hefe.contains.text(), s("Senf"));
        EXPECT_FALSE(hefe.confirmed);
        EXPECT_EQ(entryOn(pc, "Salz").contains.text(), s("Sellerie"));
    }

    // From now on both sides know what the last run took over.
    edit("a", entry("Salz", ""), at(4, 6)); // A only, and says less on purpose
    edit("a", entry("Butter", "Milch", "Eier"), at(4, 6));
    edit("b", entry("Butter", "Milch", "Sojabohnen"), at(4, 7)); // both, each a trace of its own
    edit("b", entry("Hefe", "Senf"), at(1, 1));                  // B only, by a clock that is behind
    sync("a");
    EXPECT_EQ(statuses(sync("b")).filter(s("auf beiden Seiten")), QStringList{conflictLine(s("Butter"))});
    sync("a");
    for (const char* pc : {"a", "b"}) {
        SCOPED_TRACE(pc);
        EXPECT_EQ(entryOn(pc, "Salz").contains.text(), QString());
        EXPECT_TRUE(entryOn(pc, "Salz").confirmed);
        EXPECT_TRUE(entryOn(pc, "Hefe").confirmed);
        const Entry butter = entryOn(pc, "Butter");
        EXPECT_EQ(butter.traces.text(), s("Eier, Sojabohnen"));
        EXPECT_FALSE(butter.confirmed);
    }
    // A run leaves both sides equal: the next ones copy nothing.
    EXPECT_EQ(dir.read(s("a/KW-Rezepte/Backstube/Allergene.ini")),
              dir.read(s("stick/KW-Rezepte/Backstube/Allergene.ini")));
    EXPECT_TRUE(sync("a").rows.empty());
    EXPECT_TRUE(sync("b").rows.empty());

    // Each replaced file of a PC is kept under its own extension.
    const QStringList kept =
        QDir(workspace("a") + s("Versionen/Allergene.ini")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    ASSERT_FALSE(kept.isEmpty());
    for (const QString& name : kept)
        EXPECT_TRUE(name.endsWith(s(".ini"))) << name.toStdString();
}

TEST_F(AllergenMerging, OnlyAChangeOfThisSideSinceTheLastRunWinsAndADamagedFileIsLeftAlone) {
    // Without stamps of a last run, the newer one stands unless it declares less.
    AllergenFile older;
    older.set(entry("Hefe", "Senf"));
    older.save(dir.file(s("older.ini")), at(1, 5));
    AllergenFile newer;
    newer.set(entry("Hefe", "Senf, Sellerie"));
    newer.save(dir.file(s("newer.ini")), at(2, 5));
    const Merged first = merge(older, newer, at(3, 5));
    EXPECT_TRUE(first.lines.isEmpty());
    EXPECT_EQ(first.file.find(s("Hefe"))->contains.text(), s("Sellerie, Senf"));
    EXPECT_TRUE(first.file.find(s("Hefe"))->confirmed);
    // A file whose own stamp cannot be read: the merge writes no stamp that would not read back.
    AllergenFile unstamped;
    unstamped.parse(s("\xEF\xBB\xBF[]\nStand:=\"2:\";\n[Salz]\nBestätigt:=\"Ja\";\nEnthält:=\"\";\nSpuren:=\"\";\n")
                        .toUtf8());
    AllergenFile mergedAgain;
    EXPECT_EQ(mergedAgain.parse(merge(unstamped, older, at(3, 5)).file.bytes(at(3, 5))), AllergenFile::Status::Ok);

    // A damaged file on either side: neither is replaced, and the run says so.
    dir.write(s("a/KW-Rezepte/Backstube/Allergene.ini"), allergenBytes("Butter", at(1, 5)));
    dir.write(s("stick/KW-Rezepte/Backstube/Allergene.ini"), "\xEF\xBB\xBF[Salz]\nEnth\xC3\xA4lt:=\"Mil");
    const SyncResult result = SyncEngine(workspace("a"), dir.file(s("stick/"))).run();
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(statuses(result), QStringList{SyncEngine::kNotMerged});
    EXPECT_EQ(dir.read(s("a/KW-Rezepte/Backstube/Allergene.ini")), allergenBytes("Butter", at(1, 5)));
}

class AllergenSync : public SyncFixture {};

TEST_F(AllergenSync, AFileOnOneSideIsCarriedAcrossAndTwoFilesBecomeOne) {
    const QDateTime older(QDate(2026, 12, 1), QTime(5, 0));
    const QDateTime newer(QDate(2026, 12, 5), QTime(5, 0));
    const struct {
        const char* what;
        QByteArray computer; // empty: the side has no file
        QByteArray backup;
        QStringList expected; // raw materials on both sides afterwards
    } cases[] = {
        {"two files",
         allergenBytes("Butter", older),
         allergenBytes("Quark", newer),
         {s("Butter"), s("Quark")}},
        {"only on the computer", allergenBytes("Butter", older), QByteArray(), {s("Butter")}},
        {"only on the backup", QByteArray(), allergenBytes("Quark", newer), {s("Quark")}},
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
        EXPECT_TRUE(runSync().finished);
        EXPECT_EQ(computerFile(kFileName), backupFile(kFileName));
        AllergenFile merged;
        ASSERT_EQ(merged.parse(computerFile(kFileName)), AllergenFile::Status::Ok);
        QStringList names;
        for (const Entry& e : merged.entries())
            names.append(e.name);
        EXPECT_EQ(names, c.expected);
        EXPECT_TRUE(runSync().rows.empty());
    }
}
