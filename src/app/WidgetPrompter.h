/*
 * Declares the Prompter that uses real Qt dialogs; its overrides answer with what the user picked
 * in each box or chooser.
 */
#pragma once
#include "platform/Prompter.h"

class QWidget;

// Modal steps as real message boxes and choosers with German buttons.
class WidgetPrompter final : public Prompter {
public:
    Answer ask(const QString& text, const QString& caption, Buttons buttons) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    QString chooseFile(const QString& title, const QString& startFolder, const QString& filter) override;
    QString chooseSaveFile(const QString& title, const QString& startFolder, const QString& filter,
                           const QString& defaultSuffix) override;
    std::optional<QString> enterText(const QString& title, const QString& prompt, const QString& initial,
                                     bool hidden) override;
    // The name is ignored; `run` is called directly and its result returned.
    int openDialog(const QString& name, const std::function<int()>& run) override;
};
