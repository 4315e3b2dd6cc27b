#include "ui/kit/text_pieces/typed_text.h"

#include <cmath>

#include "shared/utf8.h"

namespace tavrik {

std::string_view typed_prefix(std::string_view text, double now, double start,
                              double seconds_per_character) {
    if (!(seconds_per_character > 0.0)) return text;
    const double typed = std::floor((now - start) / seconds_per_character);
    if (!(typed > 0.0)) return {};
    const std::size_t count = utf8_char_count(text);
    if (typed >= static_cast<double>(count)) return text;
    return text.substr(0, utf8_byte_of_char(text, static_cast<std::size_t>(typed)));
}

}  // namespace tavrik
