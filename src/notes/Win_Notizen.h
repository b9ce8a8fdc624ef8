#pragma once
#include <QDialog>
#include <QSet>

class QPlainTextEdit;
class QPushButton;

// The shift notes (dialog 183): the note of "Note.txt" for editing, saved on OK, printed with
// Ctrl+E or the Print key; Escape closes without saving.
class Win_Notizen : public QDialog {
    Q_OBJECT
public:
    explicit Win_Notizen(const QFont& font, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QPushButton* okButton() const { return m_ok; }

    // Saves the note, then closes; a file that cannot be written closes the window all the same.
    void accept() override;

    // Opens the window maximised through the prompter seam.
    static void open(QWidget* parent, const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_editor;
    QPushButton* m_ok;
    // The comma keys held down: with one of them the Print key is not a print request.
    QSet<int> m_heldCommas;
};
