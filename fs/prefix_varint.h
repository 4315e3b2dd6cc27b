#pragma once
// The integer encoding of every state container: the leading 1-bits of the first byte give
// the number of bytes that follow (0 to 8); then the low bytes, least significant first.
// Texts and byte strings are a varint byte count and the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// A decoded value and the position just after it.
struct PrefixVarint {
    std::uint64_t value = 0;
    std::size_t end = 0;
};

// Appends the shortest encoding of value.
void encode_varint(std::string& buffer, std::uint64_t value);

// None when pos is at or past the end, or the announced bytes run past it. Longer than
// needed encodings are accepted.
std::optional<PrefixVarint> decode_varint(std::string_view bytes, std::size_t pos);

void encode_prefixed(std::string& buffer, std::string_view bytes);

struct Prefixed {
    std::string_view bytes;  // a view into the input
    std::size_t end = 0;
};

// A varint count and that many bytes; none when either runs past the end.
std::optional<Prefixed> decode_prefixed(std::string_view bytes, std::size_t pos);

// FNV-1a 64-bit with the published offset basis and prime.
std::uint64_t fnv1a64(std::string_view bytes);

}  // namespace tavrik
