#pragma once
#include <QDialog>

class QLineEdit;

// A new user's name and password; checking them is left to addUser.
class addpass : public QDialog {
    Q_OBJECT
public:
    explicit addpass(QWidget* parent = nullptr);
    QString userName() const;
    QString passwordText() const;

private:
    QLineEdit* m_name;
    QLineEdit* m_password;
};
