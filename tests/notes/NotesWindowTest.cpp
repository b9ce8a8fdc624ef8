/*
 * Drives the notes window through key presses and the main window. Ok saves and Escape discards, a
 * full disk keeps both the window and the old file, and the envelope icon follows whether a note
 * has visible text. Printing is routed to a PDF file or to no printer at all, so the test can read
 * the printed lines back or check the German error messages. The fixture points the program folder
 * at a temporary folder and resets the printer route after each test.
 */
#include "notes/Win_Notizen.h"
#include "platform/PrintDevice.h"
#include "support/FullDisk.h"
#include "support/PdfText.h"
#include "support/ProgramFolderScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "support/WiredMainWindow.h"
#include "users/ModalDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Types any text, umlauts included, as key presses.
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

class NotesWindow : public ::testing::Test {
protected:
    // Resets the printer route so that later tests do not print into this test's folder.
    void TearDown() override { PrintDevice::routeDefaultPrinter({}); }
    // The default printer is an A4 PDF file in the test folder.
    QString routeToPdf(const QString& name) {
        const QString pdf = dir.file(name);
        PrintDevice::routeDefaultPrinter([pdf] { return PrintDevice::pdfFile(pdf, QSizeF(210, 297), 300); });
        return pdf;
    }
    TempDir dir;
    ProgramFolderScope folder{dir.path()};
    ScriptedPrompter prompter;
};
} // namespace

