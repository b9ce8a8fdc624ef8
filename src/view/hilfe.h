#pragma once
#include <QDialog>

class QPlainTextEdit;

// The help window of F1 (dialog 150): the calculator forms, the commands and the server address.
class hilfe : public QDialog {
    Q_OBJECT
public:
    hilfe(const QFont& font, const QImage& picture, const QString& serverAddressText,
          QWidget* parent = nullptr);
    QPlainTextEdit* textEdit() const { return m_text; }

    static void open(const QFont& font, const QImage& picture, const QString& serverAddressText,
                     QWidget* parent);

private:
    QPlainTextEdit* m_text;
};
