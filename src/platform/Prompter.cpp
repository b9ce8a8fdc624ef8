/*
 * Routes every prompt through one installed prompter, falling back to one that logs the caption
 * and text as a warning and answers without a window. message and question are built on ask, and
 * ScopedPrompter installs another prompter for a scope and puts the previous one back when it
 * ends.
 */
#include "platform/Prompter.h"

#include <QDebug>

namespace {
// Used before the window layer installs its own, e.g. in command-line tools.
class FallbackPrompter final : public Prompter {
public:
    Answer ask(const QString& text, const QString& caption, Buttons buttons) override {
        qWarning().noquote() << caption << ":" << text;
        // OkCancel and YesNoCancel both come back as Cancel, so code run without a window takes
        // the refusing branch.
        switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString chooseFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> enterText(const QString&, const QString&, const QString&, bool) override {
        return std::nullopt;
    }
    int openDialog(const QString&, const std::function<int()>&) override { return 0; }
};

FallbackPrompter gFallback;
Prompter* gPrompter = &gFallback;
} // namespace

void Prompter::message(const QString& text, const QString& caption) { ask(text, caption, Buttons::Ok); }

bool Prompter::question(const QString& text, const QString& caption) {
    // Only Yes counts: No and Cancel both give false.
    return ask(text, caption, Buttons::YesNo) == Answer::Yes;
}

Prompter& Prompter::current() { return *gPrompter; }

void Prompter::install(Prompter* prompter) { gPrompter = prompter ? prompter : &gFallback; }

ScopedPrompter::ScopedPrompter(Prompter& prompter) : m_previous(&Prompter::current()) {
    Prompter::install(&prompter);
}

ScopedPrompter::~ScopedPrompter() { Prompter::install(m_previous); }
