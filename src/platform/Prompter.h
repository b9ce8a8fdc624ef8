#pragma once
#include <QString>
#include <functional>
#include <optional>

// Every modal step that a rule triggers goes through here, so tests script the answers
// and read the exact texts instead of blocking on a window.
class Prompter {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;

    virtual Answer ask(const QString& text, const QString& caption, Buttons buttons) = 0;
    // Empty when cancelled.
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;
    virtual QString chooseFile(const QString& title, const QString& startFolder, const QString& filter) = 0;
    // A name to save under, with `defaultSuffix` added when the name has none; empty when cancelled.
    // Overwriting is not asked here: the caller asks through `ask`.
    virtual QString chooseSaveFile(const QString& title, const QString& startFolder, const QString& filter,
                                   const QString& defaultSuffix) {
        Q_UNUSED(title)
        Q_UNUSED(startFolder)
        Q_UNUSED(filter)
        Q_UNUSED(defaultSuffix)
        return {};
    }
    // Nothing when cancelled.
    virtual std::optional<QString> enterText(const QString& title, const QString& prompt,
                                             const QString& initial, bool hidden) = 0;
    // Opens a further dialog; `run` shows it modally and returns its result code.
    virtual int openDialog(const QString& name, const std::function<int()>& run) = 0;

    void message(const QString& text, const QString& caption = defaultCaption());
    bool question(const QString& text, const QString& caption = defaultCaption());

    static QString defaultCaption() { return QStringLiteral("Mehlora"); }

    static Prompter& current();
    // Not owned; nullptr restores the fallback, which answers everything with "no" or "cancel".
    static void install(Prompter* prompter);
};

// Installs a prompter for the life of a scope.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& prompter);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* m_previous;
};
