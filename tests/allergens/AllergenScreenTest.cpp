/*
 * Runs the main window against a workspace of linked recipes and a confirmed allergen file. It
 * checks the allergen lines the window shows in the recipe view, prints on wide and narrow paper,
 * and writes as a paged counter-list PDF. Printing is routed through PrintDevice into PDF files,
 * whose text pdftotext reads back, either as layout text or as word boxes with coordinates. SetUp
 * installs the fixed clock, so page titles and file names use its time. TearDown closes the window
 * before unrouting the printer and removing the clock.
 */
#include "allergens/AllergenTestSupport.h"
#include "controls/SStatusPic.h"
#include "platform/Clock.h"
#include "platform/PrintDevice.h"
#include "support/PdfText.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/WiredMainWindow.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using allergentest::s;

namespace {

// Roggenbrot's expected first allergen line, shared by three tests.
const QString kBreadLine =
    s("Allergene: Glutenhaltiges Getreide (Weizen, Roggen), Milch, Schalenfrüchte (Haselnüsse)");

class AllergenScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ws.recipe(s("Grund/Sauerteig"), {s("Roggenmehl Type 1150#400"), s("Wasser#400"), s("Anstellgut#40")});
        ws.recipe(s("Grund/Roggenteig"), {s("Sauerteig#840"), s("Weizenmehl Type 550#400"), s("Salz#20")});
        ws.recipe(s("Roggenbrot"),
                  {s("Sauerteig#0"), s("Weizenmehl Type 550#-100"), s("Salz#0"), s("Butter#30"),
                   s("Haselnusskerne#100")},
                  s("Roggenteig"));
        ws.recipe(s("Wasserweck"), {s("Weizenmehl Type 550#1000"), s("Wasser#600"), s("Salz#20")});
        // Where a text holds "|", the part before it is contained and the part after is traces, so
        // Weizenmehl is what brings sesame traces into every recipe using it.
        ws.confirmed({{s("Roggenmehl Type 1150"), s("Glutenhaltiges Getreide (Roggen)")},
                      {s("Anstellgut"), s("Glutenhaltiges Getreide (Roggen)")},
                      {s("Wasser"), s("")},
                      {s("Salz"), s("")},
                      {s("Weizenmehl Type 550"), s("Glutenhaltiges Getreide (Weizen)|Sesamsamen")},
                      {s("Haselnusskerne"), s("Schalenfrüchte (Haselnüsse)")}});
        // Selects the current group, so the window opens on this workspace's recipes.
        ws.dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
        clock.set(QDateTime(QDate(2026, 12, 13), QTime(6, 15)));
        Clock::install(&clock);
    }
    void TearDown() override {
        // The window goes first, while the printer route and clock it may still use are in place.
        window.reset();
        PrintDevice::routeDefaultPrinter({});
        Clock::install(nullptr);
    }
    void start() { window = wiredwindow::start(); }
    void command(const QString& text) { wiredwindow::command(*window, text); }
    // Paper size is in millimetres; the route is read when printing starts, so it must be set
    // before printAndWait.
    QString routeToPdf(const QString& name, const QSizeF& paper) {
        const QString pdf = ws.dir.file(name);
        PrintDevice::routeDefaultPrinter([pdf, paper] { return PrintDevice::pdfFile(pdf, paper, 300); });
        return pdf;
    }
    void printAndWait() {
        clock.advanceSeconds(1); // a page a second after the last, not a double press
        // Ctrl+E in the amount field prints the chosen recipe.
        QTest::keyClick(window->amountEdit(), Qt::Key_E, Qt::ControlModifier);
        // The lamp reaching DiscOnly is taken as the sign that printing has finished.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->lamp()->mode() == SStatusPic::DiscOnly; }, 60000));
    }
    static QString pageText(const QString& pdf, int page) {
        const QString n = QString::number(page);
        // -f and -l with the same number extract a single page, keeping its layout.
        return pdftext::run(s("pdftotext"), {s("-layout"), s("-f"), n, s("-l"), n, pdf, s("-")});
    }
    static QString joined(const QString& pdf) { return pdftext::simplifiedLines(pdf).join(u' '); }

    allergentest::Workspace ws;
    ProgramFolderScope folder{ws.program()};
    FixedClock clock{QDateTime()};
    ScriptedPrompter prompter;
    std::unique_ptr<CMehloraDlg> window;
};

} // namespace