TEST_F(NotesWindow, OkSavesTheNoteAndEscapeLeavesTheFileAlone) {
    dir.write(s("Note.txt"), "Alt\r\r\n");
    {
        Win_Notizen window(QFont(s("Arial"), 14));
        window.show();
        EXPECT_TRUE(window.isMaximized());
        // "Alt\r\r\n" reads back as "Alt\n": the stored break becomes a single line break.
        EXPECT_EQ(window.editor()->toPlainText(), s("Alt\n"));
        EXPECT_EQ(window.editor()->font().pointSize(), 14);
        window.editor()->selectAll();
        QTest::keyClicks(window.editor(), s("Verworfen"));
        QTest::keyClick(window.editor(), Qt::Key_Escape);
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_EQ(dir.read(s("Note.txt")), QByteArray("Alt\r\r\n"));
    }
    {
        Win_Notizen window(QFont(s("Arial"), 14));
        window.show();
        window.editor()->selectAll();
        typeText(window.editor(), s("Teig für Montag"));
        QTest::keyClick(window.editor(), Qt::Key_Return);
        QTest::keyClicks(window.editor(), s("Mehl bestellen"));
        EXPECT_TRUE(window.isVisible()); // Enter is a line break, not OK
        // Tab leads to OK, and Enter there saves.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(window.editor(), Qt::Key_Tab);
        ASSERT_TRUE(window.okButton()->hasFocus());
        QTest::keyClick(window.okButton(), Qt::Key_Return);
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    // Saved with a one-byte ü and CR CR LF between the lines, and no break at the end because none
    // was typed.
    EXPECT_EQ(dir.read(s("Note.txt")), QByteArray("Teig f\xFCr Montag\r\r\nMehl bestellen"));
    // A fresh window reads the file without being shown.
    Win_Notizen again(QFont(s("Arial"), 14));
    EXPECT_EQ(again.editor()->toPlainText(), s("Teig für Montag\nMehl bestellen"));
}

TEST(NotesOnAFullDisk, OkKeepsTheWindowAndTheOldNoteAndSaysWhy) {
    FullDisk disk;
    ProgramFolderScope folder{disk.path()};
    ScriptedPrompter prompter;
    QFile old(disk.file(s("Note.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("Alt\r\r\n");
    old.close();
    Win_Notizen window(QFont(s("Arial"), 14));
    window.show();
    window.editor()->selectAll();
    QTest::keyClicks(window.editor(), s("Ofen 3 heizt schlecht"));
    // The disk is filled only after typing and emptied right after Ok, so the old file can still
    // be read for the check.
    disk.fill();
    window.okButton()->click();
    disk.empty();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.editor()->toPlainText(), s("Ofen 3 heizt schlecht"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("Alt\r\r\n"));
    // Exactly one message: the fixed sentence followed by the disk's own reason.
    EXPECT_EQ(prompter.texts(),
              QStringList{s("Die Notiz konnte nicht gespeichert werden.\r\n") + disk.reason()});
}

TEST_F(NotesWindow, TheEnvelopeAnnouncesANoteAfterOkAndStaysAfterEscape) {
    dir.write(s("KW-Rezepte/Backstube/Brot.mlr"), wiredwindow::recipeBytes({{}, {s("Mehl#1000")}, {}}));
    dir.write(s("Prefs.ini"), "\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
    dir.write(s("Note.txt"), " \r\r\n\t");
    const std::unique_ptr<CMehloraDlg> window = wiredwindow::start();
    // The note holds only blanks and breaks, so the envelope stays hidden.
    EXPECT_TRUE(window->notesIcon()->isHidden());

    // The notes window comes up on `open` and is handled by `step`.
    const auto withNotes = [this](const std::function<void()>& open, std::function<void(Win_Notizen*)> step) {
        prompter.dialog(std::nullopt);
        ModalDriver driver;
        driver.on<Win_Notizen>(std::move(step));
        open();
    };
    const auto pressF4 = [&window] { QTest::keyClick(window->amountEdit(), Qt::Key_F4); };

    // F4 in the amount field opens the notes window.
    withNotes(pressF4, [](Win_Notizen* notes) {
        QTest::keyClicks(notes->editor(), s("Bitte Hefe bestellen"));
        QTest::mouseClick(notes->okButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(window->notesIcon()->isHidden());

    // Emptied but left with Escape: the note is still there.
    withNotes(pressF4, [](Win_Notizen* notes) {
        notes->editor()->clear();
        QTest::keyClick(notes->editor(), Qt::Key_Escape);
    });
    EXPECT_FALSE(window->notesIcon()->isHidden());

    // "/NOTIZ" opens it too; emptied and confirmed, the envelope goes.
    const auto typeCommand = [&window] {
        QApplication::setActiveWindow(window.get());
        window->chooser()->lineEdit()->setFocus();
        window->chooser()->setEditText(s("/NOTIZ"));
        window->amountEdit()->setFocus(); // the command runs as the box is left
        QCoreApplication::processEvents();
    };
    withNotes(typeCommand, [](Win_Notizen* notes) {
        notes->editor()->setPlainText(s("  \n"));
        QTest::mouseClick(notes->okButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(window->notesIcon()->isHidden());
    // The three notes windows opened across the three steps were all shown.
    EXPECT_EQ(prompter.shown().size(), 3u);
}

TEST_F(NotesWindow, PrintsTheNoteWrappedWithoutEmptyLines) {
    const QString pdf = routeToPdf(s("notiz.pdf"));
    const QString longWord = QString(s("Roggen")).repeated(30);
    QStringList words;
    for (int i = 1; i <= 40; ++i)
        words.append(s("Wort%1").arg(i));
    Win_Notizen window(QFont(s("Arial"), 14));
    window.editor()->setPlainText(s("Erster Absatz\n\nZweiter Absatz\n") + words.join(u' ') + u'\n' +
                                  longWord);
    window.show();
    // Ctrl+E prints; with the default printer routed to PDF, the printed text can be read back.
    QTest::keyClick(window.editor(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(window.editor()->toPlainText().left(13), s("Erster Absatz")); // the key typed nothing
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.lastText().toStdString();

    const QStringList printed = pdftext::lines(pdf);
    const qsizetype first = printed.indexOf(QRegularExpression(s("^\\s*Erster Absatz\\s*$")));
    ASSERT_GE(first, 0) << printed.join(u'\n').toStdString();
    EXPECT_EQ(printed.value(first + 1).trimmed(), s("Zweiter Absatz"));
    // The forty words over several lines, each broken at a blank, none lost.
    QStringList wordLines;
    qsizetype line = first + 2;
    // Collects lines up to the first one that holds the long word.
    for (; !printed.value(line).contains(s("RoggenRoggen")); ++line)
        wordLines.append(printed.value(line).simplified());
    EXPECT_GE(wordLines.size(), 2);
    EXPECT_EQ(wordLines.join(u' '), words.join(u' '));
    // The long word is cut where the paper ends and goes on in the next line.
    QString cut;
    for (; line < printed.size() && printed.value(line).contains(s("Roggen")); ++line)
        cut += printed.value(line).trimmed();
    EXPECT_EQ(cut, longWord);
    // The long word took at least two printed lines.
    EXPECT_GE(line - first - 2 - wordLines.size(), 2);
}

TEST_F(NotesWindow, PrintFailuresAreReportedInGerman) {
    Win_Notizen window(QFont(s("Arial"), 14));
    window.editor()->setPlainText(s("Notiz"));
    window.show();
    // With no print device available, printing must end in a German message, not a crash.
    PrintDevice::routeDefaultPrinter([] { return nullptr; });
    QTest::keyClick(window.editor(), Qt::Key_Print);
    EXPECT_EQ(prompter.lastText(), s("Keine Druckereinstellungen gefunden."));

    // With a comma key held down the Print key prints nothing.
    prompter.clear();
    QTest::keyPress(window.editor(), Qt::Key_Comma);
    QTest::keyClick(window.editor(), Qt::Key_Print);
    EXPECT_TRUE(prompter.texts().isEmpty());
    QTest::keyRelease(window.editor(), Qt::Key_Comma);

    // The PDF goes into a folder that does not exist, so the print job cannot start and the
    // message carries the code 2.
    routeToPdf(s("fehlt/notiz.pdf"));
    QTest::keyClick(window.editor(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(prompter.lastText(), s("Fehler beim Starten des Druckvorgangs: 2"));
}
