// "/KALKULATION" in the main window: the login, then the cost list read back from its PDF; and the
// baker's view and printed recipe without a price.
#include "controls/SStatusPic.h"
#include "costing/CostingTestSupport.h"
#include "platform/Clock.h"
#include "platform/PrintDevice.h"
#include "support/PdfText.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/WiredMainWindow.h"
#include "users/ModalDriver.h"
#include "users/PasswordFile.h"
#include "users/password.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace costing;
using costingtest::s;
using costingtest::Workspace;

namespace {

class CostingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ws.recipe(s("Grund/Sauer"), {s("Roggenmehl Type 1150#500"), s("Wasser#500")});
        ws.recipe(s("Grund/Vorteig"), {s("Sauer#400"), s("Weizenmehl Type 550#600")});
        ws.recipe(s("Brot"), {s("Vorteig#1000"), s("Milch#500"), s("Eier#110"), s("Butter#90")},
                  {s("Laib#500#2"), s("Kleiner Laib#250")}, s("4"));
        ws.recipe(s("Laugenweck"), {s("Weizenmehl Type 550#1000"), s("Wasser#550"), s("Natronlauge#10")},
                  {s("Weck#70")});
        ws.prices({Workspace::price(s("Roggenmehl Type 1150"), 20.00, s("25 kg Sack")),
                   Workspace::price(s("Wasser"), 0, s("1000 l"), 1.0),
                   Workspace::price(s("Weizenmehl Type 550"), 17.50, s("25 kg Sack")),
                   Workspace::price(s("Milch"), 9.27, s("10 l"), 1.03),
                   Workspace::price(s("Eier"), 4.95, s("30 Stück"), 0.055),
                   Workspace::price(s("Butter"), 84.00, s("10 kg Karton"))});
        PriceFile file;
        file.load(ws.priceFile());
        file.setSale({s("Brot"), 2.14, 7, s("Laib"), s("20261201050000"), s("Anna")});
        ASSERT_TRUE(file.save(ws.priceFile(), QDateTime(QDate(2026, 12, 1), QTime(5, 0))));
        users::UserList users;
        ASSERT_TRUE(users::addUser(users, s("Anna"), s("brot"), ws.program()));
        ws.dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
        ws.dir.write(s("gruppe.ini"), "Gruppe#Backstube\r\n");
        Clock::install(&clock);
        window = wiredwindow::start();
    }
    void TearDown() override {
        window.reset();
        PrintDevice::routeDefaultPrinter({});
        Clock::install(nullptr);
    }
    QStringList pdfs() const {
        return QDir(ws.dir.file(s("Ausdrucke"))).entryList({s("*.pdf")}, QDir::Files, QDir::Name);
    }
    // Every text the window shows.
    QString shownTexts() const {
        QStringList texts{window->notesAreaText()};
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts.append(label->text());
        for (const QLineEdit* edit : window->findChildren<QLineEdit*>())
            texts.append(edit->text());
        for (const QTableWidget* table : window->findChildren<QTableWidget*>())
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem* item = table->item(r, c))
                        texts.append(item->text());
        return texts.join(u'\n');
    }

    Workspace ws;
    ProgramFolderScope folder{ws.program()};
    FixedClock clock{QDateTime(costingtest::kToday, QTime(6, 15))};
    ScriptedPrompter prompter;
    std::unique_ptr<CMehloraDlg> window;
};

} // namespace

