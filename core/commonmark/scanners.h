#pragma once
// Small scanners shared by the block and inline passes. Each takes a buffer and a position
// and answers with the end of what it recognised, or none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik::commonmark::detail {

// Work done by the scanning loops that can run more than once over the same bytes; tests
// check that it grows linearly with the input. Only builds with tests count it.
#ifdef TAVRIK_PARSER_WORK_COUNTER
inline thread_local std::uint64_t g_work = 0;
inline void count_work(std::size_t n) {
    g_work += n;
}
#else
inline void count_work(std::size_t) {}
#endif

inline bool is_space_or_tab(char c) {
    return c == ' ' || c == '\t';
}
inline bool is_ascii_alpha(char c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_ascii_alnum(char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}
bool is_ascii_punct(char c);
inline bool is_ws(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The code point starting at `pos` (U+FFFD for a malformed sequence) and its length.
char32_t decode_utf8(std::string_view s, std::size_t pos, std::size_t* len);
// The code point ending just before `pos`.
char32_t decode_utf8_before(std::string_view s, std::size_t pos);
bool is_unicode_whitespace(char32_t c);
bool is_unicode_punct(char32_t c);

// "&name;", "&#123;" or "&#x1F;" at pos. On success `end` is just past ";" and `out` gets
// the decoded text.
bool scan_entity(std::string_view s, std::size_t pos, std::size_t* end, std::string* out);

// Resolves backslash escapes and character references.
std::string unescape(std::string_view s);
bool needs_unescape(std::string_view s);

// A link label "[...]" at pos; returns the position after "]".
std::optional<std::size_t> scan_link_label(std::string_view s, std::size_t pos);

struct Destination {
    std::size_t end = 0;  // after the destination
    std::size_t content_start = 0;
    std::size_t content_end = 0;
    bool angle = false;
};
std::optional<Destination> scan_link_destination(std::string_view s, std::size_t pos);

struct Title {
    std::size_t end = 0;  // after the closing delimiter
    std::size_t content_start = 0;
    std::size_t content_end = 0;
};
std::optional<Title> scan_link_title(std::string_view s, std::size_t pos);

// Label matching: Unicode case fold, inner white space collapsed, trimmed.
std::string normalize_label(std::string_view label);

// HTML block start condition (1 to 7) for a line starting with "<" at pos, or 0. Type 7
// cannot interrupt a paragraph.
int html_block_start(std::string_view line, std::size_t pos, bool allow_type7);
// Whether the line ends an HTML block of the given type (1 to 5).
bool html_block_ends(int type, std::string_view line);

// Remembers where a terminator was last found, so that repeated searches from growing
// positions stay linear over the whole buffer.
struct FindMemo {
    std::size_t from = std::string_view::npos;
    std::size_t found = std::string_view::npos;
};
std::size_t find_memo(std::string_view s, std::size_t from, std::string_view needle,
                      FindMemo& memo);

struct HtmlMemo {
    FindMemo comment, instruction, declaration, cdata, single_quote, double_quote;
};
// Inline raw HTML at pos ("<"); returns the end.
std::optional<std::size_t> scan_inline_html(std::string_view s, std::size_t pos, HtmlMemo& memo);
// "<scheme:...>" or "<user@host>"; returns the end and whether it is an e-mail.
std::optional<std::size_t> scan_autolink(std::string_view s, std::size_t pos, bool* email);

}  // namespace tavrik::commonmark::detail
