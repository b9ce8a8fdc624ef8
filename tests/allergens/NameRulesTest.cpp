#include "allergens/NameRules.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace allergens;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

struct Case {
    const char* name;
    const char* expected; // the declared text; "-" for no suggestion at all
    const char* absent;   // an allergen that must not be suggested, or nullptr
};

const Case kCases[] = {
    {"Weizenmehl Type 550", "Glutenhaltiges Getreide (Weizen)", nullptr},
    {"Buchweizenmehl", "", "Glutenhaltiges Getreide"},
    {"Reismehl", "", "Glutenhaltiges Getreide"},
    {"Dinkelvollkornmehl", "Glutenhaltiges Getreide (Dinkel)", nullptr},
    {"Gerstenmalz", "Glutenhaltiges Getreide (Gerste)", nullptr},
    {"Roggenmehl Type 1150", "Glutenhaltiges Getreide (Roggen)", nullptr},
    {"Butter", "Milch", nullptr},
    {"Buttermilch", "Milch", nullptr},
    {"Sahne", "Milch", nullptr},
    {"Quark", "Milch", nullptr},
    {"Magermilchpulver", "Milch", nullptr},
    {"Kakaobutter", "", "Milch"},
    {"Kokosmilch", "", "Milch"},
    {"Erdnussbutter", "Erdnüsse", "Milch"},
    {"Mandelmilch", "Schalenfrüchte (Mandeln)", "Milch"},
    {"Vollei", "Eier", nullptr},
    {"Eigelb", "Eier", nullptr},
    {"Eiweiß", "Eier", nullptr},
    {"Weizen", "Glutenhaltiges Getreide (Weizen)", "Eier"},
    {"Reis", "", "Eier"},
    {"Hefe", "", "Eier"},
    {"Weißwein", "Schwefeldioxid und Sulphite", "Eier"},
    {"Muskatnuss", "", "Schalenfrüchte"},
    {"Kokosraspeln", "", "Schalenfrüchte"},
    {"Haselnusskerne", "Schalenfrüchte (Haselnüsse)", nullptr},
    {"Sesam", "Sesamsamen", nullptr},
    {"Senfsaat", "Senf", nullptr},
    {"Sojamehl", "Sojabohnen", "Glutenhaltiges Getreide"},
    {"Lupinenmehl", "Lupinen", "Glutenhaltiges Getreide"},
    {"Selleriesalz", "Sellerie", nullptr},
    {"Sojaeiweiß", "Sojabohnen", "Eier"},
    {"Tintenfischringe", "Weichtiere", "Fische"},
    {"Backmalz", "Glutenhaltiges Getreide (Gerste)", nullptr},
    {"Backmittel Spezial", "-", nullptr},
    {"Mohnfüllung", "-", nullptr},
};
} // namespace

TEST(NameRules, SuggestFromTheGermanNameOnTheHardCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<Set> suggestion = suggest(s(c.name));
        if (QByteArray(c.expected) == "-") {
            EXPECT_FALSE(suggestion.has_value()) << suggestion->text().toStdString();
            continue;
        }
        ASSERT_TRUE(suggestion.has_value());
        EXPECT_EQ(suggestion->text(), s(c.expected));
        if (c.absent)
            EXPECT_FALSE(suggestion->items().join(u'|').contains(s(c.absent)));
    }
}

TEST(NameRules, CaseAndSurroundingWordsDoNotChangeTheSuggestion) {
    EXPECT_EQ(suggest(s("  WEIZENMEHL type 405 ")), suggest(s("Weizenmehl Type 405")));
    EXPECT_EQ(suggest(s("Haselnüsse gemahlen"))->text(), s("Schalenfrüchte (Haselnüsse)"));
    EXPECT_EQ(suggest(s("Milch statt Wasser"))->text(), s("Milch"));
}
