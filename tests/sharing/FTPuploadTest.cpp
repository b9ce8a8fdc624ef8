// The sharing dialog and the shared files, driven on the offscreen platform against real FTP and
// HTTP servers on 127.0.0.1, from the real recipe editor as well.
#include "sharing/FTPupload.h"
#include "controls/CReportCtrl.h"
#include "controls/SButton.h"
#include "editor/RezeptEingabe.h"
#include "platform/Clock.h"
#include "recipes/RecipeFile.h"
#include "settings/SSaveIni.h"
#include "sharing/SafeName.h"
#include "sharing/SharedFiles.h"
#include "sharing/SharedPreview.h"
#include "sharing/SharingPeers.h"
#include "sharing/StatusList.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"

#include "support/TestPictures.h"
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace sharing;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

SharedRecipe brot() {
    return {s("Brot"), s("Laib#500#2"), s("Mehl#1000\nSalz#20"), s("1"),
            s("Teig kalt führen\nRuhezeit 20 min")};
}

// The counts are read after every refresh: the dialog is at rest when they are all read.
bool countsRead(FTPupload& dialog, int times) {
    // Counts countsShown signals per dialog across calls, keyed by the dialog's address. The
    // signals are connected only on the first call for a dialog, so later calls wait for a higher
    // total. The entry is dropped when the dialog is destroyed, so a new dialog built at the same
    // address starts again from zero.
    static QMap<FTPupload*, int> shown;
    if (!shown.contains(&dialog)) {
        shown.insert(&dialog, 0);
        QObject::connect(&dialog, &FTPupload::countsShown, [&dialog] { ++shown[&dialog]; });
        QObject::connect(&dialog, &QObject::destroyed, [&dialog] { shown.remove(&dialog); });
    }
    // Generous: the machine may be busy building; on an idle one this takes a fraction of a second.
    return QTest::qWaitFor([&] { return !dialog.busy() && shown.value(&dialog) >= times; }, 30000);
}

// One "name=count" text per row, taken from the first two columns; a row whose count was not read
// yet gives "name=" with nothing after the sign.
QStringList rows(const CReportCtrl* list) {
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts.append(list->itemText(row, 0) + u'=' + list->itemText(row, 1));
    return texts;
}

// Each case starts from cleared peers and a fixed clock, so the time stamps written into saved
// recipe files are known in advance; TearDown installs null again because the FixedClock is a
// member that dies with the fixture.
class SharingDialog : public WithSharingPeers {
protected:
    void SetUp() override {
        peers->clear();
        Clock::install(&clock);
    }
    void TearDown() override { Clock::install(nullptr); }

    // Builds the dialog's setup from the local servers: installation code "K7Q2", the temporary
    // program folder, the user, a 64×48 red JPEG written afresh on each call, and a recipe source
    // returning brot(). The uploader id the cases expect is the safe user name followed by the
    // code, e.g. "Bernd" + "K7Q2" = "BerndK7Q2".
    FTPupload::Setup setup(const QString& user = s("Bernd")) const {
        return {peers->endpoints(),
                s("K7Q2"),
                program.path(),
                user,
                program.write(s("Brot.jpg"), jpeg(64, 48, Qt::red)),
                [] { return brot(); }};
    }
    // The shared list's raw bytes as stored on the main server, CRLF endings included, so
    // comparisons also check line ends and the order of entries.
    QByteArray list() const { return peers->mainRoot.read(s("Rezepte/rezeptliste.txt")); }

    TempDir program;
    ScriptedPrompter prompter;
    // A fixed moment, so the "Angelegt" line of every saved copy is predictable.
    FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(5, 4, 9))};
};
} // namespace

