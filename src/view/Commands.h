#pragma once
#include <QString>
#include <optional>

// The texts that the recipe chooser runs as commands when it loses the focus.
enum class Command {
    None,
    AltZuNeu,
    Notes,
    Edit,
    Backup,
    Update,
    Full,
    Norm,
    Exit,
    PowerOff,
    Percent,
    Mixer,
    Allergens,
    Haccp,
    Plan,
    Costing
};

// The whole text, ASCII letters upper-cased, must equal a command; blanks are not removed.
Command parseCommand(const QString& text);

// The capacity in kg that "/KESSEL <kg>" gives, "," or "." as decimal point; nothing when the text
// is not that command.
std::optional<double> mixerCapacityOf(const QString& text);
