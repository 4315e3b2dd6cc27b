#pragma once
// Number lists of SVG attributes (an animation's "values", "keyTimes", "keySplines").

#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

// The text split at `separator`, each piece trimmed of white space and read as a number (an
// optional sign, digits with an optional fraction, an optional exponent). The first piece that
// is not one fails the whole list; an empty piece is not a number.
Result<std::vector<double>> number_list(std::string_view text, char separator);

}  // namespace tavrik
