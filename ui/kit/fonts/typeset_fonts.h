#pragma once
// The typesetter's fonts (`typeset_font_slot`): the note text's faces and the code face, shared
// process-wide behind a lock, with a change counter that the typeset-block renderer compares
// with one atomic load to see that its pictures were set with older fonts.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/kit/fonts/font_bytes.h"

namespace tavrik {

struct TypesetFonts {
    std::vector<FontBytes> text;
    std::optional<FontBytes> code;
};

// Replaces the fonts and counts one change.
void set_typeset_fonts(TypesetFonts fonts);
std::shared_ptr<const TypesetFonts> typeset_fonts();
std::uint64_t typeset_font_generation();

}  // namespace tavrik
