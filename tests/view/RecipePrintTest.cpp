/*
 * Drives the print command through the wired main window: Ctrl+E on the amount field prints, and
 * the default printer is swapped with PrintDevice::routeDefaultPrinter. The replacement is either
 * a PDF-file device, a factory that blocks until released, or one that returns no device. The
 * fixture writes two recipes, a picture and a Prefs.ini into the program folder before starting
 * the window. TearDown undoes the printer route and the clock, so nothing carries into the next
 * test. Results are read back from the PDFs as text lines and page and image counts, and from the
 * status lamp and the notes area. File naming and PrintDevice text drawing are also tested on
 * their own, without a window.
 */
#include "view/RecipePrint.h"
#include "controls/SStatusPic.h"
#include "platform/Clock.h"
#include "platform/PrintDevice.h"
#include "support/PdfText.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "support/WiredMainWindow.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kLongNote = s("Teig nach dem Kneten abdecken und 20 Minuten ruhen");
const QSizeF kA4(210, 297);
const QSizeF kRoll(80, 297);

class RecipePrint : public ::testing::Test {
protected:
    void SetUp() override {
        const QString ws = s("KW-Rezepte/Backstube/");
        // The three lists become the weighings, the ingredients and the note lines, each entry
        // written as name#grams where weights apply. The ingredients total 10 000 g.
        dir.write(ws + s("Roggenbrot.mlr"),
                  wiredwindow::recipeBytes({{s("Laib#750"), s("Kastenbrot#1000")},
                                            {s("Roggenmehl#6000"), s("Wasser#3900"), s("Salz#100")},
                                            {s("Teigtemperatur 27 Grad"), kLongNote}}));
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(QColor(160, 110, 60));
        ASSERT_TRUE(picture.save(dir.file(ws + s("Roggenbrot.jpg")), "JPG"));
        // Both ingredients have an empty weight after '#'; the printing tests use this recipe to
        // show empty weight places.
        dir.write(ws + s("Körnermischung.mlr"),
                  wiredwindow::recipeBytes({{}, {s("Leinsaat#"), s("Sesam#")}, {}}));
        dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
        // The window is started only after every file is written, so it opens with this folder as
        // it stands.
        window = wiredwindow::start();
    }
    void TearDown() override {
        // The window is destroyed first, while the route and the clock it may use are still in
        // place. Each test's FixedClock lives on that test's stack, so the global clock is reset
        // to null here.
        window.reset();
        PrintDevice::routeDefaultPrinter({});
        Clock::install(nullptr);
    }

    QString routeToPdf(const QString& name, const QSizeF& paper) {
        const QString pdf = dir.file(name);
        // The lambda captures the path and the paper by value, so it stays valid after this method
        // returns. It builds a fresh PDF device each time the printer is asked for.
        PrintDevice::routeDefaultPrinter([pdf, paper] { return PrintDevice::pdfFile(pdf, paper, 300); });
        return pdf;
    }
    void pressCtrlE() { QTest::keyClick(window->amountEdit(), Qt::Key_E, Qt::ControlModifier); }
    // The lamp puts the printer icon away when the job is done.
    void waitForJob() {
        // Gives the job up to 60 s to finish. Then the lamp colour must be back to (255, 25, 30).
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->lamp()->mode() == SStatusPic::DiscOnly; }, 60000));
        EXPECT_EQ(window->lamp()->lampColour(), QColor(255, 25, 30));
    }
    void typePieces(int row, const QString& pieces) {
        QTableWidget* list = window->weighingList();
        // Processing events lets the table lay itself out, so visualItemRect gives the cell's real
        // place. A click on column 2 opens the piece editor.
        QCoreApplication::processEvents();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row, 2)).center());
        ASSERT_TRUE(window->pieceEditor()->isVisible());
        QTest::keyClicks(window->pieceEditor(), pieces);
    }

    TempDir dir;
    ProgramFolderScope folder{dir.path()};
    ScriptedPrompter prompter;
    std::unique_ptr<CMehloraDlg> window;
};
} // namespace

