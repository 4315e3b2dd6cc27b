#pragma once
// SipHash with a streaming writer. Text caches key their maps with SipHash-1-3 and zero keys
// over the fields of a request; board ids use it with a random key.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

std::uint64_t sip_hash(std::string_view message, std::uint64_t k0, std::uint64_t k1, int c_rounds, int d_rounds);

class SipHasher13 {
public:
    SipHasher13() = default;
    SipHasher13(std::uint64_t k0, std::uint64_t k1) : k0_(k0), k1_(k1) {}

    void bytes(std::string_view data) { buffer_.append(data); }
    void u8(std::uint8_t v) { buffer_.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    std::uint64_t finish() const { return sip_hash(buffer_, k0_, k1_, 1, 3); }

private:
    std::string buffer_;
    std::uint64_t k0_ = 0, k1_ = 0;
};

}  // namespace tavrik
