/*
 * Holds the declared texts of the allergens and of the cereal and nut kinds, and turns a Set into
 * that text and back. Each array's index is the value its bit functions use: position a is
 * Allergen(a), and position k is the kind k of addCereal or addNut. items() writes through these
 * tables, and fromText() looks names up in the same tables, so text written by one is read back by
 * the other.
 */
#include "allergens/Allergens.h"

namespace allergens {

// The static local is built on the first call, and every call returns the same array; its order
// must follow the enum, or names would attach to the wrong bits.
const std::array<QString, kAllergenCount>& names() {
    static const std::array<QString, kAllergenCount> list = {
        QStringLiteral("Glutenhaltiges Getreide"),
        QStringLiteral("Krebstiere"),
        QStringLiteral("Eier"),
        QStringLiteral("Fische"),
        QStringLiteral("Erdnüsse"),
        QStringLiteral("Sojabohnen"),
        QStringLiteral("Milch"),
        QStringLiteral("Schalenfrüchte"),
        QStringLiteral("Sellerie"),
        QStringLiteral("Senf"),
        QStringLiteral("Sesamsamen"),
        QStringLiteral("Schwefeldioxid und Sulphite"),
        QStringLiteral("Lupinen"),
        QStringLiteral("Weichtiere"),
    };
    return list;
}

const std::array<QString, kAllergenCount>& shortNames() {
    static const std::array<QString, kAllergenCount> list = {
        QStringLiteral("Gluten"),  QStringLiteral("Krebst."), QStringLiteral("Eier"),
        QStringLiteral("Fische"),  QStringLiteral("Erdnuss"), QStringLiteral("Soja"),
        QStringLiteral("Milch"),   QStringLiteral("Nüsse"),   QStringLiteral("Sellerie"),
        QStringLiteral("Senf"),    QStringLiteral("Sesam"),   QStringLiteral("Sulfite"),
        QStringLiteral("Lupinen"), QStringLiteral("Weicht."),
    };
    return list;
}

// Kind 0 reads "Weizen", and so on, as addCereal numbers them.
const std::array<QString, kCerealCount>& cerealNames() {
    static const std::array<QString, kCerealCount> list = {
        QStringLiteral("Weizen"), QStringLiteral("Roggen"), QStringLiteral("Gerste"),
        QStringLiteral("Hafer"),  QStringLiteral("Dinkel"), QStringLiteral("Kamut"),
    };
    return list;
}

const std::array<QString, kNutCount>& nutNames() {
    static const std::array<QString, kNutCount> list = {
        QStringLiteral("Mandeln"),     QStringLiteral("Haselnüsse"),     QStringLiteral("Walnüsse"),
        QStringLiteral("Cashewnüsse"), QStringLiteral("Pekannüsse"),     QStringLiteral("Paranüsse"),
        QStringLiteral("Pistazien"),   QStringLiteral("Macadamianüsse"),
    };
    return list;
}

// Clearing Gluten or Nuts also clears their kinds, keeping the rule that a kind bit never stands
// without its allergen bit; other allergens have no kinds.
Set& Set::remove(Allergen allergen) {
    m_bits &= ~bit(allergen);
    if (allergen == Allergen::Gluten)
        for (int k = 0; k < kCerealCount; ++k)
            m_bits &= ~cerealBit(k);
    if (allergen == Allergen::Nuts)
        for (int k = 0; k < kNutCount; ++k)
            m_bits &= ~nutBit(k);
    return *this;
}

// Example: traces Gluten, Weizen and Roggen minus contained Gluten and Weizen leave only Roggen,
// which brings Gluten back as "Glutenhaltiges Getreide (Roggen)". If the same kinds are contained,
// nothing is left.
Set Set::tracesBeyond(const Set& traces, const Set& contained) {
    Set left;
    left.m_bits = traces.m_bits & ~contained.m_bits;
    // A kind left over keeps its allergen in the line; the allergen bit alone went with `contained`.
    for (int k = 0; k < kCerealCount; ++k)
        if (left.hasCereal(k))
            left.addCereal(k);
    for (int k = 0; k < kNutCount; ++k)
        if (left.hasNut(k))
            left.addNut(k);
    return left;
}

// Walks the allergens in enum order, so the text follows names() whatever order they were added
// in; only Gluten and Nuts collect kinds.
QStringList Set::items() const {
    QStringList items;
    for (int a = 0; a < kAllergenCount; ++a) {
        const auto allergen = Allergen(a);
        if (!has(allergen))
            continue;
        QStringList kinds;
        if (allergen == Allergen::Gluten)
            for (int k = 0; k < kCerealCount; ++k)
                if (hasCereal(k))
                    kinds.append(cerealNames()[std::size_t(k)]);
        if (allergen == Allergen::Nuts)
            for (int k = 0; k < kNutCount; ++k)
                if (hasNut(k))
                    kinds.append(nutNames()[std::size_t(k)]);
        QString item = names()[std::size_t(a)];
        // An allergen without kinds stands bare, e.g. "Milch".
        if (!kinds.isEmpty())
            item += QStringLiteral(" (") + kinds.join(QStringLiteral(", ")) + u')';
        items.append(item);
    }
    return items;
}

// An empty set gives an empty string.
QString Set::text() const { return items().join(QStringLiteral(", ")); }

// All or nothing: one unknown name or kind anywhere gives nullopt, never a partial set; names and
// kinds compare by nameKey.
std::optional<Set> Set::fromText(const QString& text) {
    // Commas inside brackets separate kinds, outside them allergens.
    QStringList parts;
    QString part;
    int depth = 0;
    // A stray ")" never drops depth below zero, so later commas still split allergens.
    for (const QChar c : text) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            depth = qMax(0, depth - 1);
        if (c == u',' && depth == 0) {
            parts.append(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The text after the last comma is a part too; empty parts from ",," or a trailing comma are
    // skipped below.
    parts.append(part);

    Set set;
    for (const QString& raw : parts) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype open = item.indexOf(u'(');
        const QString name = (open < 0 ? item : item.left(open)).trimmed();
        QStringList kinds;
        if (open >= 0) {
            // An item with "(" must end in ")"; text after the bracket rejects it.
            if (!item.endsWith(u')'))
                return std::nullopt;
            for (const QString& kind : item.mid(open + 1, item.size() - open - 2).split(u','))
                if (!kind.trimmed().isEmpty())
                    kinds.append(kind.trimmed());
        }
        int found = -1;
        for (int a = 0; a < kAllergenCount && found < 0; ++a)
            if (nameKey(names()[std::size_t(a)]) == nameKey(name))
                found = a;
        if (found < 0)
            return std::nullopt;
        // The allergen is added even without kinds, so "Milch ()" reads as Milch.
        set.add(Allergen(found));
        for (const QString& kind : kinds) {
            bool known = false;
            // A kind is looked up only among its own allergen's kinds, so "Milch (Weizen)" fails
            // the whole text.
            if (Allergen(found) == Allergen::Gluten)
                for (int k = 0; k < kCerealCount; ++k)
                    if (nameKey(cerealNames()[std::size_t(k)]) == nameKey(kind)) {
                        set.addCereal(k);
                        known = true;
                    }
            if (Allergen(found) == Allergen::Nuts)
                for (int k = 0; k < kNutCount; ++k)
                    if (nameKey(nutNames()[std::size_t(k)]) == nameKey(kind)) {
                        set.addNut(k);
                        known = true;
                    }
            if (!known)
                return std::nullopt;
        }
    }
    return set;
}

} // namespace allergens
