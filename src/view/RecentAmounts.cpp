/*
 * Keeps the last amount and piece cells of up to five recipes in a fixed array of slots, each slot
 * packing the recipe name and its cells into one '#'-separated text. remember writes into the
 * first slot that is empty or already names the recipe, and otherwise overwrites the slots in
 * turn; recall finds the recipe's slot and splits its cells back out.
 */
#include "view/RecentAmounts.h"

QString RecentAmounts::piecesText(const QString& recipeName, const QStringList& pieceCells) {
    QString text = recipeName;
    for (const QString& cell : pieceCells)
        text += cell.isEmpty() ? QStringLiteral("# ") : u'#' + cell;
    return text;
}

QString RecentAmounts::nameOf(const QString& piecesText) { return piecesText.section(u'#', 0, 0); }

void RecentAmounts::remember(const QString& recipeName, const QStringList& pieceCells,
                             const QString& amountText) {
    const Slot slot{piecesText(recipeName, pieceCells), amountText};
    for (Slot& existing : m_slots) {
        if (existing.piecesText.isEmpty() || nameOf(existing.piecesText) == recipeName) {
            existing = slot;
            return;
        }
    }
    // All five slots hold other recipes: the rotating index picks the one to overwrite, e.g. index
    // 4 writes slot 4 and moves on to 0.
    m_slots[std::size_t(m_replace)] = slot;
    m_replace = (m_replace + 1) % int(m_slots.size());
}

std::optional<std::pair<QStringList, QString>> RecentAmounts::recall(const QString& recipeName) const {
    for (const Slot& slot : m_slots) {
        if (slot.piecesText.isEmpty() || nameOf(slot.piecesText) != recipeName)
            continue;
        // mid(1) drops the recipe name, which is the first section.
        QStringList cells = slot.piecesText.split(u'#').mid(1);
        return std::make_pair(cells, slot.amountText);
    }
    return std::nullopt;
}
