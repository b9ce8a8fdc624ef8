#pragma once
#include <QDialog>

class QLineEdit;

// The plus-minus calculator of the piece cells (dialog 142).
class rechner : public QDialog {
    Q_OBJECT
public:
    rechner(const QString& expression, const QFont& font, QWidget* parent = nullptr);
    QString result() const { return m_result; }
    QLineEdit* expressionEdit() const { return m_edit; }

    void accept() override;

    // Opens the calculator through the prompter seam; returns the result text.
    static QString calculate(const QString& expression, const QFont& font, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit;
    QString m_result;
};
