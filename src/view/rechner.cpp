/*
 * Provides the plus-minus calculator dialog, which has a line edit preset with the expression and
 * a default OK button. `accept` stores the plusMinus sum as text before closing. `calculate` opens
 * the dialog through the prompter and returns that text, or returns the sum of the original
 * expression when OK was never pressed.
 */
#include "view/rechner.h"

#include "platform/Prompter.h"
#include "view/Scaling.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

rechner::rechner(const QString& expression, const QFont& font, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("rechne + und -"));
    setFont(QFont(QStringLiteral("Microsoft Sans Serif"), 10));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Beim rechnen werden nur + und - unterstützt"), this));
    m_edit = new QLineEdit(expression, this);
    m_edit->setFont(font);
    layout->addWidget(m_edit);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setFont(font);
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &rechner::accept);
    m_edit->setFocus();
    m_edit->setCursorPosition(int(expression.size()));
}

void rechner::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The caret goes after the expression, nothing selected, once the window has its focus.
    QTimer::singleShot(0, this, [this] {
        m_edit->setFocus();
        m_edit->deselect();
        m_edit->end(false);
    });
}

void rechner::accept() {
    // Enter reaches this too, because OK is the default button.
    m_result = QString::number(scaling::plusMinus(m_edit->text()));
    QDialog::accept();
}

QString rechner::calculate(const QString& expression, const QFont& font, QWidget* parent) {
    rechner dialog(expression, font, parent);
    // `m_result` stays empty unless `accept` ran, since QString::number never yields an empty
    // text; `calculate` uses that to tell OK apart from closing.
    Prompter::current().openDialog(QStringLiteral("rechner"), [&dialog] { return dialog.exec(); });
    // Closed without OK: the sum all the same, so the cell never keeps a "+" that would reopen it.
    return dialog.result().isEmpty() ? QString::number(scaling::plusMinus(expression)) : dialog.result();
}
