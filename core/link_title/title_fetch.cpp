#include "core/link_title/title_fetch.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cctype>

#include "core/markdown/unicode_text.h"
#include "core/vault/note_path.h"

namespace tavrik {

namespace {

// The value after "charset=" in the text, quotes removed.
std::string charset_in(std::string_view lower) {
    const std::size_t at = lower.find("charset=");
    if (at == std::string_view::npos) return {};
    std::size_t i = at + 8;
    while (i < lower.size() && (lower[i] == '"' || lower[i] == '\'' || lower[i] == ' ')) ++i;
    const std::size_t start = i;
    while (i < lower.size() &&
           (std::isalnum(static_cast<unsigned char>(lower[i])) || lower[i] == '-' ||
            lower[i] == '_' || lower[i] == ':' || lower[i] == '.')) {
        ++i;
    }
    return std::string(lower.substr(start, i - start));
}

}  // namespace

std::string decode_page_body(std::string_view body, std::string_view content_type) {
    std::string charset = charset_in(mdtext::lower_ascii(content_type));
    if (charset.empty()) {
        const std::string head = mdtext::lower_ascii(body.substr(0, 4096));
        for (std::size_t meta = head.find("<meta"); meta != std::string::npos;
             meta = head.find("<meta", meta + 5)) {
            const std::size_t end = head.find('>', meta);
            charset = charset_in(std::string_view(head).substr(
                meta, end == std::string::npos ? std::string::npos : end - meta));
            if (!charset.empty()) break;
        }
    }
    if (charset.empty() || charset == "utf-8" || charset == "utf8") return vault::lossy_utf8(body);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset.c_str(), &status);
    if (U_FAILURE(status) || !converter) return vault::lossy_utf8(body);
    ucnv_close(converter);
    const icu::UnicodeString text(body.data(), static_cast<int32_t>(body.size()), charset.c_str());
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace tavrik
