// parse_markdown on any UTF-8 text: one record per line, well-formed runs, and a partial
// re-parse that, when it accepts an edit, equals a full parse of the edited text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/rope.h"
#include "core/markdown/lines.h"
#include "core/markdown/parse.h"
#include "core/markdown/partial.h"
#include "core/markdown/unicode_text.h"

namespace {

void check_runs(std::string_view text, const std::vector<tavrik::ParsedLine>& parsed) {
    const auto lines = tavrik::markdown::split_lines(text);
    if (parsed.size() != lines.size()) __builtin_trap();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& runs = parsed[i].runs;
        const std::size_t len = lines[i].end - lines[i].start;
        std::size_t at = 0;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            if (runs[k].start != at || runs[k].end <= runs[k].start) __builtin_trap();
            if (k && runs[k].mask == runs[k - 1].mask) __builtin_trap();
            at = runs[k].end;
        }
        if (at != len) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose an edit: its position and the character typed.
    const std::uint8_t where = data[0], what = data[1];
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (!tavrik::is_utf8(text)) return 0;
    const auto& options = tavrik::default_parse_options();
    auto parsed = tavrik::parse_markdown(text, options);
    check_runs(text, parsed);

    std::string edited(text);
    std::size_t at = text.empty() ? 0 : (where * text.size()) / 255;
    while (at < edited.size() && (static_cast<unsigned char>(edited[at]) & 0xC0) == 0x80) ++at;
    static constexpr char typed[] = "a #*-=|`>[]:<$\n 1.\r";
    if (what & 0x80) {
        if (at < edited.size()) edited.erase(at, tavrik::mdtext::utf8_length(static_cast<unsigned char>(edited[at])));
    } else {
        edited.insert(at, 1, typed[what % (sizeof typed - 1)]);
    }
    if (!tavrik::is_utf8(edited)) return 0;
    if (tavrik::can_reparse_partially(text) &&
        tavrik::reparse_changed_lines(tavrik::Rope(text), parsed, tavrik::Rope(edited), options)) {
        if (parsed != tavrik::parse_markdown(edited, options)) __builtin_trap();
    }
    return 0;
}