TEST_F(RecipePrint, CtrlEPrintsTheScaledRecipeAsShownOnA4) {
    const QString pdf = routeToPdf(s("a4.pdf"), kA4);
    wiredwindow::choose(*window, s("Roggenbrot"));
    window->amountEdit()->setText(s("20"));
    // The amount 20 is then overridden by the piece count. 9 kg ÷ 10 kg gives a factor of 0.9:
    // 6000 g → 5.400 kg, 3900 g → 3.510 kg, 100 g → 0.090 kg.
    typePieces(0, s("12")); // 12 loaves of 750 g: 9 kg of dough
    ASSERT_EQ(window->totalLabel()->text(), s("9.000"));
    const QString notesBefore = window->notesAreaText();
    pressCtrlE();
    // Checked right after the key press, while the job is still running.
    EXPECT_EQ(window->lamp()->lampColour(), QColor(154, 210, 255));
    EXPECT_EQ(window->lamp()->mode(), SStatusPic::DiscWithIcon);
    waitForJob();
    EXPECT_EQ(window->notesAreaText(), notesBefore); // a printed page needs no message

    const QStringList expected = {
        s("Roggenbrot"),
        s("Roggenmehl 5.400 kg"),
        s("Wasser 3.510 kg"),
        s("Salz 0.090 kg"),
        s("Gesamt : 9.000 kg"),
        // The allergen lines, kept left of the picture.
        s("Allergene: Glutenhaltiges Getreide"),
        s("(Roggen)"),
        s("nicht bestätigt: Roggenmehl, Wasser, Salz"),
        QString(32, u'_'),
        s("Laib 750 x 12"),
        s("Kastenbrot 1000"),
        s("__________NOTIZ_________________"),
        s("Teigtemperatur 27 Grad"),
        kLongNote,
    };
    // On A4 the long note line stays whole; compare the roll test, where it is cut.
    EXPECT_EQ(pdftext::simplifiedLines(pdf), expected);
    EXPECT_EQ(pdftext::pages(pdf), 1);
    EXPECT_EQ(pdftext::images(pdf), 2); // the recipe's picture and the print logo
}

TEST_F(RecipePrint, ReceiptRollWrapsTheNotesAndLeavesOutPictureAndLogo) {
    const QString pdf = routeToPdf(s("rolle.pdf"), kRoll);
    wiredwindow::choose(*window, s("Roggenbrot"));
    pressCtrlE();
    waitForJob();
    const QStringList printed = pdftext::simplifiedLines(pdf);
    ASSERT_GE(printed.size(), 3);
    // On 80 mm paper the last note line is split at the blank after "20", as narrowPieces does.
    EXPECT_EQ(printed.mid(printed.size() - 3),
              QStringList({s("Teigtemperatur 27 Grad"), s("Teig nach dem Kneten abdecken und 20"),
                           s("Minuten ruhen")}));
    EXPECT_TRUE(printed.contains(s("Kastenbrot 1000")));
    EXPECT_EQ(pdftext::images(pdf), 0);
}

TEST_F(RecipePrint, ASecondRequestWhilePrintingIsIgnored) {
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    Clock::install(&clock);
    const QString pdf = dir.file(s("einmal.pdf"));
    QSemaphore go;
    std::atomic<int> jobs{0};
    // The counter records each time the printer is asked for. The factory then blocks on the
    // semaphore, so the second Ctrl+E arrives while the first job is running. release(2) would
    // also let a second job through if one had started, so the test cannot hang and jobs would
    // show it.
    PrintDevice::routeDefaultPrinter([&] {
        ++jobs;
        go.acquire();
        return PrintDevice::pdfFile(pdf, kA4, 300);
    });
    wiredwindow::choose(*window, s("Roggenbrot"));
    pressCtrlE();
    pressCtrlE();
    QTest::qWait(50);
    go.release(2);
    waitForJob();
    EXPECT_EQ(jobs.load(), 1);
    EXPECT_EQ(pdftext::pages(pdf), 1);
    // Once done, the next request prints again.
    clock.advanceSeconds(1);
    pressCtrlE();
    waitForJob();
    EXPECT_EQ(jobs.load(), 2);
}