TEST_F(SharingDialog, TheSharedFilesAreMadeFromTheEditorsTexts) {
    // Red above, blue below: squeezed in height, the border moves to the preview's middle row.
    QImage halves(1024, 1024, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 512; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(halves.save(program.file(s("Foto.jpg")), "JPG"));
    ShareRequest request{brot(),
                         program.file(s("Foto.jpg")),
                         {s("http://x"), s("http://x/k.png"), s("Bernd"), s("BerndK7Q2")},
                         program.path()};
    request.recipe.name = s("Brötchen mit Käse");
    const std::optional<SharedFiles> files = prepareSharedFiles(request, writePreview);
    ASSERT_TRUE(files);
    // The safe name turns each umlaut into two letters and each space into "_": "Brötchen mit
    // Käse" becomes "Broetchen_mit_Kaese", and all three files under HTML/ carry it.
    EXPECT_EQ(files->name, s("Broetchen_mit_Kaese"));
    for (const char* file :
         {"HTML/Broetchen_mit_Kaese.mlr", "HTML/Broetchen_mit_Kaese.jpg", "HTML/Broetchen_mit_Kaese.html"})
        EXPECT_TRUE(program.exists(s(file))) << file;
    const QImage preview(files->picture);
    // The preview is 512×352 whatever the 1024×1024 source. The 1024 rows squeeze into 352, so the
    // red–blue split at row 512 lands at row 176; rows 168 and 184 lie 8 rows clear of it on
    // either side.
    EXPECT_EQ(preview.size(), QSize(512, 352));
    EXPECT_GT(QColor(preview.pixel(256, 168)).red(), 200);
    EXPECT_GT(QColor(preview.pixel(256, 184)).blue(), 200);
    // The copy stands alone: saved by the uploader, no base recipe, the texts as typed.
    const recipefile::ReadResult copy = recipefile::readRecipeFile(files->recipe);
    ASSERT_EQ(copy.status, recipefile::ReadResult::Status::Ok);
    // The saved copy opens with "MLR", an "Angelegt" line naming the uploader and the fixed
    // clock's time, an empty line, then "#Einwage#" and the recipe's "Laib#500#2" text, each
    // header line ending in CRLF.
    EXPECT_TRUE(
        program.read(s("HTML/Broetchen_mit_Kaese.mlr"))
            .startsWith("MLR\r\nAngelegt#Bernd#2026.03.07 05:04:09\r\n\r\n#Einwage#\r\nLaib#500#2\r\n"));
    EXPECT_TRUE(program.read(s("HTML/Broetchen_mit_Kaese.html")).contains("<h1>Broetchen_mit_Kaese</h1>"));
    // A successful preparation asks nothing of the user: the scripted prompter recorded no text at
    // all.
    EXPECT_TRUE(prompter.texts().isEmpty());

    // A picture that is no picture gives a black preview.
    program.write(s("Foto.jpg"), "kein Bild");
    // The same request is prepared again over the unreadable file. The paths do not change, so the
    // result of the first call still points at the rewritten preview, which keeps its 512×352 size
    // and is near black (value under 20 of 255).
    ASSERT_TRUE(prepareSharedFiles(request, writePreview));
    EXPECT_EQ(QImage(files->picture).size(), QSize(512, 352));
    EXPECT_LT(QColor(QImage(files->picture).pixel(10, 10)).value(), 20);
}

TEST_F(SharingDialog, SharingIsRefusedWithTheReasonBeforeAnythingIsMade) {
    // The cases are an empty name, a name with a path separator, no picture, and a picture file
    // that does not exist, each paired with the exact message the prompter must show.
    const struct {
        const char* name;
        const char* picture;
        QString message;
    } cases[] = {
        {"", "Brot.jpg", kNoName},
        {"Brot/Kuchen", "Brot.jpg", kNotOneSegment.arg(s("Brot/Kuchen"))},
        {"Brot", "", kNoPicture},
        {"Brot", "Weg.jpg", missingPictureText(program.file(s("Weg.jpg")))},
    };
    // A real picture is present, so the last two cases fail only for the reason they name.
    program.write(s("Brot.jpg"), jpeg(8, 8, Qt::red));
    for (const auto& c : cases) {
        // An empty picture name gives an empty path, not a path into the program folder.
        ShareRequest request{brot(),
                             c.picture[0] ? program.file(s(c.picture)) : QString(),
                             {s("http://x"), s("http://x/k.png"), s("Bernd"), s("BerndK7Q2")},
                             program.path()};
        request.recipe.name = s(c.name);
        EXPECT_FALSE(prepareSharedFiles(request, writePreview)) << c.name << c.picture;
        EXPECT_EQ(prompter.lastText(), c.message) << c.name << c.picture;
        // This matters most for the last two cases, whose name is valid: the missing page shows
        // that the refusal comes before any file is made.
        EXPECT_FALSE(program.exists(s("HTML/Brot.html")));
    }
}

TEST_F(SharingDialog, TheUploaderNamesFileSelectsItsNameAndTheUserIsAdded) {
    // The file's first line is the index of the selected name among the lines after it, so "1"
    // picks the second name, Bernd. After a share the dialog writes "0\r\nBernd\r\n" in the same
    // form.
    program.write(s("FTPUser.ini"), "1\r\nAnna\r\nBernd\r\n");
    // The user "Jörg" is added in its safe form "Joerg" after the file's names, while the
    // selection stays on Bernd; the id label joins the selected name and the code.
    FTPupload dialog(setup(s("Jörg")));
    EXPECT_EQ(dialog.names()->currentText(), s("Bernd"));
    EXPECT_EQ(dialog.uploader(), s("Bernd"));
    EXPECT_EQ(dialog.uploaderIdLabel()->text(), s("BerndK7Q2"));
    QStringList names;
    for (int i = 0; i < dialog.names()->count(); ++i)
        names.append(dialog.names()->itemText(i));
    EXPECT_EQ(names, QStringList({s("Anna"), s("Bernd"), s("Joerg")}));
    EXPECT_EQ(dialog.statusText(), statuslist::kStartText);
    // The dialog's start timer is stopped, so the dialog goes no further than its construction
    // while these values are checked.
    dialog.startTimer()->stop();

    // Without the file the user's own name stands alone.
    QFile::remove(program.file(s("FTPUser.ini")));
    FTPupload first(setup(s("Jörg")));
    // With only one name the selection falls on it, and the label follows: "Joerg" + "K7Q2".
    EXPECT_EQ(first.names()->count(), 1);
    EXPECT_EQ(first.uploaderIdLabel()->text(), s("JoergK7Q2"));
    first.startTimer()->stop();
}

TEST_F(SharingDialog, ATypedNameIsMadeSafeAtOnce) {
    FTPupload dialog(setup());
    dialog.startTimer()->stop();
    dialog.show();
    QLineEdit* edit = dialog.names()->lineEdit();
    // Emptied first, so the setup's "Bernd" does not stay in front of the typed text.
    edit->clear();
    // Key by key, also for letters without a key of their own.
    for (QChar c : s("Backstube Süd"))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Typing 13 characters gives 14, because "ü" becomes "ue" and the space becomes "_". The text
    // is corrected key by key, not only when the field is left.
    EXPECT_EQ(edit->text(), s("Backstube_Sued"));
    // The cursor still stands at the end, although the text grew by one character more than was
    // typed.
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    // The id label follows the edited name at once.
    EXPECT_EQ(dialog.uploaderIdLabel()->text(), s("Backstube_SuedK7Q2"));
}

TEST_F(SharingDialog, WithoutConnectionTheDialogSaysSoAndCloses) {
    FTPupload::Setup offline = setup();
    offline.endpoints.listHost = s("http://127.0.0.1:1");
    FTPupload dialog(offline);
    // exec() returns Rejected by itself after the message, without any click. The message is
    // compared character for character, spelling included.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(prompter.lastText(),
              s("Keine verbindung mit dem Internet oder dem Sever\r\nDrum kannst du jetzt nix Teilen"));
    // Nothing reached the main server; not even the "Rezepte" folder was made.
    EXPECT_FALSE(peers->mainRoot.exists(s("Rezepte")));
}

