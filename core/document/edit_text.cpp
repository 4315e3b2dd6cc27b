#include "core/document/edit_text.h"

#include "shared/utf8.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

std::u32string to_u32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) out.push_back(next_utf8(text, i));
    return out;
}

void append_utf8_char(std::string& out, char32_t c) {
    append_utf8(out, c);
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

std::string_view strip_line_break(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string line_text(const Rope& rope, LineIdx line) {
    std::string text = rope.line(line);
    text.resize(strip_line_break(text).size());
    return text;
}

std::shared_ptr<const std::string> shared_line_text(const Rope& rope, LineIdx line) {
    const std::size_t first = rope.line_to_byte(line).value;
    const std::size_t end =
        line.value + 1 < rope.len_lines() ? rope.line_to_byte(LineIdx(line.value + 1)).value : rope.len_bytes().value;
    if (end - first < kSharedLineBytes) return std::make_shared<const std::string>(line_text(rope, line));
    struct Kept {
        Rope::TreeToken tree;
        LineIdx line{0};
        std::shared_ptr<const std::string> text;
    };
    thread_local Kept kept;
    if (!kept.text || kept.line != line || !rope.has_tree(kept.tree)) {
        kept.text.reset();
        kept.text = std::make_shared<const std::string>(line_text(rope, line));
        kept.tree = rope.tree_token();
        kept.line = line;
    }
    return kept.text;
}

bool is_white_space_char(char32_t c) {
    return mdtext::is_white_space(c);
}

bool is_letter_or_digit_char(char32_t c) {
    return mdtext::is_letter_or_digit(c);
}

bool is_blank_text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!mdtext::is_white_space(mdtext::decode_utf8(text, i))) return false;
    }
    return true;
}

std::size_t chars_in_bytes(std::string_view text, std::size_t bytes) {
    return utf8_char_count(text.substr(0, std::min(bytes, text.size())));
}

}  // namespace tavrik
