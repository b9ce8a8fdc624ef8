#pragma once
#include "platform/Prompter.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <deque>

// Answers modal steps from a script and keeps every text it was shown.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "ask", "folder", "file", "text", "dialog"
        QString text;
        QString caption;
    };

    ScriptedPrompter() : m_scope(*this) {}

    // Answers are used in order; an unscripted question fails the test and answers No/Cancel.
    void answer(Answer answer) { m_answers.push_back(answer); }
    void folder(const QString& folder) { m_texts.push_back(folder); }
    void file(const QString& file) { m_texts.push_back(file); }
    void text(std::optional<QString> text) { m_entries.push_back(std::move(text)); }
    // nullopt: the dialog's own `run` is called.
    void dialog(std::optional<int> result) { m_dialogs.push_back(result); }

    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts() const; // texts of message boxes and questions, in order
    QString lastText() const;
    void clear() { m_shown.clear(); }
    bool scriptUsedUp() const {
        return m_answers.empty() && m_texts.empty() && m_entries.empty() && m_dialogs.empty();
    }

    Answer ask(const QString& text, const QString& caption, Buttons buttons) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    QString chooseFile(const QString& title, const QString& startFolder, const QString& filter) override;
    // Shown as kind "save"; answered from the `file` script.
    QString chooseSaveFile(const QString& title, const QString& startFolder, const QString& filter,
                           const QString& defaultSuffix) override;
    std::optional<QString> enterText(const QString& title, const QString& prompt, const QString& initial,
                                     bool hidden) override;
    int openDialog(const QString& name, const std::function<int()>& run) override;

private:
    ScopedPrompter m_scope;
    std::deque<Answer> m_answers;
    std::deque<QString> m_texts;
    std::deque<std::optional<QString>> m_entries;
    std::deque<std::optional<int>> m_dialogs;
    std::vector<Shown> m_shown;
};