TEST_F(SharingDialog, PublishingShowsTheRecipeWithItsCountsAndWithdrawingRemovesIt) {
    // Only "Zopf" is shown, because only entries starting with the uploader's id "BerndK7Q2#" are
    // the uploader's; Anna1#Brot is left out.
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), "BerndK7Q2#Zopf\r\nAnna1#Brot\r\n");
    peers->mainRoot.write(s("WordPress_01/Rezepte/BerndK7Q2/Zopfcounter.ini"), "17\n");
    // "12abc" reads as 12, taken from its leading digits. The counter file exists before Brot is
    // published, so the count shows up only once Brot is in the list.
    peers->mainRoot.write(s("WordPress_01/Rezepte/BerndK7Q2/Brotcounter.ini"), "12abc");
    FTPupload dialog(setup());
    dialog.show();
    ASSERT_TRUE(countsRead(dialog, 1));
    EXPECT_EQ(rows(dialog.published()), QStringList({s("Zopf=17")}));

    QTest::mouseClick(dialog.shareButton(), Qt::LeftButton);
    // The HTML line is in the status as soon as the click returns, before the refresh that follows
    // the upload has ended.
    EXPECT_TRUE(dialog.statusText().contains(s("HTML erfolgreich erstellt")));
    // The second refresh follows the upload; once it has been read, the list, rows and bars below
    // are final.
    ASSERT_TRUE(countsRead(dialog, 2));
    // The new entry is appended at the end, after the other uploader's entry.
    EXPECT_EQ(list(), "BerndK7Q2#Zopf\r\nAnna1#Brot\r\nBerndK7Q2#Brot\r\n");
    EXPECT_EQ(rows(dialog.published()), QStringList({s("Zopf=17"), s("Brot=12")}));
    EXPECT_EQ(dialog.progressBar()->value(), 100);
    // Both bars are full once the upload and the counting have ended.
    EXPECT_EQ(dialog.countProgressBar()->value(), dialog.countProgressBar()->maximum());
    EXPECT_TRUE(dialog.statusText().contains(s("Fertig\r\n*Ich schaue wie oft")));
    // The selection is saved after the share: index 0 for the only name, Bernd.
    EXPECT_EQ(program.read(s("FTPUser.ini")), "0\r\nBernd\r\n");
    // The main server keeps the page under WordPress_01/Rezepte/<id>/, and the backup keeps the
    // picture under Rezepte/<id>/.
    EXPECT_TRUE(peers->mainRoot.exists(s("WordPress_01/Rezepte/BerndK7Q2/Brot.html")));
    EXPECT_TRUE(peers->backupRoot.exists(s("Rezepte/BerndK7Q2/Brot.jpg")));

    dialog.published()->setRowChecked(0, true);
    // The answer is scripted before the click, because the click shows the confirmation and waits
    // for its answer.
    prompter.answer(Prompter::Answer::Yes);
    QTest::mouseClick(dialog.withdrawButton(), Qt::LeftButton);
    // Row 0 is "Zopf", which stands between blank lines in the question.
    EXPECT_EQ(prompter.shown().back().text, s("Willst du wirklich \r\n\r\nZopf\r\n\r\nlöschen?"));
    EXPECT_EQ(prompter.shown().back().caption, s("Löschen"));
    // Withdrawing runs while the dialog stays open, so the case waits until it ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.busy(); }, 30000));
    // Only the ticked entry of the uploader goes; Anna1#Brot and the new BerndK7Q2#Brot stay.
    EXPECT_EQ(list(), "Anna1#Brot\r\nBerndK7Q2#Brot\r\n");
    EXPECT_TRUE(dialog.statusText().endsWith(s("BerndK7Q2#Zopf gelöscht\r\nlöschen beendet")));

    // "No" leaves the list alone.
    prompter.answer(Prompter::Answer::No);
    QTest::mouseClick(dialog.withdrawButton(), Qt::LeftButton);
    // With "No" nothing starts: busy() is already false right after the click, with no wait.
    EXPECT_FALSE(dialog.busy());
    EXPECT_EQ(list(), "Anna1#Brot\r\nBerndK7Q2#Brot\r\n");
}

