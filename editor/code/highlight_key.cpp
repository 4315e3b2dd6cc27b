#include "editor/code/highlight_key.h"

namespace tavrik {

HighlightKeyHasher::HighlightKeyHasher(Language language) {
    hasher_.u64(static_cast<std::uint64_t>(language.tag));
    if (language.is_plugin()) hasher_.u32(language.plugin);
}

void HighlightKeyHasher::line(std::string_view text) {
    if (!first_) hasher_.u8('\n');
    first_ = false;
    hasher_.bytes(text);
}

std::uint64_t highlight_key(Language language, std::string_view text) {
    SipHasher13 hasher;
    hasher.u64(static_cast<std::uint64_t>(language.tag));
    if (language.is_plugin()) hasher.u32(language.plugin);
    hasher.bytes(text);
    return hasher.finish();
}

}  // namespace tavrik
