/*
 * Turns a typed chooser text into a Command. A text that starts with "/" has its ASCII letters
 * upper-cased and is compared whole against a fixed table. Only when nothing in the table matches
 * is it tried as the mixer command, whose number is read by the mixer batch rules.
 */
#include "view/Commands.h"

#include "recipes/Catalogue.h"
#include "view/MixerBatches.h"

#include <QRegularExpression>
#include <array>
#include <utility>

Command parseCommand(const QString& text) {
    // Both "/NOTIZ" and "/NOTIZEN" lead to Notes.
    static const std::array<std::pair<QString, Command>, 15> kCommands = {{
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
        {QStringLiteral("/PROZENT"), Command::Percent},
        {QStringLiteral("/ALLERGENE"), Command::Allergens},
        {QStringLiteral("/HACCP"), Command::Haccp},
        {QStringLiteral("/PLAN"), Command::Plan},
        {QStringLiteral("/KALKULATION"), Command::Costing},
    }};
    // Without a leading "/", even a mixer text is no command.
    if (!text.startsWith(u'/'))
        return Command::None;
    const QString folded = foldAsciiUpper(text);
    for (const auto& [name, command] : kCommands)
        if (folded == name)
            return command;
    // A capacity of 0 is still a present optional, so "/KESSEL 0" and an out-of-range capacity
    // both count as Mixer.
    return mixerCapacityOf(text) ? Command::Mixer : Command::None;
}

std::optional<double> mixerCapacityOf(const QString& text) {
    // One blank and a number without sign; "/KESSEL 0" switches the mixer off.
    static const QRegularExpression kMixer(
        QRegularExpression::anchoredPattern(QStringLiteral("/KESSEL ([0-9]+(?:[.,][0-9]+)?)")));
    // The pattern is anchored, so "/kessel 12,5" matches and yields 12.5, while "/kessel 12 kg" or
    // a doubled blank gives nothing.
    const QRegularExpressionMatch match = kMixer.match(foldAsciiUpper(text));
    if (!match.hasMatch())
        return std::nullopt;
    // Beyond the largest dough the view scales to, no dough is ever split: the same as no mixer.
    return mixerbatches::capacityOf(match.captured(1));
}
