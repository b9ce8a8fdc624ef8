/*
 * Each prompter call first appends a Shown entry and then takes the next reply from its own queue,
 * in the order the test scripted them. ask and openDialog fail the test when their queue is empty,
 * while the choosers and enterText quietly return nothing.
 */
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

// Only "ask" entries count, so folder, save, text and dialog entries never appear here.
QStringList ScriptedPrompter::texts() const {
    QStringList list;
    for (const Shown& s : m_shown)
        if (s.kind == u"ask")
            list.append(s.text);
    return list;
}

// An empty QString when no question was asked.
QString ScriptedPrompter::lastText() const {
    const QStringList list = texts();
    return list.isEmpty() ? QString() : list.last();
}

Prompter::Answer ScriptedPrompter::ask(const QString& text, const QString& caption, Buttons buttons) {
    m_shown.push_back({QStringLiteral("ask"), text, caption});
    // An Ok-only box is answered without touching the script, so plain messages need no scripted
    // answer.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        // Falls back to No for YesNo and to Cancel for any other button set.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QString ScriptedPrompter::chooseFolder(const QString& title, const QString&) {
    m_shown.push_back({QStringLiteral("folder"), title, {}});
    // An empty queue yields an empty path and no test failure.
    if (m_texts.empty())
        return {};
    QString folder = m_texts.front();
    m_texts.pop_front();
    return folder;
}

QString ScriptedPrompter::chooseFile(const QString& title, const QString& startFolder, const QString&) {
    // Delegating means a file choice is recorded as kind "folder" and takes from the same m_texts
    // queue that both folder() and file() fill.
    return chooseFolder(title, startFolder);
}

QString ScriptedPrompter::chooseSaveFile(const QString& title, const QString&, const QString& filter,
                                         const QString& defaultSuffix) {
    // The filter and suffix are joined with '|', e.g. "*.csv" and "csv" give "*.csv|csv"; the
    // start folder is not recorded.
    m_shown.push_back({QStringLiteral("save"), filter + u'|' + defaultSuffix, title});
    if (m_texts.empty())
        return {};
    QString file = m_texts.front();
    m_texts.pop_front();
    return file;
}

std::optional<QString> ScriptedPrompter::enterText(const QString& title, const QString& prompt,
                                                   const QString&, bool) {
    m_shown.push_back({QStringLiteral("text"), prompt, title});
    if (m_entries.empty())
        return std::nullopt;
    auto entry = m_entries.front();
    m_entries.pop_front();
    return entry;
}

int ScriptedPrompter::openDialog(const QString& name, const std::function<int()>& run) {
    m_shown.push_back({QStringLiteral("dialog"), name, {}});
    if (m_dialogs.empty()) {
        ADD_FAILURE() << "unscripted dialog: " << name.toStdString();
        return 0;
    }
    const auto result = m_dialogs.front();
    m_dialogs.pop_front();
    // A scripted number is returned without running the dialog, and a scripted nullopt runs the
    // real `run`.
    return result ? *result : run();
}
