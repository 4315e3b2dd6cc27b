#pragma once
// The typesetter's fonts (`typeset_font_slot`): the note text's faces and the code face, shared
// process-wide behind a lock, with a change counter that the typeset-block renderer compares
// with one atomic load to see that its pictures were set with older fonts. A record replaced
// stays alive while a compilation that took it still holds it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/fonts/font_bytes.h"

namespace tavrik {

struct TypesetFonts {
    std::vector<FontBytes> text;
    std::optional<FontBytes> code;
    // Family names of the first text face and of the code face, when the files read as fonts.
    std::optional<std::string> text_family;
    std::optional<std::string> mono_family;
};

// Replaces the fonts and counts one change.
void set_typeset_fonts(TypesetFonts fonts);
// The fonts in use; null until some are installed.
std::shared_ptr<const TypesetFonts> typeset_fonts();
// The fonts in use, made with `make` under the lock when none are installed yet; a first
// record counts no change.
std::shared_ptr<const TypesetFonts> typeset_fonts_or(const std::function<TypesetFonts()>& make);
std::uint64_t typeset_fonts_generation();

}  // namespace tavrik
