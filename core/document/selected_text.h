#pragma once
// One selected range's text with the colour tags its ends cut through written back.

#include <string>

#include "shared/units.h"

namespace tavrik {

class Document;

std::string piece_with_span_tags(const Document& doc, CharIdx from, CharIdx to);

}  // namespace tavrik
