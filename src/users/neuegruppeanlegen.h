#pragma once
#include <QDialog>

class QLineEdit;

// Asks for the name of a new workspace.
class neuegruppeanlegen : public QDialog {
    Q_OBJECT
public:
    explicit neuegruppeanlegen(QWidget* parent = nullptr);
    QString workspaceName() const;

private:
    QLineEdit* m_name;
};
