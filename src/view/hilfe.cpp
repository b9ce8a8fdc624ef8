/*
 * Builds the F1 help dialog with a picture panel on the left taking three parts of the width, and
 * on the right the read-only help text (from helpText, given the server address text) over an OK
 * button, taking two parts. `open` builds the dialog on the stack and runs it modally through the
 * prompter.
 */
#include "view/hilfe.h"

#include "platform/Prompter.h"
#include "view/HelpText.h"
#include "view/PictureView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A picture label that draws a given image scaled and centred.
class StillPicture : public QWidget {
public:
    StillPicture(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image) {}

protected:
    // The panel is filled with the palette's button colour before drawing, so a null image leaves
    // a plain panel.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().button());
        if (!m_image.isNull())
            painter.drawImage(fitCentred(m_image.size(), rect()), m_image);
    }

private:
    QImage m_image;
};
} // namespace

hilfe::hilfe(const QFont& font, const QImage& picture, const QString& serverAddressText, QWidget* parent)
    : QDialog(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new StillPicture(picture, this), 3);
    auto* right = new QVBoxLayout;
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setFont(font);
    QString text = helpText(serverAddressText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(text);
    right->addWidget(m_text);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    right->addWidget(ok, 0, Qt::AlignRight);
    layout->addLayout(right, 2);
    setWindowState(Qt::WindowMaximized);
}

void hilfe::open(const QFont& font, const QImage& picture, const QString& serverAddressText,
                 QWidget* parent) {
    // The dialog lives on the stack and is destroyed when `open` returns; `exec` runs inside the
    // callback the prompter is given under the name "hilfe".
    hilfe dialog(font, picture, serverAddressText, parent);
    Prompter::current().openDialog(QStringLiteral("hilfe"), [&dialog] { return dialog.exec(); });
}
