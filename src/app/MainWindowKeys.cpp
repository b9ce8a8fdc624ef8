// Keys of the main window: looked at before any control gets them.
#include "app/CMehloraDlg.h"

#include "view/PictureView.h"
#include "view/hilfe.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

namespace {
// Both the main Return key and the keypad Enter key count.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
} // namespace

// Only widgets inside this window are handled. True is returned only when handleKey takes a key
// press; every other event goes on to the base filter after being looked at.
bool CMehloraDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to a popup (the combo's list) or to another window does not count as leaving
        // the box.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        // The combo box is its line edit's focus proxy: focus leaves through the combo.
        if ((watched == m_chooser || watched == m_chooser->lineEdit()) && !m_filling && !m_leavePending) {
            // The flag allows one deferred check for the focus-out events of both the combo and
            // its line edit. The check runs after focus has settled, and chooserLeft runs only if
            // the combo really lost it. m_filling keeps a refill of the box from counting as a
            // leave.
            m_leavePending = true;
            QTimer::singleShot(0, this, [this] {
                m_leavePending = false;
                if (!m_chooser->hasFocus())
                    chooserLeft();
            });
        } else if (watched == m_pieceEditor && m_editing)
            finishPieceEdit();
        break;
    }
    case QEvent::FocusIn:
        if (watched == m_amount)
            QTimer::singleShot(0, m_amount, &QLineEdit::selectAll);
        break;
    case QEvent::MouseButtonPress:
        // A click on empty list space hides the editor without finishPieceEdit; the typed text
        // already reached the cell through piecesChanged.
        if (watched == m_weighingList->viewport() &&
            !m_weighingList->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            m_editing = false;
            m_pieceEditor->hide();
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true for a key it takes, so the control never sees it. Function keys are taken even on
// auto-repeat, but only the first press acts.
bool CMehloraDlg::handleKey(QObject* watched, QKeyEvent* key) {
    const int code = key->key();
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;

    // Function keys act once per press, not once per key repeat.
    if ((code == Qt::Key_F2 || (ctrl && code == Qt::Key_Q))) {
        if (!key->isAutoRepeat()) {
            hideSplash();
            if (m_hooks.openWaterCalculator)
                m_hooks.openWaterCalculator(this, m_font);
            // The window is activated again once the calculator returns.
            activateWindow();
        }
        return true;
    }
    if (code == Qt::Key_F1) {
        if (!key->isAutoRepeat())
            hilfe::open(m_font, m_picture->currentImage(), m_serverAddress, this);
        return true;
    }
    if (code == Qt::Key_F3) {
        // F3 runs the remember step at once, as if the remember timer had expired; repeats are not
        // filtered.
        timerFired(kRememberTimer);
        return true;
    }
    if (code == Qt::Key_F4) {
        if (!key->isAutoRepeat())
            openNotes();
        return true;
    }
    if (code == Qt::Key_F5) {
        if (!key->isAutoRepeat() && m_hooks.openLogViewer)
            m_hooks.openLogViewer(this, m_font, m_prefs);
        return true;
    }
    if (code == Qt::Key_F6) {
        if (!key->isAutoRepeat() && m_hooks.openProductionPlan)
            m_hooks.openProductionPlan(this);
        return true;
    }
    if ((ctrl && code == Qt::Key_E) || code == Qt::Key_Print) {
        if (!key->isAutoRepeat() && m_hooks.printRecipe)
            m_hooks.printRecipe(this);
        return true;
    }
    if (code == Qt::Key_Escape) {
        // Esc never closes the window: it acts as Home.
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, key->modifiers());
        // The Home press keeps the original modifiers and goes to the same widget, so that widget
        // handles it as its own Home.
        QCoreApplication::sendEvent(watched, &home);
        return true;
    }

    const bool inList = watched == m_weighingList || watched == m_weighingList->viewport();
    // Delete in the list clears the piece cell of the current row; the key is taken even when no
    // row is current.
    if (code == Qt::Key_Delete && inList) {
        const int row = m_weighingList->currentRow();
        if (row >= 0 && m_weighingList->item(row, 2))
            m_weighingList->item(row, 2)->setText(QString());
        return true;
    }
    if (watched == m_pieceEditor && m_pieceEditor->isVisible()) {
        if (code == Qt::Key_Tab || isEnter(code))
            return moveEditor(shift ? -1 : 1);
        if (code == Qt::Key_Backtab)
            return moveEditor(-1);
        if (code == Qt::Key_Up || code == Qt::Key_Down) {
            // The target row is clamped to the list. With 3 rows, Down on row 2 gives qBound(0, 3,
            // 2) = 2, so the same row is committed and edited again.
            const int row =
                qBound(0, m_editRow + (code == Qt::Key_Up ? -1 : 1), m_weighingList->rowCount() - 1);
            finishPieceEdit();
            startPieceEdit(row, true);
            return true;
        }
    }
    // Tab or Enter on the list starts editing the first row, or goes to the chooser when there are
    // no rows.
    if (inList && (code == Qt::Key_Tab || isEnter(code))) {
        if (m_weighingList->rowCount() > 0)
            startPieceEdit(0, true);
        else
            m_chooser->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Enter in the chooser's popup list is left to the popup so it can pick the entry.
    if (isEnter(code) && !(watched == m_chooser->view() || watched == m_chooser->view()->viewport())) {
        enterAction();
        return true;
    }
    return false;
}

// Always returns true. Moving past the last row goes to the chooser; moving before row 0 leaves
// the focus on the list with the editor hidden.
bool CMehloraDlg::moveEditor(int delta) {
    const int row = m_editRow + delta;
    // Hiding the focused editor would pass the focus along the tab chain through the recipe box;
    // the list holds it until the next row's editor takes it.
    m_weighingList->setFocus(Qt::OtherFocusReason);
    finishPieceEdit();
    if (row >= m_weighingList->rowCount()) {
        m_chooser->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (row < 0)
        return true;
    startPieceEdit(row, true);
    return true;
}

// Enter walks a chain: chooser to amount, amount to the first piece cell, list to its current
// row's editor.
void CMehloraDlg::enterAction() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == m_chooser || focus == m_chooser->lineEdit()) {
        m_amount->setFocus(Qt::TabFocusReason);
    } else if (focus == m_weighingList) {
        if (m_weighingList->currentRow() >= 0)
            startPieceEdit(m_weighingList->currentRow(), true);
        else
            m_chooser->setFocus(Qt::TabFocusReason);
    } else if (focus == m_amount) {
        if (m_weighingList->rowCount() > 0)
            startPieceEdit(0, true);
        else
            m_chooser->setFocus(Qt::TabFocusReason);
    } else {
        // Any other widget treats Enter like Tab.
        focusNextChild();
    }
}
