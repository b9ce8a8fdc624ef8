/*
 * Edits the shift note in a maximised dialog. The text of Note.txt in the working folder goes into
 * an unwrapped editor, and OK writes it back whole. An event filter on the editor and the button
 * turns Ctrl+E or the Print key into a printout, but the Print key is left alone while a comma key
 * is held.
 */
#include "notes/Win_Notizen.h"

#include "controls/ScreenPlacement.h"
#include "notes/NoteFile.h"
#include "notes/NotesPrint.h"
#include "platform/AtomicFile.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
bool isCommaKey(const QKeyEvent* key) {
    // The keypad's period key counts as a comma key as well.
    return key->key() == Qt::Key_Comma ||
           (key->key() == Qt::Key_Period && (key->modifiers() & Qt::KeypadModifier));
}
} // namespace

Win_Notizen::Win_Notizen(const QFont& font, QWidget* parent) : QDialog(parent) {
    // No close box: OK saves, Escape leaves.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Notizen"));
    m_editor = new QPlainTextEdit(this);
    m_editor->setFont(font);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab leads to OK, as in a dialog's edit field, so the note can be saved from the keyboard.
    m_editor->setTabChangesFocus(true);
    // The path is relative, so the file is read from the working folder; a missing file gives an
    // empty editor.
    m_editor->setPlainText(notes::readNote(notes::kFileName));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    connect(m_ok, &QPushButton::clicked, this, &Win_Notizen::accept);
    m_editor->installEventFilter(this);
    // Both widgets are filtered so that the print keys work whichever of them has the focus.
    m_ok->installEventFilter(this);
    screenplacement::place(this, screenplacement::available(this));
    setWindowState(Qt::WindowMaximized);
    m_editor->setFocus();
}

void Win_Notizen::accept() {
    // The last error is cleared first, so that lastFailureText describes this write and not an
    // earlier one.
    atomicfile::clearLastError();
    // The window stays open with the text: a full disk must not eat the note.
    if (!notes::writeNote(notes::kFileName, m_editor->toPlainText())) {
        Prompter::current().message(QStringLiteral("Die Notiz konnte nicht gespeichert werden.\r\n") +
                                    atomicfile::lastFailureText());
        return;
    }
    QDialog::accept();
}

bool Win_Notizen::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (isCommaKey(key)) {
        // Auto-repeat presses insert the same key again, which the set ignores; only a real
        // release removes it.
        if (type == QEvent::KeyPress)
            m_heldCommas.insert(key->key());
        else if (type == QEvent::KeyRelease && !key->isAutoRepeat())
            m_heldCommas.remove(key->key());
        return QDialog::eventFilter(watched, event);
    }
    const bool print = (key->key() == Qt::Key_E && (key->modifiers() & Qt::ControlModifier)) ||
                       (key->key() == Qt::Key_Print && m_heldCommas.isEmpty());
    if (!print)
        return QDialog::eventFilter(watched, event);
    // The editor must not take Ctrl+E as a shortcut of its own; the key does nothing else.
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // Only the first press prints, so a key held down gives a single printout; releases and
    // repeats are swallowed as well.
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        notes::printNotes(m_editor->toPlainText());
    return true;
}

void Win_Notizen::open(QWidget* parent, const QFont& font) {
    Win_Notizen window(font, parent);
    // The window lives on the stack until this call returns, which is why the lambda may hold it
    // by reference; the dialog runs only through the prompter's openDialog.
    Prompter::current().openDialog(QStringLiteral("Win_Notizen"), [&window] { return window.exec(); });
}
