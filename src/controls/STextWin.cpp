/*
 * A modal text-entry dialog laid out in dialog units of its own fixed font: a wrapped prompt
 * label, one line edit, and two buttons wired to accept and reject. The prompt text and the button
 * looks are applied each time it is shown. done() stores the entered text before the dialog
 * closes, so run() can read it after exec returns.
 */
#include "controls/STextWin.h"

#include "controls/SButton.h"
#include "platform/Prompter.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {
// Dialog units to pixels from the dialog font: x by a quarter of the average character width,
// y by an eighth of the line height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics fm(font);
        const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The mean advance over 52 letters: for a sample 312 px wide, m_x is 6, so 50 units across
        // give 75 px.
        m_x = fm.horizontalAdvance(sample) / 52.0;
        m_y = fm.height();
    }
    QRect rect(int x, int y, int w, int h) const {
        // Rounded to whole pixels: with a line height of 13, 14 units down give 22.75, so 23.
        return {qRound(x * m_x / 4), qRound(y * m_y / 8), qRound(w * m_x / 4), qRound(h * m_y / 8)};
    }

private:
    double m_x;
    double m_y;
};
} // namespace

STextWin::STextWin(QWidget* parent) : QDialog(parent) {
    QFont dialogFont(QStringLiteral("MS Shell Dlg"));
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    setWindowTitle(QString());
    const DialogUnits du(dialogFont);
    setFixedSize(du.rect(0, 0, 258, 112).size());

    m_ok = new SButton(QStringLiteral("OK"), this);
    m_ok->setControlId(1);
    m_ok->setGeometry(du.rect(19, 85, 50, 14));
    // As the default button, OK is pressed by Enter in the edit field.
    m_ok->setDefault(true);
    m_cancel = new SButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setControlId(2);
    m_cancel->setGeometry(du.rect(173, 85, 50, 14));
    m_promptLabel = new QLabel(this);
    m_promptLabel->setGeometry(du.rect(7, 14, 240, 25));
    m_promptLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_promptLabel->setWordWrap(true);
    m_entry = new QLineEdit(this);
    m_entry->setGeometry(du.rect(16, 48, 230, 24));

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void STextWin::setPrompt(const QString& prompt) { m_prompt = prompt; }

void STextWin::showEvent(QShowEvent* event) {
    // The label is filled only here, so a prompt set while the dialog is visible shows at its next
    // showing.
    m_promptLabel->setText(m_prompt);
    m_ok->setFaceColour(QColor(127, 255, 0));
    m_cancel->setFaceColour(QColor(255, 124, 121));
    for (SButton* b : {m_ok, m_cancel}) {
        b->setCornerRadius(5);
        b->setHoverEffect(true);
    }
    m_entry->setFocus();
    QDialog::showEvent(event);
}

void STextWin::done(int code) {
    // Any code other than Accepted, including the reject that Escape triggers, leaves no result;
    // the text is read before the base class closes the dialog.
    m_result = code == QDialog::Accepted ? std::optional<QString>(m_entry->text()) : std::nullopt;
    QDialog::done(code);
}

std::optional<QString> STextWin::run(QWidget* parent, const QString& prompt, const QString& initial) {
    STextWin dialog(parent);
    dialog.setPrompt(prompt);
    dialog.entry()->setText(initial);
    dialog.exec();
    return dialog.enteredText();
}

std::optional<QString> STextWin::askText(const QString& prompt) {
    // Goes through the installed prompter, with empty caption and initial text, instead of opening
    // the dialog directly.
    return Prompter::current().enterText(QString(), prompt, QString(), false);
}
