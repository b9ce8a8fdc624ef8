// Every window and dialog on the screen this test runs on (1024 × 768 and 1920 × 1080): all visible
// controls inside the screen's free area, and no figure in the main window's lists wider than its
// column.
#include "app/CMehloraDlg.h"
#include "backup/SynWin.h"
#include "controls/FigureFit.h"
#include "controls/STextWin.h"
#include "editor/RezeptEingabe.h"
#include "editor/RezeptKopie.h"
#include "notes/Win_Notizen.h"
#include "recipes/RecipeFile.h"
#include "sensors/dia_ServerLogs.h"
#include "settings/SSaveIni.h"
#include "sharing/FTPupload.h"
#include "support/ProgramFolderScope.h"
#include "support/ScreenCheck.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "update/UpdateWindows.h"
#include "view/hilfe.h"
#include "view/rechner.h"
#include "watercalc/Thermo_mix.h"

#include "controls/CReportCtrl.h"
#include "controls/SEdit.h"
#include "controls/SListCtrl.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using screencheck::expectOnScreen;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// No figure cell holds more text than its column shows.
void expectFiguresFit(const QTableWidget* list, std::initializer_list<int> figureColumns) {
    const QFontMetrics metrics(list->font());
    for (int column : figureColumns)
        for (int row = 0; row < list->rowCount(); ++row) {
            const QTableWidgetItem* item = list->item(row, column);
            if (!item)
                continue;
            EXPECT_LE(metrics.horizontalAdvance(item->text()),
                      figurefit::cellTextRoom(list->columnWidth(column)))
                << item->text().toStdString() << " in column " << column;
        }
}

// Every column header is read in full.
void expectHeadersFit(const QTableWidget* list) {
    const QHeaderView* header = list->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int column = 0; column < list->columnCount(); ++column) {
        const QString text =
            list->horizontalHeaderItem(column) ? list->horizontalHeaderItem(column)->text() : QString();
        EXPECT_LE(metrics.horizontalAdvance(text), figurefit::cellTextRoom(header->sectionSize(column)))
            << text.toStdString();
    }
}

QByteArray recipe(const QStringList& weighings, const QStringList& ingredients, const QStringList& notes) {
    recipefile::RecipeTexts texts;
    texts.savedBy = s("Meister");
    texts.weighingText = weighings.join(u'\n');
    texts.ingredientText = ingredients.join(u'\n');
    texts.toleranceText = s("1.5");
    texts.notesText = notes.join(u'\n');
    return recipefile::recipeBytes(texts, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
}

class ScreenFit : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write(s("KW-Rezepte/Backstube/Grund/Weizenteig.mlr"), recipe({}, {s("Mehl#1000")}, {}));
        dir.write(
            s("KW-Rezepte/Backstube/Roggenmischbrot mit Sauerteig und Saaten.mlr"),
            recipe({s("Portion für das große Blech#1500#2"), s("Boden für Schwarzwälder Kirschtorte#650"),
                    s("Stück#45")},
                   {s("Roggenmehl Type 1150 aus der Mühle am Bach#47551"), s("Weizenmehl Type 550#12000"),
                    s("Wasser#35000"), s("Johannisbeerkonfitüre#350"), s("Salz#1200")},
                   {s("Mehl zum Stauben: 1#2 kg")}));
        dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
        dir.write(s("gruppe.ini"), "Backstube#\r\n");
    }
    TempDir dir;
    ProgramFolderScope folder{dir.path()};
    ScriptedPrompter prompter;
};
} // namespace

