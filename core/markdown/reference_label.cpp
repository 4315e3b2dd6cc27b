#include "core/markdown/reference_label.h"

#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

std::string normalize_label(std::string_view text) {
    std::string joined;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        std::size_t end = i;
        bool white = false;
        while (end < text.size()) {
            std::size_t j = end;
            if (is_white_space(decode_utf8(text, j))) {
                white = true;
                break;
            }
            end = j;
        }
        if (end > start) {
            if (!joined.empty()) joined += ' ';
            joined.append(text.substr(start, end - start));
        }
        i = end;
        if (white) decode_utf8(text, i);
    }
    return lower_full(joined);
}

}  // namespace tavrik
