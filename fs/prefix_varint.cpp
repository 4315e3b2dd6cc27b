#include "fs/prefix_varint.h"

#include <bit>

namespace tavrik {

void encode_varint(std::string& buffer, std::uint64_t value) {
    unsigned n = 0;
    while (n < 8 && value > (std::uint64_t{1} << (7 + 7 * n)) - 1) ++n;
    if (n == 8) {
        buffer.reserve(buffer.size() + 9);
        buffer.push_back(static_cast<char>(0xFF));
        for (int i = 0; i < 8; ++i) buffer.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return;
    }
    buffer.reserve(buffer.size() + 1 + n);
    std::uint64_t first = ((0xFF00u >> n) & 0xFF) | (value >> (8 * n));
    buffer.push_back(static_cast<char>(first & 0xFF));
    for (unsigned i = 0; i < n; ++i) buffer.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::optional<PrefixVarint> decode_varint(std::string_view bytes, std::size_t pos) {
    if (pos >= bytes.size()) return std::nullopt;
    auto b = static_cast<std::uint8_t>(bytes[pos]);
    unsigned n = static_cast<unsigned>(std::countl_one(b));
    if (bytes.size() - pos - 1 < n) return std::nullopt;
    std::uint64_t low = 0;
    for (unsigned i = 0; i < n; ++i)
        low |= std::uint64_t{static_cast<std::uint8_t>(bytes[pos + 1 + i])} << (8 * i);
    std::uint64_t value = low;
    if (n < 8) value |= std::uint64_t{b & (0x7Fu >> n)} << (8 * n);
    return PrefixVarint{value, pos + 1 + n};
}

void encode_prefixed(std::string& buffer, std::string_view bytes) {
    encode_varint(buffer, bytes.size());
    buffer.append(bytes);
}

std::optional<Prefixed> decode_prefixed(std::string_view bytes, std::size_t pos) {
    auto len = decode_varint(bytes, pos);
    if (!len || len->value > bytes.size() - len->end) return std::nullopt;
    return Prefixed{bytes.substr(len->end, len->value), len->end + static_cast<std::size_t>(len->value)};
}

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace tavrik