TEST_F(ScreenFit, MainWindowShowsEveryFigureInFull) {
    CMehloraDlg window;
    window.initialise();
    window.timerFired(CMehloraDlg::kSplashTimer);
    expectOnScreen(&window, "main window");
    QComboBox* chooser = window.chooser();
    const int index = chooser->findText(s("Roggenmischbrot mit Sauerteig und Saaten"));
    ASSERT_GE(index, 0);
    chooser->setCurrentIndex(index);
    Q_EMIT chooser->activated(index);
    for (const char* amount : {"250", "118.878", "x1000", "3"}) {
        window.amountEdit()->setText(s(amount));
        QApplication::processEvents();
        expectFiguresFit(window.ingredientList(), {1});
        expectFiguresFit(window.weighingList(), {0, 2, 3});
        const QFontMetrics amountMetrics(window.amountEdit()->font());
        EXPECT_LE(amountMetrics.horizontalAdvance(window.amountEdit()->text()),
                  window.amountEdit()->width() - 8)
            << amount;
        const QFontMetrics totalMetrics(window.totalLabel()->font());
        EXPECT_LE(totalMetrics.horizontalAdvance(window.totalLabel()->text()), window.totalLabel()->width())
            << amount;
    }
    // The information line shows every wrapped line of its text inside its box.
    const QLabel* info = window.infoLine();
    const QRect needed =
        QFontMetrics(info->font())
            .boundingRect(QRect(0, 0, info->contentsRect().width(), 100000), Qt::TextWordWrap, info->text());
    EXPECT_LE(needed.height(), info->contentsRect().height()) << info->text().toStdString();
    // The command box shows whole letters, descenders included.
    const QFontMetrics chooserMetrics(chooser->font());
    EXPECT_GE(chooser->height(), chooserMetrics.height() + 4);

    // At the smallest size the window allows, nothing is lost either.
    window.resize(window.minimumSize());
    QApplication::processEvents();
    expectOnScreen(&window, "main window, smallest");
    expectFiguresFit(window.ingredientList(), {1});
    expectFiguresFit(window.weighingList(), {0, 2, 3});
}

// With the baker's percentages and the mixer batches on, every ingredient name of the example
// bakery reads in full: on one line, or broken at a blank over two lines of a taller row.
TEST_F(ScreenFit, ExampleBakeryNamesReadInFullWithBothExtraColumns) {
    const QString examples = qEnvironmentVariable("MEHLORA_SOURCE_DIR") + s("/examples/");
    for (const QString& workspace : {s("Backstube"), s("Konditorei")}) {
        TempDir program;
        ProgramFolderScope scope{program.path()};
        QDirIterator files(examples, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            program.write(file.mid(examples.size()), source.readAll());
        }
        program.write(s("Prefs.ini"), ("\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"" + workspace +
                                       "\";\n[Rezeptansicht]\nBäckerprozente:=\"1\";\nKessel kg:=\"120\";\n")
                                          .toUtf8());
        CMehloraDlg window;
        window.initialise();
        window.timerFired(CMehloraDlg::kSplashTimer);
        window.show();
        QComboBox* chooser = window.chooser();
        ASSERT_GT(chooser->count(), 0) << workspace.toStdString();
        for (int index = 0; index < chooser->count(); ++index) {
            const QString recipe = chooser->itemText(index);
            chooser->setCurrentIndex(index);
            Q_EMIT chooser->activated(index);
            window.amountEdit()->setText(s("250"));
            QApplication::processEvents();
            const QTableWidget* list = window.ingredientList();
            ASSERT_EQ(list->columnCount(), 4) << recipe.toStdString();
            expectFiguresFit(list, {1, 2, 3});
            const QFontMetrics metrics(list->font());
            const int room = figurefit::cellTextRoom(list->columnWidth(0));
            for (int row = 0; row < list->rowCount(); ++row) {
                const QString name = list->item(row, 0)->text();
                if (metrics.horizontalAdvance(name) <= room)
                    continue;
                // Two lines: the row is tall enough and the name splits into two parts that fit.
                EXPECT_TRUE(list->wordWrap()) << name.toStdString();
                EXPECT_GE(list->rowHeight(row), 2 * metrics.height()) << name.toStdString();
                // A name without a blank is broken where the first line is full.
                bool splits =
                    !name.contains(u' ') &&
                    metrics.horizontalAdvance(name) + metrics.horizontalAdvance(QStringLiteral("W")) <=
                        2 * room;
                for (qsizetype blank = name.indexOf(u' '); blank > 0 && !splits;
                     blank = name.indexOf(u' ', blank + 1))
                    splits = metrics.horizontalAdvance(name.left(blank)) <= room &&
                             metrics.horizontalAdvance(name.mid(blank + 1)) <= room;
                EXPECT_TRUE(splits) << name.toStdString() << " in " << recipe.toStdString() << ", room "
                                    << room;
            }
        }
    }
}

