/*
 * Runs the login: a masked edit and three buttons. Two buttons end the dialog with a LoginChoice
 * code, while Abbrechen and Escape go through reject, which empties the edit. login maps the exec
 * result back to a choice and looks the typed password up only for Recipes or Settings, reading
 * the edit after exec has returned.
 */
#include "users/password.h"

#include "controls/ScreenPlacement.h"
#include "platform/Prompter.h"
#include "users/PasswordFile.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

password::password(QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit(this)),
      m_recipes(new QPushButton(QStringLiteral("Rezepte"), this)),
      m_settings(new QPushButton(QStringLiteral("Einstellung"), this)),
      m_cancel(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setWindowTitle(kDefaultCaption);
    m_edit->setObjectName(QStringLiteral("password"));
    m_edit->setEchoMode(QLineEdit::Password);
    m_recipes->setObjectName(QStringLiteral("recipes"));
    m_settings->setObjectName(QStringLiteral("settings"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Enter in the edit picks Rezepte; the other buttons are kept from becoming the default when
    // they get focus.
    m_recipes->setDefault(true);
    m_settings->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_recipes);
    buttons->addWidget(m_settings);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);

    connect(m_recipes, &QPushButton::clicked, this,
            [this] { done(static_cast<int>(users::LoginChoice::Recipes)); });
    connect(m_settings, &QPushButton::clicked, this,
            [this] { done(static_cast<int>(users::LoginChoice::Settings)); });
    connect(m_cancel, &QPushButton::clicked, this, &password::reject);
    m_edit->setFocus();
    screenplacement::keepOnScreen(this);
}

void password::setControlFont(const QFont& font) {
    for (QWidget* control : std::initializer_list<QWidget*>{m_edit, m_recipes, m_settings, m_cancel})
        control->setFont(font);
}

void password::setCaption(const QString& caption) { setWindowTitle(caption); }

QString password::typedPassword() const { return m_edit->text(); }

void password::reject() {
    // Cleared so no password stays readable through typedPassword after a cancel.
    m_edit->clear();
    done(static_cast<int>(users::LoginChoice::Cancelled));
}

namespace users {

LoginResult login(QWidget* parent, const QFont& font, const QString& programFolder, const QString& caption) {
    password dialog(parent);
    dialog.setControlFont(font);
    dialog.setCaption(caption);
    const int code =
        Prompter::current().openDialog(QStringLiteral("password"), [&] { return dialog.exec(); });
    LoginResult result;
    // Any other code, Cancelled included, returns the result as constructed, with no user looked
    // up.
    if (code == static_cast<int>(LoginChoice::Recipes))
        result.choice = LoginChoice::Recipes;
    else if (code == static_cast<int>(LoginChoice::Settings))
        result.choice = LoginChoice::Settings;
    else
        return result;
    // The dialog still exists here, so its edit holds what was typed.
    result.userName = lookUpUser(programFolder, dialog.typedPassword());
    return result;
}

} // namespace users
