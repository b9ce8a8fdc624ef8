/*
 * Carries out the program's modal steps with Qt dialogs over the active window. ask builds a
 * message box with German button labels and maps the clicked button back to an Answer. The
 * choosers wrap QFileDialog. enterText sends a plain entry without a caption to STextWin and any
 * other entry to QInputDialog, and openDialog only runs the function it is given.
 */
#include "app/WidgetPrompter.h"

#include "controls/STextWin.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Null when no window of the application is active; the dialogs then open without a parent.
QWidget* parentWindow() { return QApplication::activeWindow(); }

// CR and CR LF show as line breaks, as in the Windows message box.
QString displayText(QString text) {
    // CR LF goes first: replacing lone CRs first would turn "a\r\nb" into two breaks, "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}
} // namespace

Prompter::Answer WidgetPrompter::ask(const QString& text, const QString& caption, Buttons buttons) {
    // Ok alone shows the information icon and any other set the question icon; an empty caption
    // falls back to defaultCaption().
    QMessageBox box(buttons == Buttons::Ok ? QMessageBox::Information : QMessageBox::Question,
                    caption.isEmpty() ? defaultCaption() : caption, displayText(text), QMessageBox::NoButton,
                    parentWindow());
    // Buttons that are not added stay null, and each check below tests `clicked` first, so a null
    // button never matches.
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    case Buttons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        break;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
        if (buttons == Buttons::YesNoCancel)
            box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        break;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == ok)
        return Answer::Ok;
    if (clicked && clicked == yes)
        return Answer::Yes;
    if (clicked && clicked == no)
        return Answer::No;
    // Anything else, Abbrechen or closing the box, is No for YesNo, which has no cancel button,
    // and Cancel otherwise, even for Ok alone.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

QString WidgetPrompter::chooseFolder(const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parentWindow(), title, startFolder);
}

QString WidgetPrompter::chooseFile(const QString& title, const QString& startFolder, const QString& filter) {
    return QFileDialog::getOpenFileName(parentWindow(), title, startFolder, filter);
}

QString WidgetPrompter::chooseSaveFile(const QString& title, const QString& startFolder,
                                       const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(parentWindow(), title, startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // An existing file is returned without an overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> WidgetPrompter::enterText(const QString& title, const QString& prompt,
                                                 const QString& initial, bool hidden) {
    // An entry without a caption is the program's own text window.
    if (!hidden && title.isEmpty())
        return STextWin::run(parentWindow(), prompt, initial);
    bool ok = false;
    const QString text = QInputDialog::getText(
        parentWindow(), title, prompt, hidden ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // nullopt only on cancel; an accepted empty entry comes back as an empty string.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

int WidgetPrompter::openDialog(const QString&, const std::function<int()>& run) { return run(); }
