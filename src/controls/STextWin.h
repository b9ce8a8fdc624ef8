#pragma once
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class SButton;

// Small modal text entry: a centred prompt, one edit field, a green "OK" and a red "Abbrechen".
// OK gives the entered text (also when empty); "Abbrechen" or Escape gives nothing.
class STextWin : public QDialog {
    Q_OBJECT
public:
    explicit STextWin(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    QString prompt() const { return m_prompt; }
    // The entered text once the dialog closed with OK; nothing otherwise.
    std::optional<QString> enteredText() const { return m_result; }

    QLineEdit* entry() const { return m_entry; }
    SButton* okButton() const { return m_ok; }
    SButton* cancelButton() const { return m_cancel; }

    // Shows the dialog modally over `parent` and returns what it gave. A window prompter can
    // answer Prompter::enterText with this.
    static std::optional<QString> run(QWidget* parent, const QString& prompt,
                                      const QString& initial = QString());

    // What rules call: asks through the installed prompter (no caption, visible text), so tests
    // can script the answer. The window prompter shows an STextWin for it.
    static std::optional<QString> askText(const QString& prompt);

    void done(int code) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_prompt;
    std::optional<QString> m_result;
    QLabel* m_promptLabel;
    QLineEdit* m_entry;
    SButton* m_ok;
    SButton* m_cancel;
};
