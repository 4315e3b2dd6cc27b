#include "ui/kit/widgets/code_spans.h"

#include <algorithm>

#include <fmt/format.h>

namespace tavrik {

namespace {

bool on_char_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) return at == text.size();
    return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::vector<CodePiece> code_line_pieces(std::string_view line, const std::vector<CodeSpan>* spans) {
    std::vector<CodePiece> pieces;
    auto add = [&](std::size_t a, std::size_t b, std::optional<SyntaxKind> kind) {
        if (b > a) pieces.push_back({a, b, kind});
    };
    std::size_t at = 0;
    if (spans) {
        for (const auto& span : *spans) {
            const std::size_t s = span.start, e = span.end;
            if (e < s || e > line.size() || s < at || !on_char_boundary(line, s) ||
                !on_char_boundary(line, e))
                break;
            add(at, s, std::nullopt);
            const auto kind = static_cast<std::uint8_t>(span.kind) > 7 ? SyntaxKind::Punctuation
                                                                        : span.kind;
            add(s, e, kind);
            at = e;
        }
    }
    add(at, line.size(), std::nullopt);
    return pieces;
}

std::vector<std::string> gutter_numbers(std::size_t first, std::size_t last, std::size_t width) {
    std::vector<std::string> out;
    for (std::size_t n = first; n <= last && n != 0; ++n) out.push_back(fmt::format("{:>{}}", n, width));
    return out;
}

std::string line_numbers_text(std::string_view code) {
    const std::size_t lines = static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n')) + 1;
    std::string out;
    for (const std::string& number : gutter_numbers(1, lines, std::to_string(lines).size())) {
        if (!out.empty()) out += '\n';
        out += number;
    }
    return out;
}

}  // namespace tavrik
