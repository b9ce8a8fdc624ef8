#pragma once
#include "allergens/Allergens.h"

#include <optional>

namespace allergens {

// What the built-in German name rules suggest for a raw material nobody has confirmed: the
// allergens its name gives away, an empty set for a name known to hold none (Zucker, Reismehl),
// and nothing for a name the rules do not know (Backmittel Spezial).
std::optional<Set> suggest(const QString& rawMaterial);

} // namespace allergens