TEST_F(SharingDialog, TheDialogStaysResponsiveWhileWaitingAndClosingEndsTheWait) {
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), "Anna1#Brot\r\n");
    // "Anna" in sync.ini marks the list as being written by someone else, so sharing stops at the
    // lock and waits.
    peers->mainRoot.write(s("Rezepte/sync.ini"), "Anna\r\n");
    FTPupload dialog(setup());
    // A second that never ends: only closing the dialog ends the wait.
    dialog.setWaitSecond([](const std::atomic<bool>& cancel) {
        while (!cancel.load())
            QThread::msleep(5);
        return false;
    });
    dialog.show();
    ASSERT_TRUE(countsRead(dialog, 1));
    QTest::mouseClick(dialog.shareButton(), Qt::LeftButton);
    // The status line about Anna shows that the job is inside the lock wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog.statusText().contains(s("Anna schreibt gerade in die Liste")); }, 30000));
    EXPECT_TRUE(dialog.busy());
    // The share button stays disabled while the job runs.
    EXPECT_FALSE(dialog.shareButton()->isEnabled());
    dialog.reject();
    // busy() is false right after reject(), so the job has ended by the time reject() returns.
    EXPECT_FALSE(dialog.busy());
    // Neither the list nor the lock was touched; the lock still names Anna.
    EXPECT_EQ(list(), "Anna1#Brot\r\n");
    EXPECT_EQ(peers->mainRoot.read(s("Rezepte/sync.ini")), "Anna\r\n");
}

