#include "view/Commands.h"

#include "recipes/Catalogue.h"

#include <array>
#include <utility>

Command parseCommand(const QString& text) {
    static const std::array<std::pair<QString, Command>, 10> kCommands = {{
        {QStringLiteral("/ALTZUNEU"), Command::AltZuNeu},
        {QStringLiteral("/NOTIZ"), Command::Notes},
        {QStringLiteral("/NOTIZEN"), Command::Notes},
        {QStringLiteral("/EDIT"), Command::Edit},
        {QStringLiteral("/BACKUP"), Command::Backup},
        {QStringLiteral("/UPDATE"), Command::Update},
        {QStringLiteral("/FULL"), Command::Full},
        {QStringLiteral("/NORM"), Command::Norm},
        {QStringLiteral("/EXIT"), Command::Exit},
        {QStringLiteral("/AUS"), Command::PowerOff},
    }};
    if (!text.startsWith(u'/'))
        return Command::None;
    const QString folded = foldAsciiUpper(text);
    for (const auto& [name, command] : kCommands)
        if (folded == name)
            return command;
    return Command::None;
}