TEST_F(CostingWindow, TheCostListIsPrintedForALoggedInUserAndReadsBackFromThePdf) {
    PrintDevice::routeDefaultPrinter([] { return std::unique_ptr<PrintDevice>(); });
    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<password>([](password* d) {
        d->findChild<QLineEdit*>(s("password"))->setText(s("brot"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    wiredwindow::command(*window, s("/kalkulation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pdfs().isEmpty(); }, 30000));
    EXPECT_EQ(prompter.shown().front().text, s("password"));
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(pdfs()[0].startsWith(s("Kostenliste Backstube 13.12.2026")));
    EXPECT_TRUE(
        window->notesAreaText().contains(s("Kein Drucker eingerichtet: Kostenliste gespeichert als ")));

    const QStringList lines = pdftext::simplifiedLines(ws.dir.file(s("Ausdrucke/")) + pdfs()[0]);
    const QString all = lines.join(u'|');
    EXPECT_TRUE(all.contains(s("Kostenliste Backstube 13.12.2026"))) << all.toStdString();
    EXPECT_TRUE(all.contains(s("Seite 1 von 1")));
    EXPECT_TRUE(lines.contains(s("Rezept je kg Teig Stück (mit Zugabe) je Stück Verkaufspreis Wareneinsatz")))
        << all.toStdString();
    // The selling price and the Wareneinsatz beside the loaf they are for; the rows in chooser order.
    const qsizetype bread = lines.indexOf(s("Brot 1.245 € Laib (510.0 g) 0.635 € 2.14 € 31.7 %"));
    ASSERT_GE(bread, 0) << all.toStdString();
    EXPECT_EQ(lines.value(bread + 1), s("Kleiner Laib (260.0 g) 0.324 €"));
    // 1 kg wheat 0.70 € for 1.56 kg, lye without a price: a lower bound, marked.
    EXPECT_EQ(lines.value(bread + 2), s("* Laugenweck mind. 0.449 € Weck (70.0 g) mind. 0.031 €"))
        << all.toStdString();
    EXPECT_EQ(lines.value(bread + 3), s("Sauer 0.400 €"));
    EXPECT_EQ(lines.value(bread + 4), s("Vorteig 0.580 €"));
    EXPECT_TRUE(lines.contains(s("ohne Preis: Natronlauge"))) << all.toStdString();
    EXPECT_TRUE(all.contains(s("* = ein Rohstoff ohne Preis: die Kosten sind Mindestwerte (mind.)")));
}

TEST_F(CostingWindow, WithoutALoginNothingIsPrintedAndTheBakersViewAndPageShowNoPrice) {
    PrintDevice::routeDefaultPrinter([] { return std::unique_ptr<PrintDevice>(); });
    prompter.dialog(std::nullopt);
    ModalDriver driver;
    driver.on<password>([](password* d) {
        d->findChild<QLineEdit*>(s("password"))->setText(s("falsch"));
        QTest::mouseClick(d->findChild<QPushButton*>(s("recipes")), Qt::LeftButton);
    });
    wiredwindow::command(*window, s("/KALKULATION"));
    ASSERT_TRUE(prompter.scriptUsedUp());
    prompter.dialog(std::nullopt);
    driver.on<password>(
        [](password* d) { QTest::mouseClick(d->findChild<QPushButton*>(s("cancel")), Qt::LeftButton); });
    // The login box took the focus with it.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    wiredwindow::command(*window, s("/KALKULATION"));
    ASSERT_TRUE(prompter.scriptUsedUp());
    EXPECT_TRUE(pdfs().isEmpty());

    wiredwindow::choose(*window, s("Brot"));
    window->amountEdit()->setText(s("17"));
    EXPECT_FALSE(shownTexts().contains(u'€')) << shownTexts().toStdString();
    EXPECT_FALSE(shownTexts().contains(s("Wareneinsatz")));
    clock.advanceSeconds(1);
    QTest::keyClick(window->amountEdit(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return pdfs().size() == 1; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->lamp()->mode() == SStatusPic::DiscOnly; }, 60000));
    const QString page = pdftext::simplifiedLines(ws.dir.file(s("Ausdrucke/")) + pdfs()[0]).join(u' ');
    EXPECT_TRUE(page.contains(s("Vorteig"))) << page.toStdString();
    EXPECT_FALSE(page.contains(u'€')) << page.toStdString();
}
