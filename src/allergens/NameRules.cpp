#include "allergens/NameRules.h"

#include <QRegularExpression>
#include <initializer_list>

namespace allergens {

namespace {

using Stems = std::initializer_list<const char16_t*>;

bool containsAny(const QString& word, Stems stems) {
    for (const char16_t* stem : stems)
        if (word.contains(QStringView(stem)))
            return true;
    return false;
}

bool startsWithAny(const QString& word, Stems stems) {
    for (const char16_t* stem : stems)
        if (word.startsWith(QStringView(stem)))
            return true;
    return false;
}

bool endsWithAny(const QString& word, Stems stems) {
    for (const char16_t* stem : stems)
        if (word.endsWith(QStringView(stem)))
            return true;
    return false;
}

bool equalsAny(const QString& word, Stems stems) {
    for (const char16_t* stem : stems)
        if (word == QStringView(stem))
            return true;
    return false;
}

// Every stem below is written as the folded word reads: "ss" for "ß", "ae", "oe", "ue" for the umlauts.
// Plants whose "milk", "butter" or "cream" holds no milk.
constexpr Stems kPlantPrefixes = {u"kakao",  u"kokos",  u"erdnuss", u"mandel",   u"hafer",   u"soja",
                                  u"reis",   u"cashew", u"hasel",   u"nuss",     u"shea",    u"pflanzen",
                                  u"erbsen", u"dinkel", u"lupinen", u"pistazie", u"walnuss", u"sesam"};
// Proteins that are called "Eiweiß" without coming from an egg.
constexpr Stems kProteinPrefixes = {u"soja", u"milch",   u"molken",   u"weizen",    u"erbsen",
                                    u"reis", u"lupinen", u"pflanzen", u"kartoffel", u"hanf"};

// Old recipe files and supplier sheets write "Nuß" and "Kaese": a word is compared in one spelling,
// with "ß" as "ss", the umlauts as "ae", "oe", "ue" and other accents dropped ("Crème" as "creme").
QString folded(const QString& lowerWord) {
    QString out;
    out.reserve(lowerWord.size() + 4);
    for (const QChar c : lowerWord) {
        switch (c.unicode()) {
        case u'\u00E4':
            out += QStringLiteral("ae");
            break;
        case u'\u00F6':
            out += QStringLiteral("oe");
            break;
        case u'\u00FC':
            out += QStringLiteral("ue");
            break;
        case u'\u00DF':
            out += QStringLiteral("ss");
            break;
        default:
            if (c.decompositionTag() == QChar::Canonical)
                out += c.decomposition().front();
            else
                out += c;
        }
    }
    return out;
}

Set allergensOf(const QString& w) {
    Set set;
    // Cereals containing gluten, by kind. Buckwheat is no wheat; triticale is wheat and rye.
    if (w.contains(u"weizen") && !w.contains(u"buchweizen"))
        set.addCereal(0);
    if (startsWithAny(w, {u"emmer", u"einkorn"}) ||
        equalsAny(w, {u"mehl", u"vollkornmehl", u"griess", u"durum"}) ||
        containsAny(w, {u"broesel", u"paniermehl", u"seitan", u"gluten", u"bulgur", u"couscous", u"kuskus",
                        u"triticale"}))
        set.addCereal(0);
    if (containsAny(w, {u"roggen", u"triticale"}))
        set.addCereal(1);
    if (containsAny(w, {u"gerste", u"graupen"}))
        set.addCereal(2);
    if (w.contains(u"hafer"))
        set.addCereal(3);
    if (containsAny(w, {u"dinkel", u"gruenkern", u"spelz"}))
        set.addCereal(4);
    if (containsAny(w, {u"kamut", u"khorasan"}))
        set.addCereal(5);
    // Malt without a named cereal is barley malt; lard ("Schmalz") is no malt.
    if (w.contains(u"malz") && !w.contains(u"schmalz") && !set.has(Allergen::Gluten))
        set.addCereal(2);

    if ((containsAny(w, {u"milch",   u"butter",     u"sahne",   u"rahm",       u"quark",   u"kaese",
                         u"joghurt", u"jogurt",     u"molke",   u"laktose",    u"lactose", u"kefir",
                         u"schmand", u"mascarpone", u"ricotta", u"mozzarella", u"topfen",  u"ghee",
                         u"kasein",  u"casein",     u"fraiche"}) ||
         w.endsWith(u"obers")) &&
        !startsWithAny(w, kPlantPrefixes))
        set.add(Allergen::Milk);

    const bool eggWord = equalsAny(w, {u"ei", u"eier", u"dotter"}) ||
                         startsWithAny(w, {u"eigelb", u"eiweiss", u"eiklar", u"eidotter", u"eipulver",
                                           u"eier", u"eischnee"}) ||
                         containsAny(w, {u"vollei", u"huehnerei", u"fluessigei", u"trockenei", u"gefrierei",
                                         u"wachtelei", u"mayonnaise", u"majonaese"}) ||
                         (endsWithAny(w, {u"eigelb", u"eiweiss", u"eiklar", u"eidotter", u"eischnee"}) &&
                          !startsWithAny(w, kProteinPrefixes));
    if (eggWord)
        set.add(Allergen::Eggs);

    // A squid is a mollusc, whatever its German name says.
    if (containsAny(w, {u"muschel", u"tintenfisch", u"kalmar", u"calamar", u"oktopus", u"krake", u"auster",
                        u"sepia", u"weinbergschnecke"}))
        set.add(Allergen::Molluscs);
    else if (containsAny(w, {u"fisch", u"sardelle", u"sardine", u"anchovi", u"anschovi", u"hering",
                             u"makrele", u"forelle", u"kabeljau", u"dorsch", u"zander", u"scholle"}) ||
             (w.contains(u"lachs") && !w.contains(u"lachsschinken")))
        set.add(Allergen::Fish);
    if (containsAny(
            w, {u"garnele", u"krabbe", u"shrimp", u"krebs", u"hummer", u"languste", u"scampi", u"krill"}))
        set.add(Allergen::Crustaceans);

    if (containsAny(w, {u"erdnuss", u"erdnuess"}))
        set.add(Allergen::Peanuts);
    if (w.contains(u"soja"))
        set.add(Allergen::Soy);

    // Tiger nuts ("Erdmandeln") are tubers.
    if ((w.contains(u"mandel") && !w.contains(u"erdmandel")) || w.contains(u"marzipan"))
        set.addNut(0);
    if (containsAny(w, {u"haselnuss", u"haselnuess", u"nougat", u"nugat", u"gianduja"}))
        set.addNut(1);
    if (containsAny(w, {u"walnuss", u"walnuess"}))
        set.addNut(2);
    if (w.contains(u"cashew"))
        set.addNut(3);
    if (containsAny(w, {u"pekan", u"pecan"}))
        set.addNut(4);
    if (containsAny(w, {u"paranuss", u"paranuess"}))
        set.addNut(5);
    if (w.contains(u"pistazie"))
        set.addNut(6);
    if (containsAny(w, {u"macadamia", u"makadamia"}))
        set.addNut(7);
    // Nuts of no named kind; nutmeg, coconut and peanut are none of them.
    if (startsWithAny(w, {u"nuss", u"nuesse"}))
        set.add(Allergen::Nuts);

    if (w.contains(u"sellerie"))
        set.add(Allergen::Celery);
    if (w.contains(u"senf"))
        set.add(Allergen::Mustard);
    if (containsAny(w, {u"sesam", u"tahin"}))
        set.add(Allergen::Sesame);
    if (containsAny(w, {u"sulfit", u"sulphit", u"schwefel", u"weinessig", u"balsamico"}) ||
        (w.endsWith(u"wein") && !w.endsWith(u"schwein")))
        set.add(Allergen::Sulphites);
    if (w.contains(u"lupine"))
        set.add(Allergen::Lupin);
    return set;
}

// Words that say how, not what: "Type", "gemahlen", "fein".
bool isNeutral(const QString& w) {
    return equalsAny(w, {u"type",     u"typ",        u"gemahlen",  u"fein",     u"grob",      u"gehackt",
                         u"gehobelt", u"gestiftelt", u"geroestet", u"gerieben", u"geschaelt", u"ganz",
                         u"frisch",   u"getrocknet", u"bio",       u"kg",       u"g",         u"statt",
                         u"und",      u"zum",        u"fuer",      u"mit",      u"extra",     u"hell",
                         u"dunkel",   u"weiss",      u"braun",     u"crushed"});
}

// A name that the rules know to hold none of the allergens.
bool isFree(const QString& w) {
    // Ice to cool the dough; ice cream ("Vanilleeis", "Speiseeis") is not known.
    if (equalsAny(w, {u"eis", u"scherbeneis", u"schuppeneis", u"flockeneis", u"crushedeis", u"eiswuerfel"}))
        return true;
    // Compounds are named by their last part: Puderzucker is sugar, Mohnfüllung is not known. Baking
    // powder in general may hold wheat starch; the one of cream of tartar does not.
    if (endsWithAny(w, {u"wasser",
                        u"salz",
                        u"zucker",
                        u"hefe",
                        u"staerke",
                        u"oel",
                        u"essig",
                        u"honig",
                        u"zimt",
                        u"vanille",
                        u"vanillin",
                        u"pfeffer",
                        u"mohn",
                        u"leinsaat",
                        u"leinsamen",
                        u"kuemmel",
                        u"koriander",
                        u"fenchel",
                        u"anis",
                        u"kardamom",
                        u"nelken",
                        u"ingwer",
                        u"rosinen",
                        u"sultaninen",
                        u"korinthen",
                        u"konfituere",
                        u"marmelade",
                        u"gelatine",
                        u"pektin",
                        u"natron",
                        u"natronlauge",
                        u"pottasche",
                        u"weinstein",
                        u"dextrose",
                        u"glukose",
                        u"glucose",
                        u"sirup",
                        u"kerne",
                        u"aepfel",
                        u"apfel",
                        u"zitronen",
                        u"orangen",
                        u"schale",
                        u"kakao",
                        u"kakaopulver",
                        u"reis",
                        u"mais",
                        u"schmalz",
                        u"weinsteinbackpulver"}))
        return true;
    // Flours, fats and milks of plants that hold none.
    for (const char16_t* plant : {u"buchweizen", u"reis", u"mais", u"kartoffel", u"hirse", u"quinoa",
                                  u"amaranth", u"kokos", u"kakao", u"muskat", u"tapioka", u"erdmandel"}) {
        if (!w.startsWith(QStringView(plant)))
            continue;
        const QString rest = w.mid(QStringView(plant).size());
        if (equalsAny(rest, {u"", u"n", u"mehl", u"griess", u"flocken", u"staerke", u"butter", u"milch",
                             u"raspeln", u"fett", u"sirup", u"pulver", u"nuss", u"nuesse", u"chips", u"oel"}))
            return true;
    }
    return false;
}

} // namespace

std::optional<Set> suggest(const QString& rawMaterial) {
    static const QRegularExpression kNotLetters(QStringLiteral("[^\\p{L}]+"));
    // Composed first, so that a letter and its separate accent stay one word.
    const QStringList words =
        rawMaterial.normalized(QString::NormalizationForm_C).toLower().split(kNotLetters, Qt::SkipEmptyParts);
    Set found;
    bool allKnown = !words.isEmpty();
    for (const QString& lower : words) {
        const QString word = folded(lower);
        const Set set = allergensOf(word);
        found |= set;
        if (set.isEmpty() && !isNeutral(word) && !isFree(word))
            allKnown = false;
    }
    if (!found.isEmpty())
        return found;
    if (allKnown)
        return Set();
    return std::nullopt;
}

} // namespace allergens
