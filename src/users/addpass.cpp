#include "users/addpass.h"

#include "controls/ScreenPlacement.h"
#include "users/OkCancelButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

addpass::addpass(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_name(new QLineEdit(this)),
      m_password(new QLineEdit(this)) {
    m_name->setObjectName(QStringLiteral("name"));
    m_password->setObjectName(QStringLiteral("password"));
    // Readable while it is typed, so a typing error does not lock the new user out, and hidden
    // as soon as the edit is left.
    m_password->setEchoMode(QLineEdit::PasswordEchoOnEdit);

    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Name"), m_name);
    layout->addRow(QStringLiteral("Passwort"), m_password);
    layout->addRow(buttons);
    m_name->setFocus();
    screenplacement::keepOnScreen(this);
}

QString addpass::userName() const { return m_name->text(); }

QString addpass::passwordText() const { return m_password->text(); }
