#include "crdt/content.h"

#include "crdt/json_syntax.h"
#include "shared/utf8.h"

namespace tavrik::crdt {
namespace {

// Nesting deeper than this in an `any` value is refused rather than walked.
constexpr int kMaxAnyDepth = 128;

bool skip_any(Lib0Reader& in, int depth) {
    if (depth > kMaxAnyDepth) return false;
    std::uint8_t tag = 0;
    if (!in.u8(tag)) return false;
    std::span<const std::uint8_t> skipped;
    std::string_view text;
    std::uint64_t n = 0;
    std::int64_t i = 0;
    switch (tag) {
    case 127: case 126: case 121: case 120: return true;  // undefined, null, false, true
    case 125: return in.var_int(i);
    case 124: return in.fixed(4, skipped);
    case 123: case 122: return in.fixed(8, skipped);
    case 119: return in.var_string(text);
    case 118:
        if (!in.var_uint(n)) return false;
        for (std::uint64_t k = 0; k < n; ++k) {
            if (!in.var_string(text) || !skip_any(in, depth + 1)) return false;
        }
        return true;
    case 117:
        if (!in.var_uint(n)) return false;
        for (std::uint64_t k = 0; k < n; ++k) {
            if (!skip_any(in, depth + 1)) return false;
        }
        return true;
    case 116: return in.var_bytes(skipped);
    default: return false;
    }
}

bool read_json_text(Lib0Reader& in) {
    std::string_view text;
    return in.var_string(text) && is_json_text(text);
}

std::vector<std::uint8_t> bytes_since(const Lib0Reader& in, std::size_t from) {
    const auto span = in.consumed_since(from);
    return {span.begin(), span.end()};
}

}  // namespace

std::uint64_t content_length(const Content& c) {
    switch (c.kind) {
    case ContentKind::String: return c.text.size();
    case ContentKind::Deleted: return c.deleted_length;
    case ContentKind::Json: case ContentKind::Any: return c.parts.size();
    default: return 1;
    }
}

bool content_mergeable(ContentKind kind) {
    return kind == ContentKind::String || kind == ContentKind::Deleted || kind == ContentKind::Json ||
           kind == ContentKind::Any;
}

Content split_content(Content& c, std::uint64_t offset) {
    Content right;
    right.kind = c.kind;
    switch (c.kind) {
    case ContentKind::String:
        right.text = c.text.substr(offset);
        c.text.resize(offset);
        if (offset > 0 && is_high_surrogate(c.text.back())) {
            c.text.back() = u'\uFFFD';
            right.text.front() = u'\uFFFD';
        }
        break;
    case ContentKind::Deleted:
        right.deleted_length = c.deleted_length - offset;
        c.deleted_length = offset;
        break;
    case ContentKind::Json: case ContentKind::Any:
        right.parts.assign(std::make_move_iterator(c.parts.begin() + static_cast<std::ptrdiff_t>(offset)),
                           std::make_move_iterator(c.parts.end()));
        c.parts.resize(offset);
        break;
    default: break;  // single-unit kinds are never split
    }
    return right;
}

void merge_content(Content& left, Content&& right) {
    switch (left.kind) {
    case ContentKind::String: left.text += right.text; break;
    case ContentKind::Deleted: left.deleted_length += right.deleted_length; break;
    default:
        left.parts.insert(left.parts.end(), std::make_move_iterator(right.parts.begin()),
                          std::make_move_iterator(right.parts.end()));
        break;
    }
}

bool read_content(Lib0Reader& in, ContentKind kind, Content& out) {
    out.kind = kind;
    const std::size_t start = in.pos();
    std::uint64_t n = 0;
    std::string_view text;
    std::span<const std::uint8_t> bytes;
    switch (kind) {
    case ContentKind::Deleted:
        return in.var_uint(n) && n > 0 && (out.deleted_length = n, true);
    case ContentKind::String:
        if (!in.var_string(text) || text.empty()) return false;
        out.text = utf16_of(text);
        return true;
    case ContentKind::Json: case ContentKind::Any:
        if (!in.var_uint(n) || n == 0) return false;
        for (std::uint64_t k = 0; k < n; ++k) {
            const std::size_t at = in.pos();
            if (kind == ContentKind::Json) {
                const std::size_t before = in.pos();
                if (!in.var_string(text)) return false;
                if (text != "undefined") {
                    Lib0Reader again(in.consumed_since(before));
                    if (!read_json_text(again)) return false;
                }
            } else if (!skip_any(in, 0)) {
                return false;
            }
            out.parts.push_back(bytes_since(in, at));
        }
        return true;
    case ContentKind::Binary:
        if (!in.var_bytes(bytes)) return false;
        break;
    case ContentKind::Embed:
        if (!read_json_text(in)) return false;
        break;
    case ContentKind::Format:
        if (!in.var_string(text) || !read_json_text(in)) return false;
        break;
    case ContentKind::Type:
        // Array, map, text, XML element (with its name), fragment, hook (with its name), XML text.
        if (!in.var_uint(n) || n > 6) return false;
        if ((n == 3 || n == 5) && !in.var_string(text)) return false;
        break;
    case ContentKind::Doc:
        if (!in.var_string(text) || !skip_any(in, 0)) return false;
        break;
    }
    out.body = bytes_since(in, start);
    return true;
}

void write_content(Lib0Writer& out, const Content& c, std::uint64_t offset) {
    switch (c.kind) {
    case ContentKind::Deleted: out.var_uint(c.deleted_length - offset); break;
    case ContentKind::String: out.var_string(utf8_of(std::u16string_view(c.text).substr(offset))); break;
    case ContentKind::Json: case ContentKind::Any:
        out.var_uint(c.parts.size() - offset);
        for (std::size_t k = offset; k < c.parts.size(); ++k) out.raw(c.parts[k]);
        break;
    default: out.raw(c.body); break;
    }
}

std::u16string utf16_of(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) append_utf16(out, next_utf8(utf8, i));
    return out;
}

void append_utf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

std::string utf8_of(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (is_high_surrogate(utf16[i]) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacementCharacter;
        }
        append_utf8(out, c);
    }
    return out;
}

}  // namespace tavrik::crdt