// The users' dialogs are checked the same way, with a large font, in the users' tests.
TEST_F(ScreenFit, DialogsFitTheScreen) {
    const QFont large(QStringLiteral("Arial"), 16);
    {
        RezeptEingabe editor(dir.path(), s("Backstube"), s("Meister"));
        editor.setFont(large);
        expectOnScreen(&editor, "editor");
    }
    {
        hilfe help(large, QImage(), s(" 192.168.1.10:8080"));
        expectOnScreen(&help, "help");
    }
    {
        rechner calculator(s("12+8-5"), large);
        expectOnScreen(&calculator, "calculator");
    }
    {
        STextWin entry;
        expectOnScreen(&entry, "text entry");
    }
    {
        SynWin sync(dir.file(s("KW-Rezepte/Backstube")), dir.file(s("Sicherung/")));
        expectOnScreen(&sync, "synchronisation");
    }
    {
        Win_Notizen notes(large);
        expectOnScreen(&notes, "notes");
    }
    {
        watercalc::MixTable::Ingredients ingredients;
        for (int i = 1; i <= 30; ++i)
            ingredients.append({s("Roggenmehl Type 1150 aus der Mühle am Bach %1").arg(i), s("1234.567 kg")});
        Thermo_mix mixer(ingredients, large, nullptr, 0);
        expectOnScreen(&mixer, "water calculator");
        ASSERT_TRUE(QTest::qWaitFor([&] { return mixer.table()->rowCount() > 0; }));
        QTest::keyClicks(mixer.temperatureEditor(), "-12.5");
        expectFiguresFit(mixer.table(), {1, 2});
        EXPECT_EQ(mixer.table()->item(mixer.table()->rowCount() - 1, 2)->text(), s("-12.50"));
        expectOnScreen(&mixer, "water calculator with figures");
    }
    {
        QByteArray history;
        for (int day = 1; day <= 28; ++day)
            history += s("%1.02.2024#06:00#Tür offen seit dem frühen Morgen#x#y#Thermometer#Kühlraum 1#-12.5#"
                         "192.168.101.120\n")
                           .arg(QString::asprintf("%02d", day))
                           .toUtf8();
        dir.write(s("Serverdaten/Kühlraum 1.dat"), history);
        // With the report button, as the window opens it.
        dia_ServerLogs::Hooks hooks;
        hooks.openReport = [](QWidget*) { return QString(); };
        dia_ServerLogs viewer(std::make_shared<SSaveIni>(dir.file(s("Prefs.ini"))), large, hooks);
        expectOnScreen(&viewer, "log viewer");
        EXPECT_TRUE(viewer.reportButton()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.table()->rowCount() == 28; }));
        expectFiguresFit(viewer.table(), {0, 1, 4, 6});
    }
    {
        FTPupload::Setup setup;
        setup.installationCode = s("K7Q2ABCD");
        setup.programFolder = dir.path();
        setup.user = s("Bäckerei Sonnenschein am Marktplatz");
        FTPupload sharing(setup);
        sharing.startTimer()->stop();
        sharing.setFont(large);
        expectOnScreen(&sharing, "sharing");
        // Also at the smallest size the dialog can be given.
        sharing.resize(sharing.minimumSizeHint());
        QApplication::processEvents();
        expectHeadersFit(sharing.published());
    }
    {
        RezeptKopie copy(dir.file(s("Hefezopf.mlr")), dir.path());
        copy.setFont(large);
        expectOnScreen(&copy, "recipe copy");
    }
    {
        UpdateWindows update(update::UpdateHost{s("http://127.0.0.1:1"), {}}, dir.path());
        update.announce(s("Version: 9.9.99.99\nSauerteig-Rechner neu\nDruck schneller\n"));
        update.setFont(large);
        expectOnScreen(&update, "update");
    }
}