TEST_F(SharingDialog, TheEditorsTeilenPublishesTheRecipeWithItsPicture) {
    // The scope makes the temporary folder the program folder for the editor and for the sharing
    // code in this case.
    ProgramFolderScope folder(program.path());
    // The picture sits beside the recipe file under the same base name and is 800×600, larger than
    // the preview.
    program.write(s("KW-Rezepte/Backstube/Roggenbrot.jpg"), jpeg(800, 600, Qt::darkYellow));
    recipefile::RecipeTexts texts{s("Anna"),       QString(),
                                  s("Laib#500#2"), s("Roggenmehl#1000\r\nSalz#20"),
                                  s("1"),          s("Teig kalt führen")};
    // A plain recipe file written with the fixed time, which the editor then loads as a user
    // would.
    ASSERT_TRUE(recipefile::writeRecipeFile(program.file(s("KW-Rezepte/Backstube/Roggenbrot.mlr")), texts,
                                            clock.now()));
    // The editor's user "Bäcker Anna" becomes "Baecker_Anna" in the uploader id.
    RezeptEingabe editor(program.path(), s("Backstube"), s("Bäcker Anna"));
    // The share button opens the real dialog through FTPupload::open, with the picture the editor
    // passes.
    editor.setShareOpener(
        [](RezeptEingabe& e, const QString& picture) { return FTPupload::open(e, picture, nullptr); });
    editor.show();
    editor.nameBox()->setCurrentIndex(editor.nameBox()->findText(s("Roggenbrot")));
    // loadIntoEditor gives 0 on success.
    ASSERT_EQ(editor.loadIntoEditor(editor.lists().lastEntry(s("Roggenbrot"))), 0);
    ASSERT_EQ(editor.nameBox()->currentText(), s("Roggenbrot"));

    // Not set up yet: sharing says so, sends nothing, and leaves an owner-only file to fill in.
    prompter.dialog(std::nullopt);
    // On this first click there are no connection settings, so the dialog reports kNotSetUp and
    // sends nothing.
    QTest::mouseClick(editor.button(RezeptEingabe::kShare), Qt::LeftButton);
    EXPECT_EQ(prompter.lastText(), kNotSetUp);
    // The settings file it leaves behind has no read rights for group or others.
    EXPECT_EQ(QFile::permissions(program.file(connections::kFileName)) &
                  (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());

    // Every connection value is filled from the local servers' endpoints and saved, so the second
    // click finds a full setup.
    SSaveIni connections(program.file(connections::kFileName));
    const Endpoints endpoints = peers->endpoints();
    const std::pair<SettingKey, QString> values[] = {
        {connections::kMainServer, endpoints.main.address},
        {connections::kMainUser, endpoints.main.user},
        {connections::kMainPassword, endpoints.main.password},
        {connections::kBackupServer, endpoints.backup.address},
        {connections::kBackupUser, endpoints.backup.user},
        {connections::kBackupPassword, endpoints.backup.password},
        {connections::kListHost, endpoints.listHost},
        {connections::kSite, endpoints.site},
        {connections::kButtonPicture, endpoints.buttonPicture},
    };
    for (const auto& [key, value] : values)
        connections.setValue(key.section, key.key, value, false);
    ASSERT_TRUE(connections.save());

    bool published = false;
    // The second click runs the dialog modally and returns only when the dialog closes. The steps
    // inside the dialog are therefore queued with a zero timer and run from its event loop;
    // accept() then ends the dialog and lets the click return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FTPupload*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(countsRead(*dialog, 1));
        QTest::mouseClick(dialog->shareButton(), Qt::LeftButton);
        published = countsRead(*dialog, 2);
        EXPECT_TRUE(published) << dialog->statusText().toStdString()
                               << prompter.texts().join(u'|').toStdString();
        dialog->accept();
    });
    prompter.dialog(std::nullopt);
    QTest::mouseClick(editor.button(RezeptEingabe::kShare), Qt::LeftButton);
    ASSERT_TRUE(published);

    // Here the installation code is not the setup's "K7Q2" but the one stored in Prefs.ini, read
    // back to build the id.
    SSaveIni prefs(program.file(s("Prefs.ini")));
    ASSERT_TRUE(prefs.load());
    QString code;
    ASSERT_TRUE(prefs.getValue(prefs::kInstallationCode.section, prefs::kInstallationCode.key, code));
    const QString id = s("Baecker_Anna") + code;
    // The list was empty before, so it holds just this one entry, compared as Latin-1 bytes.
    EXPECT_EQ(list(), (id + s("#Roggenbrot\r\n")).toLatin1());
    const QString page = peers->mainRoot.file(s("WordPress_01/Rezepte/") + id + s("/Roggenbrot.html"));
    const QByteArray html = peers->mainRoot.read(s("WordPress_01/Rezepte/") + id + s("/Roggenbrot.html"));
    EXPECT_TRUE(html.contains("<th scope=\"row\">Roggenmehl</th>")) << page.toStdString();
    EXPECT_TRUE(html.contains("<div class=\"autor\">Baecker_Anna</div>"));
    // The page's picture is served where the page points.
    const QByteArray source = s("%1/Rezepte/%2/Roggenbrot.jpg").arg(endpoints.site, id).toLatin1();
    EXPECT_TRUE(html.contains(source));
    const internet::HttpReply picture = internet::Client(s("HTTPGET")).httpGet(QString::fromLatin1(source));
    EXPECT_TRUE(picture.success());
    QImage served;
    EXPECT_TRUE(served.loadFromData(picture.body, "JPG"));
    EXPECT_EQ(served.size(), QSize(512, 352));
}