TEST_F(RecipePrint, WithoutAPrinterThePageBecomesAPdfInAusdrucke) {
    // A factory that returns nullptr means there is no printer. The page then goes to Ausdrucke,
    // named after the recipe and the clock time.
    PrintDevice::routeDefaultPrinter([] { return nullptr; });
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    Clock::install(&clock);
    wiredwindow::choose(*window, s("Körnermischung"));
    pressCtrlE();
    waitForJob();
    const QString pdf = dir.file(s("Ausdrucke/Körnermischung 2026-03-04 05-06-07.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(
        window->notesAreaText().contains(s("Kein Drucker eingerichtet: Rezept gespeichert als ") + pdf));
    // Empty weights leave their places empty.
    const QStringList printed = pdftext::simplifiedLines(pdf);
    EXPECT_EQ(printed.mid(1, 3), QStringList({s("Leinsaat"), s("Sesam"), s("Gesamt : 0.000 kg")}));

    // A double press is one request, even though the first page was already written.
    pressCtrlE();
    // The wait gives a second job time to start if one were going to. With the clock unchanged,
    // none does.
    QTest::qWait(100);
    EXPECT_EQ(QDir(dir.file(s("Ausdrucke"))).entryList(QDir::Files).size(), 1);

    // A second page in the same second does not replace the first; the message line that the
    // first page left in the notes area is not printed on it.
    clock.set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 900)));
    pressCtrlE();
    waitForJob();
    const QString second = dir.file(s("Ausdrucke/Körnermischung 2026-03-04 05-06-07 (2).pdf"));
    ASSERT_TRUE(QFile::exists(second));
    EXPECT_EQ(QDir(dir.file(s("Ausdrucke"))).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(pdftext::simplifiedLines(second), pdftext::simplifiedLines(pdf));
    EXPECT_FALSE(pdftext::simplifiedLines(second).join(u'\n').contains(s("Drucker")));
}

TEST_F(RecipePrint, ARefusedJobIsReportedInTheMessageArea) {
    // Nothing creates the folder "fehlt", so writing the PDF there fails. The message names that
    // path as the printer.
    const QString pdf = routeToPdf(s("fehlt/seite.pdf"), kA4);
    wiredwindow::choose(*window, s("Roggenbrot"));
    pressCtrlE();
    waitForJob();
    EXPECT_TRUE(window->notesAreaText().contains(s("Nicht gedruckt: der Drucker ") + pdf +
                                                 s(" hat den Auftrag abgelehnt")))
        << window->notesAreaText().toStdString();
}

TEST(RecipePrintName, APdfNameStaysInsideItsFolder) {
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Slashes and line breaks become "_". A title of blanks becomes "Rezept", and a title starting
    // with dots gets "Rezept" put in front. The time is written as yyyy-MM-dd HH-mm-ss.
    const std::pair<const char*, const char*> cases[] = {
        {"Roggenbrot", "Roggenbrot 2026-03-04 05-06-07.pdf"},
        {"../../etc/passwd", "Rezept.._.._etc_passwd 2026-03-04 05-06-07.pdf"},
        {"  ", "Rezept 2026-03-04 05-06-07.pdf"},
        {"Zopf\nneu", "Zopf_neu 2026-03-04 05-06-07.pdf"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(recipeprint::pdfFileName(s(title), time), s(name)) << title;
}

// Latin text is set from the face's own glyphs; any other text still comes out as written, and a
// text is as wide when measured as when drawn.
TEST(PrintDeviceTexts, EveryScriptComesOutAsWrittenAndMeasuresAsDrawn) {
    TempDir dir;
    const QString pdf = dir.file(s("texte.pdf"));
    const QStringList texts = {s("Weizenbrötchen 12.345 kg – „Sauerteig“ × 3"), s("Хлеб ржаной"),
                               s("Café crème"), s("Straße ẞ 1½")};
    const std::unique_ptr<PrintDevice> device = PrintDevice::pdfFile(pdf, kA4, 300);
    // The device is used in the order begin, drawTexts, end. Both ends must report success for the
    // PDF to be complete.
    ASSERT_TRUE(device->begin(s("Texte")));
    const printpage::Font body{50, 400};
    printpage::Items items;
    int y = 100;
    for (const QString& text : texts) {
        items.append(printpage::text(100, y, text, body));
        y += 100;
    }
    // A word set right after another's measured width reads back as one word.
    items.append(printpage::text(100, y, s("Weizen"), body));
    // "brötchen" starts at x = 100 plus the measured width of "Weizen". If drawing were wider than
    // measuring, the two words would overlap; if narrower, a gap would split them.
    items.append(printpage::text(100 + device->textWidth(s("Weizen"), body), y, s("brötchen"), body));
    device->drawTexts(items);
    ASSERT_TRUE(device->end());
    // Each text is on its own y, 100 apart, so each reads back as its own line in order.
    EXPECT_EQ(pdftext::simplifiedLines(pdf), texts + QStringList{s("Weizenbrötchen")});
}
