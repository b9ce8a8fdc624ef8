#pragma once
#include "recipes/RecipeGraph.h"
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The 14 main allergens that loose goods must declare, with the kinds of cereal and nut that
// are named in brackets.
namespace allergens {

enum class Allergen {
    Gluten,
    Crustaceans,
    Eggs,
    Fish,
    Peanuts,
    Soy,
    Milk,
    Nuts,
    Celery,
    Mustard,
    Sesame,
    Sulphites,
    Lupin,
    Molluscs
};
inline constexpr int kAllergenCount = 14;
inline constexpr int kCerealCount = 6;
inline constexpr int kNutCount = 8;

// The texts as they are declared, in the order of the list.
const std::array<QString, kAllergenCount>& names();
// Short captions for the columns of the counter list.
const std::array<QString, kAllergenCount>& shortNames();
const std::array<QString, kCerealCount>& cerealNames(); // "Weizen", "Roggen", …
const std::array<QString, kNutCount>& nutNames();       // "Mandeln", "Haselnüsse", …

// Allergens with their kinds, as one bit set: union is a plain "or".
class Set {
public:
    Set() = default;

    bool has(Allergen allergen) const { return m_bits & bit(allergen); }
    bool hasCereal(int kind) const { return m_bits & cerealBit(kind); }
    bool hasNut(int kind) const { return m_bits & nutBit(kind); }
    bool isEmpty() const { return m_bits == 0; }

    Set& add(Allergen allergen) {
        m_bits |= bit(allergen);
        return *this;
    }
    // A kind brings its allergen with it.
    Set& addCereal(int kind) {
        m_bits |= cerealBit(kind) | bit(Allergen::Gluten);
        return *this;
    }
    Set& addNut(int kind) {
        m_bits |= nutBit(kind) | bit(Allergen::Nuts);
        return *this;
    }
    // Takes the allergen away together with its kinds.
    Set& remove(Allergen allergen);
    Set& removeCereal(int kind) {
        m_bits &= ~cerealBit(kind);
        return *this;
    }
    Set& removeNut(int kind) {
        m_bits &= ~nutBit(kind);
        return *this;
    }

    Set& operator|=(const Set& other) {
        m_bits |= other.m_bits;
        return *this;
    }
    friend Set operator|(Set a, const Set& b) { return a |= b; }
    friend bool operator==(const Set& a, const Set& b) { return a.m_bits == b.m_bits; }

    // What is left of `traces` once everything contained is declared: a trace of an allergen that is
    // contained says nothing more, unless it names a kind that is not contained.
    static Set tracesBeyond(const Set& traces, const Set& contained);

    // "Glutenhaltiges Getreide (Weizen, Roggen), Milch"; empty for no allergen.
    QString text() const;
    // The declared texts one by one, kinds in brackets.
    QStringList items() const;
    // Reads text(); nothing when a part names no allergen or kind.
    static std::optional<Set> fromText(const QString& text);

    quint32 bits() const { return m_bits; }

private:
    static constexpr quint32 bit(Allergen allergen) { return 1u << int(allergen); }
    static constexpr quint32 cerealBit(int kind) { return 1u << (kAllergenCount + kind); }
    static constexpr quint32 nutBit(int kind) { return 1u << (kAllergenCount + kCerealCount + kind); }
    quint32 m_bits = 0;
};

// A raw material's name is compared as the recipes' names are.
using recipes::nameKey;

} // namespace allergens