// Anyone with the shared account can write the list: 100,000 lines under one's own name must not
// freeze the window. The rows shown are bounded, the counts are asked for the rows in sight only.
TEST_F(SharingDialog, AHugeListUnderOnesOwnNameShowsABoundedListAndCountsWhatIsInSight) {
    // 100,000 entries under the uploader's own id; counter files exist only for Rezept0 and
    // Rezept199, the first and last rows shown.
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "BerndK7Q2#Rezept" + QByteArray::number(i) + "\r\n";
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), many);
    peers->mainRoot.write(s("WordPress_01/Rezepte/BerndK7Q2/Rezept0counter.ini"), "5\n");
    peers->mainRoot.write(s("WordPress_01/Rezepte/BerndK7Q2/Rezept199counter.ini"), "9\n");
    FTPupload dialog(setup());
    dialog.show();
    ASSERT_TRUE(countsRead(dialog, 1));
    CReportCtrl* shown = dialog.published();
    // Only the first kMaxShownRecipes entries are kept. Since the last row is "Rezept199", that
    // bound is 200 rows, Rezept0 to Rezept199.
    ASSERT_EQ(shown->rowCount(), kMaxShownRecipes);
    EXPECT_EQ(shown->itemText(kMaxShownRecipes - 1, 0), s("Rezept199"));
    EXPECT_TRUE(dialog.statusText().contains(kListCut));
    EXPECT_EQ(shown->itemText(0, 1), s("5"));
    // The number of rows in sight is the index of the row at the viewport's bottom pixel plus one;
    // at first, counts are read for exactly these rows.
    const int inSight = shown->rowAt(shown->viewport()->height() - 1) + 1;
    ASSERT_GT(inSight, 0);
    ASSERT_LT(inSight, kMaxShownRecipes);
    EXPECT_EQ(dialog.countedRows(), inSight);
    // The last row is out of sight, so its count stays empty even though its counter file exists.
    EXPECT_TRUE(shown->itemText(kMaxShownRecipes - 1, 1).isEmpty());

    // Scrolled to the end, the rows that come into sight are counted, and no others.
    shown->scrollToBottom();
    // Scrolling to the end brings Rezept199 into sight, and its "9" arrives once the reading
    // reaches that row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->itemText(kMaxShownRecipes - 1, 1) == s("9"); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.countsRunning(); }, 30000));
    // Counted are at most the first screen, the last screen and one row more.
    EXPECT_LE(dialog.countedRows(), 2 * inSight + 1);
    // The middle row was never in sight, so it stays uncounted, and the readings started by
    // scrolling add no second "*Ich schaue wie oft" line.
    EXPECT_TRUE(shown->itemText(kMaxShownRecipes / 2, 1).isEmpty());
    // Scrolling adds no status lines.
    EXPECT_EQ(dialog.statusText().count(s("*Ich schaue wie oft")), 1);
}

