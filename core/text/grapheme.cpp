#include "core/text/grapheme.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace tavrik {

icu::BreakIterator* grapheme_iterator() {
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> bi(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(bi) : nullptr;
    }();
    return it.get();
}

std::vector<bool> grapheme_starts(std::u32string_view chars) {
    const std::size_t n = chars.size();
    std::vector<bool> starts(n + 1, false);
    starts[0] = true;
    starts[n] = true;
    icu::BreakIterator* bi = grapheme_iterator();
    icu::UnicodeString text;
    // char_at[u] is the character that begins at UTF-16 offset u.
    std::vector<std::size_t> char_at;
    char_at.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        char_at.push_back(i);
        text.append(static_cast<UChar32>(chars[i]));
        if (text.length() > static_cast<int32_t>(char_at.size())) char_at.push_back(i);
    }
    char_at.push_back(n);
    if (!bi) {
        std::fill(starts.begin(), starts.end(), true);
        return starts;
    }
    bi->setText(text);
    for (int32_t b = bi->first(); b != icu::BreakIterator::DONE; b = bi->next())
        starts[char_at[static_cast<std::size_t>(b)]] = true;
    bi->setText(icu::UnicodeString());
    return starts;
}

}  // namespace tavrik
