#pragma once
// What an item holds. Strings are kept as UTF-16, since clocks count UTF-16 units; the other
// kinds are kept as the bytes they were read from and written back unchanged, split per
// element where an item holds several (JSON, any).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "crdt/lib0_codec.h"

namespace tavrik::crdt {

struct TypeNode;

// The numbers are the kinds' tags in the update encoding.
enum class ContentKind : std::uint8_t {
    Deleted = 1, Json = 2, Binary = 3, String = 4, Embed = 5, Format = 6, Type = 7, Any = 8, Doc = 9,
};

struct Content {
    ContentKind kind = ContentKind::Deleted;
    std::u16string text;                          // String
    std::uint64_t deleted_length = 0;             // Deleted
    std::vector<std::vector<std::uint8_t>> parts; // Json, Any: one encoded element each
    std::vector<std::uint8_t> body;               // Binary, Embed, Format, Type, Doc: encoded as read
    TypeNode* type = nullptr;                     // Type: its children, once integrated
};

std::uint64_t content_length(const Content& c);
bool content_mergeable(ContentKind kind);
// Splits c at offset; c keeps the head, the tail is returned. A cut inside a surrogate pair
// turns both halves into U+FFFD, as yjs does.
Content split_content(Content& c, std::uint64_t offset);
// Appends right to left; both of one mergeable kind.
void merge_content(Content& left, Content&& right);

// Reads the body of a content of the given kind; false when malformed.
bool read_content(Lib0Reader& in, ContentKind kind, Content& out);
void write_content(Lib0Writer& out, const Content& c, std::uint64_t offset);

inline bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 and UTF-8 conversions; a lone surrogate is written as U+FFFD, as a TextEncoder does.
std::u16string utf16_of(std::string_view utf8);
void append_utf16(std::u16string& out, char32_t c);
std::string utf8_of(std::u16string_view utf16);

}  // namespace tavrik::crdt
