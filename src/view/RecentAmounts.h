#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The last amount and piece counts of up to five recipes, kept while the program runs.
class RecentAmounts {
public:
    struct Slot {
        QString piecesText; // name, then "#" + each "Menge" cell ("# " for an empty one)
        QString amountText;
    };

    static QString piecesText(const QString& recipeName, const QStringList& pieceCells);

    void remember(const QString& recipeName, const QStringList& pieceCells, const QString& amountText);
    // The remembered piece cells and amount of a recipe, if any.
    std::optional<std::pair<QStringList, QString>> recall(const QString& recipeName) const;

    const std::array<Slot, 5>& slots() const { return m_slots; }
    int replacementIndex() const { return m_replace; }

private:
    static QString nameOf(const QString& piecesText);

    std::array<Slot, 5> m_slots;
    int m_replace = 0;
};
