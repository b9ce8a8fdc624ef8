#pragma once
#include "users/EditCommand.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login: one masked password edit and the three ways to go on.
class password : public QDialog {
    Q_OBJECT
public:
    static inline const QString kDefaultCaption = QStringLiteral("Passwort eingabe");

    explicit password(QWidget* parent = nullptr);

    // The main window's font, for the edit and the buttons.
    void setControlFont(const QFont& font);
    void setCaption(const QString& caption);
    // What was typed; emptied when the dialog was cancelled.
    QString typedPassword() const;

    void reject() override;

private:
    QLineEdit* m_edit;
    QPushButton* m_recipes;
    QPushButton* m_settings;
    QPushButton* m_cancel;
};

namespace users {
// Shows the password dialog and looks the typed password up.
LoginResult login(QWidget* parent, const QFont& font, const QString& programFolder,
                  const QString& caption = password::kDefaultCaption);
} // namespace users
