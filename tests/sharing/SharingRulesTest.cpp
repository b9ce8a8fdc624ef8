// The rules of sharing that need no server: names, the page, the list, the lock's waiting, the
// status list, counters and the connection settings.
#include "platform/Cp1252.h"
#include "settings/SSaveIni.h"
#include "sharing/Endpoints.h"
#include "sharing/DownloadCounts.h"
#include "sharing/ListLock.h"
#include "sharing/SafeName.h"
#include "sharing/SharedList.h"
#include "sharing/SharedPage.h"
#include "sharing/StatusList.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sharing;

namespace {
// Decodes each literal as UTF-8, so the umlauts written in this source become real characters
// before any Windows-1252 encoding is tested.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds a reply for the parsers; a failed connection is given as status 0 with
// Outcome::NoConnection, and any other case keeps the default Ok outcome.
internet::HttpReply reply(long status, const QByteArray& body,
                          internet::Outcome outcome = internet::Outcome::Ok) {
    internet::HttpReply r;
    r.outcome = outcome;
    r.status = status;
    r.body = body;
    return r;
}

// The first link is the base that the page extends with /Rezepte for the style sheet, the picture
// and the download script. The second is the download button's picture. The last two are the
// author's shown name and the id used in addresses.
PageLinks links() {
    return {s("http://teilen.example"), s("http://teilen.example/knopf.png"), s("Bernd"), s("BerndK7Q2")};
}

// The page always ends with CR LF, so the split leaves an empty last element, which the tests
// never look at.
QStringList pageLines(const SharedRecipe& recipe, const PageLinks& l = links()) {
    return cp1252::decode(pageBytes(recipe, l)).split(s("\r\n"));
}
} // namespace

