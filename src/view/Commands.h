#pragma once
#include <QString>

// The texts that the recipe chooser runs as commands when it loses the focus.
enum class Command { None, AltZuNeu, Notes, Edit, Backup, Update, Full, Norm, Exit, PowerOff };

// The whole text, ASCII letters upper-cased, must equal a command; blanks are not removed.
Command parseCommand(const QString& text);