// A site that never answers keeps a reading of counts going: "Abbrechen" and closing the window
// still end the dialog at once, and the reading with it.
TEST_F(SharingDialog, AbbrechenAndClosingEndTheReadingOfCountsAtOnce) {
    // This server accepts connections but never answers, so every counter request to it hangs.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    peers->mainRoot.write(s("Rezepte/rezeptliste.txt"), "BerndK7Q2#Zopf\r\nBerndK7Q2#Brot\r\n");
    // The same check is made twice, once with the "cancel" button and once with close().
    for (const bool byButton : {true, false}) {
        FTPupload::Setup slow = setup();
        slow.endpoints.site = s("http://127.0.0.1:%1").arg(silent.serverPort());
        FTPupload dialog(slow);
        dialog.show();
        // Waits until the counts are being read, that is, until a request hangs on the silent
        // site.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.countsRunning(); }, 30000)) << byButton;
        ASSERT_EQ(dialog.published()->rowCount(), 2);
        if (byButton)
            QTest::mouseClick(dialog.findChild<QPushButton*>(s("cancel")), Qt::LeftButton);
        else
            dialog.close();
        // The dialog is hidden and rejected at once, while the request is still hanging; the
        // reading then ends as well.
        EXPECT_FALSE(dialog.isVisible()) << byButton;
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.countsRunning(); }, 30000)) << byButton;
    }
}
