#include "crdt/lib0_codec.h"

#include "shared/utf8.h"

namespace tavrik::crdt {

void Lib0Writer::var_uint(std::uint64_t n) {
    while (n > 0x7F) {
        out_.push_back(static_cast<std::uint8_t>(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(n));
}

void Lib0Writer::var_int(std::int64_t n) {
    const bool negative = n < 0;
    std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(n + 1)) + 1 : static_cast<std::uint64_t>(n);
    out_.push_back(static_cast<std::uint8_t>((magnitude > 0x3F ? 0x80 : 0) | (negative ? 0x40 : 0) |
                                             (magnitude & 0x3F)));
    magnitude >>= 6;
    while (magnitude > 0) {
        out_.push_back(static_cast<std::uint8_t>((magnitude > 0x7F ? 0x80 : 0) | (magnitude & 0x7F)));
        magnitude >>= 7;
    }
}

void Lib0Writer::var_bytes(std::span<const std::uint8_t> bytes) {
    var_uint(bytes.size());
    raw(bytes);
}

void Lib0Writer::var_string(std::string_view utf8) {
    var_uint(utf8.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    out_.insert(out_.end(), p, p + utf8.size());
}

bool Lib0Reader::u8(std::uint8_t& out) {
    if (pos_ >= bytes_.size()) return false;
    out = bytes_[pos_++];
    return true;
}

bool Lib0Reader::var_uint(std::uint64_t& out) {
    std::uint64_t n = 0;
    for (int shift = 0; shift < 56; shift += 7) {
        if (pos_ >= bytes_.size()) return false;
        const std::uint8_t b = bytes_[pos_++];
        n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (n > kMaxSafeInteger) return false;
        if (b < 0x80) {
            out = n;
            return true;
        }
    }
    return false;
}

bool Lib0Reader::var_int(std::int64_t& out) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    std::uint64_t n = b & 0x3F;
    const bool negative = (b & 0x40) != 0;
    int shift = 6;
    while (b & 0x80) {
        if (shift > 53 || !u8(b)) return false;
        n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (n > kMaxSafeInteger) return false;
        shift += 7;
    }
    out = negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
    return true;
}

bool Lib0Reader::fixed(std::size_t n, std::span<const std::uint8_t>& out) {
    if (n > remaining()) return false;
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
}

bool Lib0Reader::var_bytes(std::span<const std::uint8_t>& out) {
    std::uint64_t n = 0;
    return var_uint(n) && n <= remaining() && fixed(static_cast<std::size_t>(n), out);
}

bool Lib0Reader::var_string(std::string_view& out) {
    std::span<const std::uint8_t> raw;
    if (!var_bytes(raw)) return false;
    out = std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size());
    return is_utf8(out);
}

}  // namespace tavrik::crdt
