// The index's direct scan of a note's tags and links against the full pass on any text: when
// the scan reads the note itself, both give the same tags and links in the same order. The
// input also goes in after a generated note's opening, and spelled in pieces of the Markdown
// the scan reads (and some it leaves to the pass), which random bytes seldom are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/markdown/property_lines.h"
#include "core/markdown/tags_and_links.h"

namespace {

void check(std::string_view text) {
    const auto front = tavrik::front_matter_lines(text);
    const tavrik::TagsAndLinks parsed = tavrik::parsed_tags_and_links(text, front);
    if (const auto scanned = tavrik::scanned_tags_and_links(text, front)) {
        if (scanned->tags != parsed.tags || scanned->links != parsed.links) __builtin_trap();
    }
    if (tavrik::tags_and_links(text, front) != parsed) __builtin_trap();
}

// Each byte picks a piece.
std::string spelled(std::string_view bytes) {
    static constexpr std::string_view pieces[] = {
        "a", "b", " ", " ", "\n", "\n\n", "#", "#t", "[[", "]]", "|", "[", "]", "(", ")", "](", "!", "![[",
        "- ", "- [ ] ", "# ", "## ", "```", "```js", "%%", "://", "https", ":", "==", "1", "L2", "/", "-", "\xC3\xA9",
        "\xE6\x97\xA5", "\xC2\xA0", ".", "x.md", "%20", "---\n", "tags: [a]\n", "]:", ":::", "`", "*", "_", "$", "<",
        ">", "\\", "&", "\t", "\r", "~", "^", "\"", "'", "@", "\xFF",
    };
    std::string out;
    for (unsigned char b : bytes) out += pieces[b % std::size(pieces)];
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text);
    check("---\ntags: [a]\n---\n# Note #t [[x]]\n\n" + std::string(text));
    check(spelled(text));
    return 0;
}
