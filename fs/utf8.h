#pragma once
// UTF-8 decoding and validity, as vault paths, the state containers and the vault body
// check their texts.

#include <cstddef>
#include <string_view>

namespace tavrik {

// Decodes the scalar at bytes[pos] into out; its length in bytes, or 0 when the sequence
// there is not valid UTF-8 (overlong forms and surrogates included).
std::size_t decode_utf8(std::string_view bytes, std::size_t pos, char32_t& out);

bool is_utf8(std::string_view bytes);

}  // namespace tavrik
