// The index's direct scan of a note's tags and links against the full pass on any text: when
// the scan reads the note itself, both give the same tags and links in the same order. The
// input also goes in after a generated note's opening, which keeps the scan reading past it.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text);
    check("---\ntags: [a]\n---\n# Note #t [[x]]\n\n" + std::string(text));
    return 0;
}
