#pragma once
// Content keys of code texts: SipHash-1-3 with zero keys over the language tag (8 bytes, little
// endian), the plugin index for plugin languages (4 bytes), then the text. Feeding a block's
// lines one by one gives the key of the lines joined with line feeds.

#include <cstdint>
#include <string_view>

#include "editor/code/language.h"
#include "shared/sip_hash.h"

namespace tavrik {

class HighlightKeyHasher {
public:
    explicit HighlightKeyHasher(Language language);
    // Each line without its break; a line feed goes before every line but the first.
    void line(std::string_view text);
    std::uint64_t finish() const { return hasher_.finish(); }

private:
    SipHasher13 hasher_;
    bool first_ = true;
};

std::uint64_t highlight_key(Language language, std::string_view text);

}  // namespace tavrik