TEST_F(AllergenScreen, TheRecipeViewShowsTheLinesAboveTheNotesAndScalingLeavesThem) {
    start();
    wiredwindow::choose(*window, s("Roggenbrot"));
    const QStringList expected{kBreadLine, s("Kann Spuren enthalten: Sesamsamen"),
                               s("nicht bestätigt: Butter")};
    // Three lines: contained allergens, traces, and the raw material still unconfirmed.
    EXPECT_EQ(window->allergenLines(), expected);
    // The lines head the notes, separated from them by a blank line.
    EXPECT_TRUE(window->notesArea()->text().startsWith(expected.join(u'\n') + s("\n\n")));
    // Scaling by an amount and then by a factor leaves the lines unchanged.
    window->amountEdit()->setText(s("25"));
    window->amountEdit()->setText(s("x3"));
    EXPECT_EQ(window->allergenLines(), expected);
    EXPECT_TRUE(window->notesArea()->text().startsWith(expected.join(u'\n')));

    // A raw material confirmed meanwhile shows the next time the recipe is chosen.
    ws.confirmed({{s("Butter"), s("Milch")}});
    wiredwindow::choose(*window, s("Wasserweck"));
    EXPECT_EQ(window->allergenLines(), QStringList({s("Allergene: Glutenhaltiges Getreide (Weizen)"),
                                                    s("Kann Spuren enthalten: Sesamsamen")}));
    wiredwindow::choose(*window, s("Roggenbrot"));
    // With Butter confirmed, the unconfirmed line is gone.
    EXPECT_EQ(window->allergenLines(), QStringList({kBreadLine, s("Kann Spuren enthalten: Sesamsamen")}));
}

TEST_F(AllergenScreen, ThePrintedRecipeCarriesTheLinesOnWideAndNarrowPaper) {
    start();
    wiredwindow::choose(*window, s("Roggenbrot"));
    const QString wide = routeToPdf(s("a4.pdf"), QSizeF(210, 297));
    printAndWait();
    // On wide paper the three lines run in order.
    EXPECT_TRUE(
        joined(wide).contains(kBreadLine + s(" Kann Spuren enthalten: Sesamsamen nicht bestätigt: Butter")))
        << joined(wide).toStdString();

    // An 80 mm roll forces the lines to wrap.
    const QString roll = routeToPdf(s("roll.pdf"), QSizeF(80, 297));
    printAndWait();
    const QStringList lines = pdftext::simplifiedLines(roll);
    EXPECT_TRUE(lines.join(u' ').contains(kBreadLine)) << lines.join(u'|').toStdString();
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 39) << line.toStdString();
}

