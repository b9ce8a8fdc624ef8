/*
 * Checks `suggest`, the guess of allergens from an ingredient's German name, against a table of
 * hard names and against changes of case, spacing and spelling. Each row gives a name, the
 * declared text expected from the suggestion, and optionally one allergen that must not be among
 * the suggested items. An expected "" means `suggest` returns a set that declares nothing, while
 * "-" means it returns no value at all. Each row is checked on its own under a trace of its name,
 * so a failing row names itself.
 */
#include "allergens/NameRules.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace allergens;

namespace {
// Turns the UTF-8 literals, umlauts included, into QStrings; the table keeps plain C strings so it
// can stay a constant aggregate array.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

struct Case {
    const char* name;
    const char* expected; // the declared text; "-" for no suggestion at all
    // Checked as a substring of all suggested items joined with '|', so a general word such as
    // "Milch" also catches any item whose text contains it.
    const char* absent;   // an allergen that must not be suggested, or nullptr
};

// Example: "Buchweizenmehl" expects a suggestion with nothing declared and no gluten, although
// "weizen" is part of the word; "Erdnussbutter" must give peanuts but no milk, although it ends in
// "butter".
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
    // Spellings before 1996, without umlauts or with accents read as the same words.
    {"Haselnußkerne gehackt", "Schalenfrüchte (Haselnüsse)", nullptr},
    {"Erdnußöl", "Erdnüsse", nullptr},
    {"Erdnußbutter", "Erdnüsse", "Milch"},
    {"Walnußkerne", "Schalenfrüchte (Walnüsse)", nullptr},
    {"Nußmischung", "Schalenfrüchte", nullptr},
    {"Muskatnuß", "", "Schalenfrüchte"},
    {"Haselnuesse gemahlen", "Schalenfrüchte (Haselnüsse)", nullptr},
    {"Kaese gerieben", "Milch", nullptr},
    {"Eiweiss", "Eier", nullptr},
    {"Sojaeiweiss", "Sojabohnen", "Eier"},
    {"Hartweizengrieß", "Glutenhaltiges Getreide (Weizen)", nullptr},
    {"Semmelbroesel", "Glutenhaltiges Getreide (Weizen)", nullptr},
    {"Sonnenblumenoel", "", nullptr},
    {"Kuemmel", "", nullptr},
    {"Speisestaerke", "", nullptr},
    {"Crème fraîche", "Milch", nullptr},
    {"Majonäse", "Eier", nullptr},
    {"Mayonnaise", "Eier", nullptr},
    {"Makadamianüsse", "Schalenfrüchte (Macadamianüsse)", nullptr},
    {"Spelzmehl", "Glutenhaltiges Getreide (Dinkel)", nullptr},
    {"Schlagobers", "Milch", nullptr},
    {"Anschovis", "Fische", nullptr},
    // Near misses: names the rules know to be free, or to hold what the name says.
    {"Eis", "", nullptr},
    {"Crushed Eis", "", nullptr},
    {"Scherbeneis", "", nullptr},
    {"Vanilleeis", "-", nullptr},
    {"Weinsteinbackpulver", "", nullptr},
    {"Backpulver", "-", nullptr},
    {"Pottasche", "", nullptr},
    {"Schweineschmalz", "", "Glutenhaltiges Getreide"},
    {"Butterschmalz", "Milch", "Glutenhaltiges Getreide"},
    {"Eischnee", "Eier", nullptr},
    {"Erdmandelmehl", "", "Schalenfrüchte"},
    {"Triticale", "Glutenhaltiges Getreide (Weizen, Roggen)", nullptr},
    {"Bulgur", "Glutenhaltiges Getreide (Weizen)", nullptr},
    {"Graupen", "Glutenhaltiges Getreide (Gerste)", nullptr},
};
} // namespace

// A table row that fails does not stop the rows after it, except where an ASSERT fails below.
TEST(NameRules, SuggestFromTheGermanNameOnTheHardCases) {
    for (const Case& c : kCases) {
        // Adds the name to every failure message raised in this pass of the loop.
        SCOPED_TRACE(c.name);
        const std::optional<Set> suggestion = suggest(s(c.name));
        // Compared as a QByteArray so the C string is compared by content; comparing the pointers
        // would not match "-".
        if (QByteArray(c.expected) == "-") {
            // gtest evaluates the streamed message only when the check fails, so `suggestion->` is
            // dereferenced only when a value is present.
            EXPECT_FALSE(suggestion.has_value()) << suggestion->text().toStdString();
            continue;
        }
        // On failure ASSERT returns from the whole test, so the dereferences below never run on an
        // empty optional, and the later rows are skipped.
        ASSERT_TRUE(suggestion.has_value());
        EXPECT_EQ(suggestion->text(), s(c.expected));
        if (c.absent) {
            // Matches against the raw items, not against the formatted text compared above.
            EXPECT_FALSE(suggestion->items().join(u'|').contains(s(c.absent)));
        }
    }
}

// Compares the two optionals as wholes, so two empty results also count as equal.
TEST(NameRules, CaseAndSurroundingWordsDoNotChangeTheSuggestion) {
    // An umlaut typed as a letter and a separate accent is the same word.
    EXPECT_EQ(suggest(QStringLiteral(u"Ka\u0308se")), suggest(s("Käse")));
    // Upper case turns "ß" into "SS", so the upper-case spelling must land on the same suggestion
    // as the lower-case one with "ß".
    EXPECT_EQ(suggest(s("HASELNUSSKERNE")), suggest(s("Haselnußkerne")));
    // Leading and trailing spaces and the case of "type" must not change the result.
    EXPECT_EQ(suggest(s("  WEIZENMEHL type 405 ")), suggest(s("Weizenmehl Type 405")));
    EXPECT_EQ(suggest(s("Haselnüsse gemahlen"))->text(), s("Schalenfrüchte (Haselnüsse)"));
    // The ingredient named first in a phrase decides; the "Wasser" after "statt" adds nothing.
    EXPECT_EQ(suggest(s("Milch statt Wasser"))->text(), s("Milch"));
}
