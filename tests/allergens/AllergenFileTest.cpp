/*
 * Checks the allergen set's text form and the allergen file's save, load and damage handling in a
 * temporary folder. Sets are built with add calls or parsed from text, and fromText yields no
 * value for an unknown allergen or kind. Files are written with save or bytes at a fixed time and
 * read back with load, whose status tells a whole file from a damaged one. A later save over a
 * damaged file first keeps the old bytes aside.
 */
#include "allergens/AllergenFile.h"
#include "allergens/Allergens.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace allergens;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
// Fixed save time, so the written stamp is known.
const QDateTime kMorning(QDate(2026, 12, 13), QTime(5, 30, 0));

// Both texts must parse, since each optional is dereferenced unchecked.
Entry entry(const char* name, const char* contains, const char* traces, bool confirmed) {
    return {s(name), *Set::fromText(s(contains)), *Set::fromText(s(traces)), confirmed, {}};
}
} // namespace

TEST(AllergenSet, TextRoundTripsWithKindsInBrackets) {
    Set set;
    // Kinds are added out of index order on purpose.
    set.addCereal(1).addCereal(0).add(Allergen::Milk).addNut(1);
    // Kinds print by index, so Weizen comes before Roggen.
    EXPECT_EQ(set.text(), s("Glutenhaltiges Getreide (Weizen, Roggen), Milch, Schalenfrüchte (Haselnüsse)"));
    EXPECT_EQ(Set::fromText(set.text()), set);
    // Case and blanks around names are ignored.
    EXPECT_EQ(Set::fromText(s("milch , sellerie")), Set().add(Allergen::Milk).add(Allergen::Celery));
    // One unknown allergen makes the whole text fail, as does an unknown kind below.
    EXPECT_FALSE(Set::fromText(s("Milch, Mehlwürmer")).has_value());
    EXPECT_FALSE(Set::fromText(s("Milch (Kuh)")).has_value());
    // An empty text is the empty set, not a failure.
    EXPECT_EQ(Set::fromText(QString()), Set());
}

TEST(AllergenSet, TracesOfWhatIsContainedSayNothingMore) {
    const Set contained = *Set::fromText(s("Glutenhaltiges Getreide (Weizen), Milch"));
    const Set traces = *Set::fromText(s("Glutenhaltiges Getreide (Weizen, Roggen), Milch, Sesamsamen"));
    // Weizen and Milch are already contained, so only Roggen and Sesamsamen stay as traces.
    EXPECT_EQ(Set::tracesBeyond(traces, contained).text(), s("Glutenhaltiges Getreide (Roggen), Sesamsamen"));
}

TEST(AllergenFile, SavedEntriesReadBackByNameIgnoringCaseAndBlanks) {
    TempDir dir;
    AllergenFile file;
    file.set(entry("Weizenmehl Type 550", "Glutenhaltiges Getreide (Weizen)", "Sesamsamen", true));
    file.set(entry("Backmittel Spezial", "Sojabohnen", "", false));
    ASSERT_TRUE(file.save(dir.file(s("Allergene.ini")), kMorning));
    const QByteArray bytes = dir.read(s("Allergene.ini"));
    // The file starts with a header whose stamp is the save time as digits.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[]\nStand:=\"20261213053000\";\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(s("[Weizenmehl Type 550]\nBestätigt:=\"Ja\";\n").toUtf8()));
    // stampOf reads the stamp straight from the raw bytes without a full load.
    EXPECT_EQ(stampOf(bytes), s("20261213053000"));

    AllergenFile read;
    ASSERT_EQ(read.load(dir.file(s("Allergene.ini"))), AllergenFile::Status::Ok);
    // Lookup trims the name and ignores case.
    ASSERT_NE(read.find(s("  weizenmehl TYPE 550 ")), nullptr);
    EXPECT_EQ(*read.find(s("  weizenmehl TYPE 550 ")), file.entries()[0]);
    EXPECT_FALSE(read.find(s("Backmittel Spezial"))->confirmed);
    EXPECT_EQ(read.find(s("Wasser")), nullptr);
}

TEST(AllergenFile, ADamagedFileKeepsWhatIsReadableAndIsNeverOverwrittenWithLess) {
    TempDir dir;
    AllergenFile good;
    good.set(entry("Butter", "Milch", "", true));
    good.set(entry("Haselnusskerne", "Schalenfrüchte (Haselnüsse)", "", true));
    good.set(entry("Sesam", "Sesamsamen", "", true));
    // bytes yields the file content in memory without writing it.
    const QByteArray whole = good.bytes(kMorning);
    const struct {
        const char* what;
        QByteArray bytes;
        int readable;
    } cases[] = {
        {"cut inside an entry", whole.left(whole.indexOf("Haselnüsse)") + 5), 1},
        {"an allergen nobody knows", QByteArray(whole).replace("Sesamsamen", "Sesamöl"), 2},
        {"a line that is no entry", QByteArray(whole).replace("[Sesam]\n", "[Sesam]\nGarbage\n"), 2},
        {"not UTF-8", QByteArray(whole).replace("Butter", "Butt\xff\xfe"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.write(s("Allergene.ini"), c.bytes);
        AllergenFile file;
        ASSERT_EQ(file.load(path), AllergenFile::Status::Damaged);
        EXPECT_EQ(int(file.entries().size()), c.readable);
        // damagedLine takes only the path and names the damage.
        EXPECT_TRUE(AllergenFile::damagedLine(path).contains(s("beschädigt")));

        // A later save keeps the damaged bytes whole beside it before writing.
        file.set(entry("Wasser", "", "", true));
        ASSERT_TRUE(file.save(path, kMorning));
        ASSERT_FALSE(file.keptAside().isEmpty());
        QFile aside(file.keptAside());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // The kept-aside file holds the damaged bytes exactly.
        EXPECT_EQ(aside.readAll(), c.bytes);
        // Removed so the next case starts without it.
        aside.remove();
        AllergenFile again;
        EXPECT_EQ(again.load(path), AllergenFile::Status::Ok);
        // The rewritten file holds every readable entry plus Wasser.
        EXPECT_EQ(int(again.entries().size()), c.readable + 1);
    }
}

TEST(AllergenFile, AFileThatCannotBeReadIsNotReplaced) {
    TempDir dir;
    // A folder in the file's place cannot be read, whoever runs the test.
    const QString path = dir.file(s("Allergene.ini"));
    // A folder with content stands where the file should be.
    ASSERT_TRUE(QDir().mkpath(path + s("/inside")));
    AllergenFile file;
    EXPECT_EQ(file.load(path), AllergenFile::Status::Damaged);
    file.set(entry("Wasser", "", "", true));
    EXPECT_FALSE(file.save(path, kMorning));
    // The failed save left the folder and its content in place.
    EXPECT_TRUE(QFileInfo(path + s("/inside")).isDir());
}