TEST_F(AllergenScreen, TheCounterListGoesIntoAPdfWithoutAPrinterPageByPage) {
    // Seventy extra recipes make the list span at least two pages.
    for (int n = 1; n <= 70; ++n)
        ws.recipe(s("Kleingebäck %1").arg(n, 2, 10, QChar(u'0')),
                  {s("Weizenmehl Type 550#1000"), s("Wasser#500")});
    ws.recipe(s("Spezialbrot"), {s("Roggenteig#1000"), s("Backmittel Spezial#20")});
    // Sauerteig is marked as not sold, so it must be missing from the list.
    ASSERT_TRUE(allergens::markSold(ws.folder(), s("Sauerteig"), false, clock.now()));
    start();
    // A factory returning no device stands for no installed printer, so the list goes to a PDF in
    // the print folder.
    PrintDevice::routeDefaultPrinter([] { return std::unique_ptr<PrintDevice>(); });
    command(s("/allergene"));
    // The command leaves the recipe chooser empty.
    EXPECT_EQ(window->chooser()->currentText(), QString());

    const QStringList pdfs = QDir(ws.dir.file(s("Ausdrucke"))).entryList({s("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = ws.dir.file(s("Ausdrucke/")) + pdfs[0];
    EXPECT_TRUE(pdfs[0].startsWith(s("Allergenliste Backstube 13.12.2026")));
    EXPECT_TRUE(
        window->notesAreaText().contains(s("Kein Drucker eingerichtet: Allergenliste gespeichert als ")));

    const int pages = pdftext::pages(pdf);
    ASSERT_GE(pages, 2);
    QString all;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pageText(pdf, page);
        EXPECT_TRUE(text.contains(s("Allergenliste Backstube 13.12.2026")));
        // Every page carries its number and the total page count.
        EXPECT_TRUE(text.contains(s("Seite %1 von %2").arg(page).arg(pages)));
        const QString head = text.simplified();
        // The column captions repeat on every page.
        EXPECT_TRUE(
            head.contains(s("Rezept Gluten Krebst. Eier Fische Erdnuss Soja Milch Nüsse Sellerie Senf "
                            "Sesam Sulfite Lupinen Weicht.")))
            << head.toStdString();
        EXPECT_TRUE(head.contains(s("X = enthalten, (X) = kann Spuren enthalten")));
        all += text;
    }
    const QStringList rows = all.split(u'\n');
    // The name must be a whole word, after a blank or at the line start, so a longer name
    // containing it does not match.
    const auto row = [&rows](const QString& name) {
        for (const QString& line : rows)
            if (line.simplified().contains(u' ' + name + u' ') || line.simplified().startsWith(name + u' '))
                return line.simplified();
        return QString();
    };
    // Every recipe that is sold, base recipes too, each with its marks in column order.
    EXPECT_EQ(row(s("Sauerteig")), QString());
    EXPECT_EQ(row(s("Roggenteig")), s("Roggenteig X (X) Weizen, Roggen"));
    EXPECT_EQ(row(s("Roggenbrot")), s("* Roggenbrot X X X (X) Weizen, Roggen; Haselnüsse"));
    EXPECT_EQ(row(s("Wasserweck")), s("Wasserweck X (X) Weizen"));
    EXPECT_EQ(row(s("Spezialbrot")), s("* Spezialbrot X (X) Weizen, Roggen"));
    EXPECT_EQ(row(s("Kleingebäck 70")), s("Kleingebäck 70 X (X) Weizen"));

    // The marks stand under their captions: word boxes of the page that holds the bread.
    struct Word {
        double x;
        double y;
        QString text;
    };
    // Captures x, y and text of each word box from pdftotext's -bbox output.
    const QRegularExpression box(s("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    std::vector<Word> words;
    // Searching back from the last page stops at the first page holding the Roggenbrot row.
    for (int page = pages; page >= 1 && words.empty(); --page) {
        const QString html = pdftext::run(s("pdftotext"), {s("-bbox"), s("-f"), QString::number(page),
                                                           s("-l"), QString::number(page), pdf, s("-")});
        if (!html.contains(s(">Roggenbrot<")))
            continue;
        for (auto it = box.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
        }
    }
    const auto find = [&words](const QString& text) {
        for (const Word& w : words)
            if (w.text == text)
                return w;
        return Word{-1, -1, text};
    };
    const Word bread = find(s("Roggenbrot"));
    ASSERT_GE(bread.y, 0);
    std::vector<double> marks;
    for (const Word& w : words)
        if (qAbs(w.y - bread.y) < 2 && (w.text == s("X") || w.text == s("(X)")))
            marks.push_back(w.x);
    // Gluten, milk and nuts as X, sesame as (X).
    ASSERT_EQ(marks.size(), 4u);
    std::sort(marks.begin(), marks.end());

    // Points per millimetre, since the box coordinates are in points.
    const double mm = 72.0 / 25.4;
    for (const auto& [mark, caption] : {std::pair{0, "Gluten"}, {1, "Milch"}, {2, "Nüsse"}, {3, "Sesam"}}) {
        const double x = find(s(caption)).x;
        // Each mark must start no more than 1 mm left of its caption and no more than 6 mm right
        // of it.
        EXPECT_GE(marks[std::size_t(mark)], x - mm) << caption;
        EXPECT_LE(marks[std::size_t(mark)], x + 6 * mm) << caption;
    }
}

TEST_F(AllergenScreen, ADamagedFileSaysSoOnceInTheMessageArea) {
    // Bytes that load as damaged.
    ws.dir.write(s("KW-Rezepte/Backstube/Allergene.ini"), "\xEF\xBB\xBF[Salz]\nEnth\xC3\xA4lt:=\"Mil");
    start();
    wiredwindow::choose(*window, s("Wasserweck"));
    // Choosing the first recipe reports the damage exactly once.
    EXPECT_EQ(window->notesAreaText().count(s("beschädigt")), 1) << window->notesAreaText().toStdString();
    wiredwindow::choose(*window, s("Roggenbrot"));
    // Choosing another recipe does not repeat it.
    EXPECT_EQ(window->notesAreaText().count(s("beschädigt")), 0);
    // Nothing confirmed is read from it: the suggestions stand in.
    EXPECT_TRUE(window->allergenLines().join(u'|').contains(s("Ohne Angabe: Anstellgut")));
    // Only reading happened, so the damaged bytes are left as they were.
    EXPECT_EQ(ws.dir.read(s("KW-Rezepte/Backstube/Allergene.ini")),
              QByteArray("\xEF\xBB\xBF[Salz]\nEnth\xC3\xA4lt:=\"Mil"));
}