// Umlauts become two letters and ß becomes ss; dots and blanks each become one underscore.
// Slashes, backslashes and '#' pass through unchanged, so safeName alone does not make a single
// path segment.
TEST(SafeName, SpellsOutUmlautsAndReplacesDotsAndBlanks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Brötchen mit Käse", "Broetchen_mit_Kaese"},
        {"Backstube Süd", "Backstube_Sued"},
        {"ÜÄÖ üäö ß", "UeAeOe_ueaeoe_ss"},
        {"Dr. Oetker 1.5", "Dr__Oetker_1_5"},
        {"..", "__"},
        {"a/b\\c#d", "a/b\\c#d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeName(s(c.in)), s(c.out)) << c.in;
}

// '#' is allowed in a recipe segment but not in an uploader segment. The shared list joins
// uploader and recipe with '#' (as in "Anna1#Brot"), so an uploader holding one could not be split
// back out.
TEST(SafeName, NamesThatAreNoSinglePathSegmentAreRefused) {
    for (const char* name : {"", "Brot/Kuchen", "Brot\\Kuchen", "Brot\nKuchen"}) {
        EXPECT_FALSE(isOneSegment(s(name))) << name;
        EXPECT_FALSE(isUploaderSegment(s(name))) << name;
    }
    EXPECT_TRUE(isOneSegment(s("Brot#1")));
    EXPECT_FALSE(isUploaderSegment(s("Anna#2")));
    EXPECT_TRUE(isUploaderSegment(s("Backstube_Sued")));
}

// Weighing lines turn each '#' into " = " and join on <br/>. Only the first notes line is bold.
// The tolerance field does not appear anywhere in the page.
TEST(SharedPage, IsTheTemplateByteForByte) {
    SharedRecipe recipe;
    recipe.name = s("Broetchen_mit_Kaese");
    recipe.weighing = s("Brot#500#2\nBrötchen#60");
    recipe.ingredients = s("Mehl#1000\nSalz#20");
    recipe.tolerance = s("1");
    recipe.notes = s("Teig kalt führen\nRuhezeit < 20 min");
    const QStringList expected = {
        s("<!DOCTYPE html>"),
        s("<html lang = \"de\">"),
        s(""),
        s("<head>"),
        s("  <meta charset = \"windows-1252\">"),
        s("  <link rel = \"stylesheet\""),
        s("  href = \"http://teilen.example/Rezepte/rezepte.css\">"),
        s("</head>"),
        s(""),
        s("\t<body bgcolor = efefef>"),
        s("\t<div class=\"container\">"),
        s("\t<div class=\"name\">"),
        s("\t<h1>Broetchen_mit_Kaese</h1>"),
        s("<div class=\"autor\">Bernd</div>"),
        s("<div class=\"bild\">"),
        s("<img  src=\"http://teilen.example/Rezepte/BerndK7Q2/Broetchen_mit_Kaese.jpg\" alt =\"Vorschau "
          "Bild\" "
          "width=\"512\" height=\"352\"/>"),
        s("</div>"),
        s("</div>"),
        s("<p>&nbsp; </p>"),
        s("<div class=\"Rezept\">"),
        s("<table><tr>"),
        s("<th scope=\"col\">Zutat</th>"),
        s("<th scope=\"col\">Gewicht in g</th>"),
        s("</tr>"),
        s("<tr>"),
        s("<th scope=\"row\">Mehl</th>"),
        s("<td>1000</td>"),
        s("</tr>"),
        s("<tr>"),
        s("<th scope=\"row\">Salz</th>"),
        s("<td>20</td>"),
        s("</tr>"),
        s("</table>"),
        s("</div>"),
        s("<div class=\"Einwaage\">Brot = 500 = 2<br/>Brötchen = 60"),
        s("<div class=\"Notizen\"> <strong>Teig kalt führen</strong><br/>Ruhezeit &lt; 20 min</div></div>"),
        s(""),
        s("<div class=\"download\"><a href = "
          "\"http://teilen.example/Rezepte/download.php?user=BerndK7Q2&amp;rezept="
          "Broetchen_mit_Kaese\">"),
        s("<img  src=\"http://teilen.example/knopf.png\" alt = \"Download\"/></a>"),
        s("</div>"),
        s("</div>"),
        s("</body>"),
        s("</html>"),
    };
    const QByteArray bytes = pageBytes(recipe, links());
    // The expected lines are joined with CR LF and get one more CR LF at the end, then are encoded
    // the way the page is.
    EXPECT_EQ(bytes, cp1252::encode(expected.join(s("\r\n")) + s("\r\n")));
    // Windows-1252, one byte per umlaut, and no line end but CR LF.
    EXPECT_TRUE(bytes.contains("Br\xF6tchen = 60"));
    // Equal counts mean every LF in the page belongs to a CR LF pair.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
}

// Only the first '#' splits a line, so "Hefe#30#frisch" gives Hefe | 30#frisch. A line without '#'
// fills only the data cell. A blank line in the middle gives an empty row, while a final line end
// adds none.
TEST(SharedPage, IngredientRowsFollowTheLinesOfTheBox) {
    const struct {
        const char* ingredients;
        QStringList cells; // header and data cell of every row
    } cases[] = {
        {"Hefe#30#frisch", {s("Hefe"), s("30#frisch")}},
        {"Mehl#1000\r\nSalz#20\r\n", {s("Mehl"), s("1000"), s("Salz"), s("20")}},
        {"Wasser", {s(""), s("Wasser")}},
        {"Mehl#1\n\nSalz#2", {s("Mehl"), s("1"), s(""), s(""), s("Salz"), s("2")}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SharedRecipe recipe;
        recipe.name = s("Brot");
        recipe.ingredients = s(c.ingredients);
        const QStringList lines = pageLines(recipe);
        // The header row is the first to close, so data rows start right after its </tr>.
        const qsizetype first = lines.indexOf(s("</tr>")) + 1;
        const qsizetype end = lines.indexOf(s("</table>"));
        QStringList cells;
        // Each data row takes exactly four lines: <tr>, the header cell, the data cell and </tr>.
        for (qsizetype i = first; i < end; i += 4) {
            EXPECT_EQ(lines[i], s("<tr>"));
            // Keeps the text between the first '>' and the next '<', e.g. "<td>1000</td>" gives
            // "1000".
            cells << lines[i + 1].section(u'>', 1).section(u'<', 0, 0)
                  << lines[i + 2].section(u'>', 1).section(u'<', 0, 0);
        }
        EXPECT_EQ(cells, c.cells) << c.ingredients;
    }
}

// With no line break the whole note goes after an empty bold part. In notes '#' becomes '*',
// unlike the " = " used for weighing lines.
TEST(SharedPage, NotesWithoutLineBreakHaveAnEmptyBoldPart) {
    SharedRecipe recipe;
    recipe.name = s("Brot");
    recipe.notes = s("Teig#2 kg");
    EXPECT_TRUE(
        pageLines(recipe).contains(s("<div class=\"Notizen\"> <strong></strong>Teig*2 kg</div></div>")));
}

// Text shown on the page gets HTML entities, while the uploader id and name inside addresses get
// percent-encoding instead. For example, "Anna&Co?X" becomes Anna%26Co%3FX.
TEST(SharedPage, RecipeTextsCannotInjectMarkupAndNamesArePercentEncodedInAddresses) {
    SharedRecipe recipe;
    recipe.name = s("Tarte_\"&_<b>");
    recipe.ingredients = s("<script>#1");
    recipe.weighing = s("a&b#1");
    PageLinks l = links();
    l.uploader = s("<Anna>");
    l.uploaderId = s("Anna&Co?X");
    const QByteArray page = pageBytes(recipe, l);
    // None of the raw forms may appear anywhere in the bytes, not only on the lines checked below.
    for (const char* raw : {"<b>", "<script>", "<Anna>", "a&b", "\"&_"})
        EXPECT_FALSE(page.contains(raw)) << raw;
    const QStringList lines = pageLines(recipe, l);
    EXPECT_TRUE(lines.contains(s("\t<h1>Tarte_&quot;&amp;_&lt;b&gt;</h1>")));
    EXPECT_TRUE(lines.contains(s("<div class=\"autor\">&lt;Anna&gt;</div>")));
    EXPECT_TRUE(lines.contains(s("<th scope=\"row\">&lt;script&gt;</th>")));
    EXPECT_TRUE(page.contains("/Rezepte/Anna%26Co%3FX/Tarte_%22%26_%3Cb%3E.jpg\""));
    EXPECT_TRUE(page.contains("download.php?user=Anna%26Co%3FX&amp;rezept=Tarte_%22%26_%3Cb%3E\""));
    // Every "&" of the page starts an entity, the link's parameters included.
    const QString text = QString::fromLatin1(page);
    // Matches an '&' that is not followed by one of the five entity names and ';'. On failure, the
    // message reports where the first one starts.
    const QRegularExpression bareAmpersand(s("&(?!(amp|lt|gt|quot|nbsp);)"));
    EXPECT_FALSE(bareAmpersand.match(text).hasMatch()) << bareAmpersand.match(text).capturedStart();
}

TEST(SharedList, AnEntryIsAddedOnceAndOtherLinesStayAsTheyWere) {
    // The literal is split after \xE4 because the following 'c' is a hex digit and would otherwise
    // be read as part of the escape. The byte must survive unchanged, so the list is handled as
    // bytes.
    const QByteArray list = "Anna1#Brot\r\nB\xE4"
                            "cker2#Zopf\r\n";
    // A missing entry is appended with CR LF; adding it a second time returns the list unchanged,
    // and an empty list yields just that one line.
    const QByteArray once = sharedlist::withEntry(list, s("Bernd9#Stollen"));
    EXPECT_EQ(once, list + "Bernd9#Stollen\r\n");
    EXPECT_EQ(sharedlist::withEntry(once, s("Bernd9#Stollen")), once);
    EXPECT_EQ(sharedlist::withEntry(QByteArray(), s("Bernd9#Stollen")), "Bernd9#Stollen\r\n");
    // A list written without a final line end gets one; lines with LF alone are read too.
    EXPECT_EQ(sharedlist::withEntry("Anna1#Brot\nAnna1#Zopf", s("Anna1#Brot")),
              "Anna1#Brot\r\nAnna1#Zopf\r\n");
}

// The uploader must match the whole field before '#', so "Bernd" finds nothing in Bernd9's lines.
// Removal keeps the order of the other lines and reports the removed lines whole.
TEST(SharedList, WithdrawingRemovesOnlyTheUploadersEntries) {
    const QByteArray list = "Bernd9#Brot\r\nAnna1#Brot\r\nBernd9#Zopf\r\nBernd9#Stollen\r\n";
    EXPECT_EQ(sharedlist::recipesOf(list, s("Bernd9")), QStringList({s("Brot"), s("Zopf"), s("Stollen")}));
    EXPECT_EQ(sharedlist::recipesOf(list, s("Bernd")), QStringList());
    const sharedlist::Removal removal =
        sharedlist::withoutRecipes(list, s("Bernd9"), {s("Brot"), s("Stollen")});
    EXPECT_EQ(removal.list, "Anna1#Brot\r\nBernd9#Zopf\r\n");
    EXPECT_EQ(removal.removed, QStringList({s("Bernd9#Brot"), s("Bernd9#Stollen")}));
}

// A 200 reply's body is trimmed, so "OK " reads as OK. An empty or blank body, another status, or
// a 200 reply carrying an HTML error page all read as ERROR. Only a failed connection reads as
// "Keine verbindung".
TEST(ListLock, ReadsTheLockFromTheHttpAnswer) {
    const struct {
        internet::HttpReply answer;
        const char* lock;
    } cases[] = {
        {reply(200, "Anna\r\n"), "Anna"},
        {reply(200, "OK \r\n"), "OK"},
        {reply(200, ""), "ERROR"},
        {reply(200, " \r\n"), "ERROR"},
        {reply(404, "Nothing matches the given URI"), "ERROR"},
        {reply(200, "<h1>404 Not Found</h1>"), "ERROR"},
        {reply(0, "", internet::Outcome::NoConnection), "Keine verbindung"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listlock::lockText(c.answer), s(c.lock)) << c.lock;
    // The lock file holds the name in Windows-1252 followed by CR LF; the literal is split for the
    // same hex-escape reason as above.
    EXPECT_EQ(listlock::lockFileBytes(s("Bäcker")), "B\xE4"
                                                    "cker\r\n");
}

namespace {
// The waiting protocol on a counted clock: the lock as it stands at each elapsed second.
struct WaitRun {
    // Maps the elapsed second to the lock text a read at that moment would return.
    std::function<QString(int second)> lockAt;
    // The wait callback refuses to advance once elapsed equals this value; -1 is never reached
    // because elapsed starts at 0 and only grows.
    int cancelAt = -1;
    int elapsed = 0;
    QList<int> readsAt;
    QStringList status;

    // The three callbacks read the lock, report a status line, and wait one second, returning
    // false to cancel. Each read records the second it happened at.
    listlock::WaitResult run() {
        return listlock::waitUntilFree({[this] {
                                            readsAt.append(elapsed);
                                            return lockAt(elapsed);
                                        },
                                        [this](const QString& line) { status.append(line); },
                                        [this] {
                                            if (elapsed == cancelAt)
                                                return false;
                                            ++elapsed;
                                            return true;
                                        }});
    }
};
} // namespace

// Reads come every ten seconds, at 0 to 60. The first six reads each add one status line; at 60
// the same writer still holds the lock, so the lock is taken over.
TEST(ListLock, AWriterWhoKeepsTheLockIsOvertakenAfterSixtySeconds) {
    WaitRun wait{[](int) { return s("Anna"); }};
    EXPECT_EQ(wait.run(), listlock::WaitResult::TakenOver);
    EXPECT_EQ(wait.elapsed, 60);
    EXPECT_EQ(wait.readsAt, QList<int>({0, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(wait.status,
              QStringList({s("Anna schreibt gerade in die Liste"), s("wir warten immer noch auf Anna"),
                           s("und wir warten"), s("wir warten jetzt schon 30 Sekunden :/"),
                           s("vielleicht gab es bei Anna Probleme"),
                           s("ich geb Anna noch 10 Sekunden dann übernehmen wir das :)")}));
}

// With the lock released at 25, the reads at 0, 10 and 20 still see Anna and report three lines.
// The read at 30 sees the release, so both OK and ERROR count as free. A lock that is free at the
// first read returns at once with no status line.
TEST(ListLock, AReleasedLockIsNoticedAtTheNextReading) {
    for (const char* released : {"OK", "ERROR"}) {
        WaitRun wait{[released](int second) { return second >= 25 ? s(released) : s("Anna"); }};
        EXPECT_EQ(wait.run(), listlock::WaitResult::Free);
        EXPECT_EQ(wait.elapsed, 30) << released;
        EXPECT_EQ(wait.status.size(), 3) << released;
    }
    WaitRun free{[](int) { return s("ERROR"); }};
    EXPECT_EQ(free.run(), listlock::WaitResult::Free);
    EXPECT_EQ(free.elapsed, 0);
    EXPECT_TRUE(free.status.isEmpty());
}

// The reads at 0 and 10 see Anna. At 20, Bernd gives the kOtherWriter line and his own first line,
// and his sixty seconds count from 20, so the takeover comes at 80.
TEST(ListLock, ANewWriterStartsTheSixtySecondsAgain) {
    WaitRun wait{[](int second) { return second < 15 ? s("Anna") : s("Bernd"); }};
    EXPECT_EQ(wait.run(), listlock::WaitResult::TakenOver);
    EXPECT_EQ(wait.elapsed, 80);
    EXPECT_EQ(wait.status.mid(0, 5),
              QStringList({s("Anna schreibt gerade in die Liste"), s("wir warten immer noch auf Anna"),
                           listlock::kOtherWriter, s("Bernd schreibt gerade in die Liste"),
                           s("wir warten immer noch auf Bernd")}));
    // No connection reads like a writer's name.
    WaitRun offline{[](int) { return listlock::kNoConnection; }, 12};
    // At second 12 the wait callback returns false, so the run is cancelled without the clock
    // advancing further.
    EXPECT_EQ(offline.run(), listlock::WaitResult::Cancelled);
    EXPECT_EQ(offline.elapsed, 12);
    EXPECT_EQ(offline.status.first(), s("Keine verbindung schreibt gerade in die Liste"));
}

// The start text has five lines. Five additions fill it to ten, and the sixth drops the oldest, so
// the second start line moves to the front. The newest line comes last, with no line end after it.
TEST(StatusList, KeepsTheNewestTenLines) {
    QString text = statuslist::kStartText;
    EXPECT_EQ(text.count(s("\r\n")), 4);
    for (int line = 1; line <= 5; ++line)
        text = statuslist::withLine(text, QString::number(line));
    EXPECT_EQ(text.count(s("\r\n")), 9);
    EXPECT_TRUE(text.startsWith(s("Wenn du deine Rezepte")));
    text = statuslist::withLine(text, s("6"));
    EXPECT_EQ(text.count(s("\r\n")), 9);
    EXPECT_TRUE(text.startsWith(s("Nur Rezepte mit Bild")));
    EXPECT_TRUE(text.endsWith(s("5\r\n6")));
}

// Leading blanks are skipped and digits are read up to the first non-digit. No leading digit, a
// non-200 status or no connection all give 0.
TEST(DownloadCounts, TheCountIsTheNumberBeforeTheFirstLineFeed) {
    const struct {
        internet::HttpReply answer;
        int count;
    } cases[] = {
        {reply(200, "17\nmehr"), 17},     {reply(200, "12abc"), 12},
        {reply(200, "  8\r\n"), 8},       {reply(200, "abc"), 0},
        {reply(404, "404 Not Found"), 0}, {reply(0, "", internet::Outcome::NoConnection), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(counterValue(c.answer), c.count) << c.answer.body.constData();
    // The name is percent-encoded as UTF-8, and "counter.ini" follows it with no separator.
    EXPECT_EQ(counterAddress(s("http://x/WordPress_01"), s("Bernd9"), s("Brot mit Käse")),
              s("http://x/WordPress_01/Rezepte/Bernd9/Brot%20mit%20K%C3%A4secounter.ini"));
}

// A missing file is written with no permission beyond owner read and write, since the mask test
// fails on any other bit. Endpoints are returned only once the site is set too; trailing slashes
// are dropped, and a backup with no keys stays unset.
TEST(Connections, AMissingFileIsCreatedOwnerOnlyAndSwitchesSharingOff) {
    TempDir dir;
    EXPECT_FALSE(readEndpoints(dir.path()));
    const QString path = dir.file(connections::kFileName);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile::permissions(path) &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    SSaveIni store(path);
    ASSERT_TRUE(store.load());
    // Presetting "x" proves that getValue really wrote the empty password.
    QString value = s("x");
    EXPECT_TRUE(store.getValue(connections::kMainPassword.section, connections::kMainPassword.key, value));
    EXPECT_TRUE(value.isEmpty());

    const auto set = [&](const SettingKey& key, const char* text) {
        store.setValue(key.section, key.key, s(text), true);
    };
    set(connections::kMainServer, "127.0.0.1:2121");
    set(connections::kMainUser, "haupt");
    set(connections::kMainPassword, "geheim");
    set(connections::kListHost, "http://127.0.0.1:8000/Rezepte/");
    EXPECT_FALSE(readEndpoints(dir.path())) << "the site is missing";
    set(connections::kSite, "http://127.0.0.1:8000/WordPress_01/");
    const std::optional<Endpoints> endpoints = readEndpoints(dir.path());
    ASSERT_TRUE(endpoints);
    EXPECT_EQ(endpoints->main.password, s("geheim"));
    EXPECT_EQ(endpoints->listHost, s("http://127.0.0.1:8000/Rezepte"));
    EXPECT_EQ(endpoints->site, s("http://127.0.0.1:8000/WordPress_01"));
    EXPECT_FALSE(endpoints->backup.isSet());
}

// The first call must store the code in the file, since a fresh store that loads the same file
// gets it back. A store on another file gets a different code.
TEST(Connections, TheInstallationCodeIsMadeOnceAndKept) {
    TempDir dir;
    SSaveIni prefs(dir.file(s("Prefs.ini")));
    const QString code = installationCode(prefs);
    EXPECT_EQ(code.size(), 8);
    SSaveIni again(dir.file(s("Prefs.ini")));
    ASSERT_TRUE(again.load());
    EXPECT_EQ(installationCode(again), code);
    SSaveIni other(dir.file(s("Anderes.ini")));
    EXPECT_NE(installationCode(other), code);
}
