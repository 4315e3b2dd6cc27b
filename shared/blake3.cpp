#include "shared/blake3.h"

#include <algorithm>
#include <cstring>

#include "shared/hex.h"

namespace tavrik {
namespace {

using Words8 = std::array<std::uint32_t, 8>;
using Words16 = std::array<std::uint32_t, 16>;

constexpr Words8 kIv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                        0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
constexpr std::size_t kPermutation[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
constexpr std::size_t kChunkLen = 1024;
constexpr std::uint32_t kChunkStart = 1, kChunkEnd = 2, kParent = 4, kRoot = 8;

constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void mix(Words16& s, std::size_t a, std::size_t b, std::size_t c, std::size_t d, std::uint32_t x,
         std::uint32_t y) {
    s[a] = s[a] + s[b] + x;
    s[d] = rotr(s[d] ^ s[a], 16);
    s[c] = s[c] + s[d];
    s[b] = rotr(s[b] ^ s[c], 12);
    s[a] = s[a] + s[b] + y;
    s[d] = rotr(s[d] ^ s[a], 8);
    s[c] = s[c] + s[d];
    s[b] = rotr(s[b] ^ s[c], 7);
}

Words16 compress(const Words8& cv, const Words16& block, std::uint64_t counter,
                 std::uint32_t block_len, std::uint32_t flags) {
    Words16 s = {cv[0], cv[1], cv[2], cv[3], cv[4], cv[5], cv[6], cv[7],
                 kIv[0], kIv[1], kIv[2], kIv[3],
                 static_cast<std::uint32_t>(counter), static_cast<std::uint32_t>(counter >> 32),
                 block_len, flags};
    Words16 m = block;
    for (int round = 0; round < 7; ++round) {
        mix(s, 0, 4, 8, 12, m[0], m[1]);
        mix(s, 1, 5, 9, 13, m[2], m[3]);
        mix(s, 2, 6, 10, 14, m[4], m[5]);
        mix(s, 3, 7, 11, 15, m[6], m[7]);
        mix(s, 0, 5, 10, 15, m[8], m[9]);
        mix(s, 1, 6, 11, 12, m[10], m[11]);
        mix(s, 2, 7, 8, 13, m[12], m[13]);
        mix(s, 3, 4, 9, 14, m[14], m[15]);
        Words16 p;
        for (std::size_t i = 0; i < 16; ++i) p[i] = m[kPermutation[i]];
        m = p;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        s[i] ^= s[i + 8];
        s[i + 8] ^= cv[i];
    }
    return s;
}

Words16 block_words(const std::uint8_t* bytes) {
    Words16 w;
    for (std::size_t i = 0; i < 16; ++i)
        w[i] = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
               std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;
    return w;
}

Words8 first_eight(const Words16& w) {
    Words8 out;
    std::copy_n(w.begin(), 8, out.begin());
    return out;
}

}  // namespace

// A node of the tree not yet compressed: the root's is compressed again for each output block.
struct Blake3::Output {
    Words8 cv;
    Words16 block;
    std::uint64_t counter;
    std::uint32_t block_len;
    std::uint32_t flags;

    Words8 chaining_value() const { return first_eight(compress(cv, block, counter, block_len, flags)); }
};

namespace {

Blake3::Output parent_output(const Words8& left, const Words8& right) {
    Words16 block;
    std::copy(left.begin(), left.end(), block.begin());
    std::copy(right.begin(), right.end(), block.begin() + 8);
    return Blake3::Output{kIv, block, 0, 64, kParent};
}

}  // namespace

std::uint32_t Blake3::start_flag(const Chunk& c) { return c.blocks_done == 0 ? kChunkStart : 0; }

Blake3::Output Blake3::chunk_output(const Chunk& c) {
    Words16 w = block_words(c.block.data());
    return Output{c.cv, w, c.counter, c.block_len, start_flag(c) | kChunkEnd};
}

Blake3::Blake3() { chunk_.cv = kIv; }

void Blake3::update(std::string_view bytes) {
    update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void Blake3::update(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // A full chunk is finished only when more input follows: the last one may be the root.
        if (std::size_t(chunk_.blocks_done) * 64 + chunk_.block_len == kChunkLen) {
            const std::uint64_t next = chunk_.counter + 1;
            Words8 cv = chunk_output(chunk_).chaining_value();
            for (std::uint64_t total = next; (total & 1) == 0; total >>= 1)
                cv = parent_output(stack_[--stack_len_], cv).chaining_value();
            stack_[stack_len_++] = cv;
            chunk_ = Chunk{.cv = kIv, .counter = next};
        }
        if (chunk_.block_len == 64) {
            chunk_.cv = first_eight(compress(chunk_.cv, block_words(chunk_.block.data()),
                                             chunk_.counter, 64, start_flag(chunk_)));
            ++chunk_.blocks_done;
            chunk_.block.fill(0);
            chunk_.block_len = 0;
        }
        const std::size_t take = std::min<std::size_t>(64 - chunk_.block_len, bytes.size());
        std::memcpy(chunk_.block.data() + chunk_.block_len, bytes.data(), take);
        chunk_.block_len = static_cast<std::uint8_t>(chunk_.block_len + take);
        bytes = bytes.subspan(take);
    }
}

void Blake3::extended(std::span<std::uint8_t> out) const {
    Output node = chunk_output(chunk_);
    for (std::size_t i = stack_len_; i > 0; --i)
        node = parent_output(stack_[i - 1], node.chaining_value());
    std::uint64_t block_counter = 0;
    while (!out.empty()) {
        const Words16 w = compress(node.cv, node.block, block_counter++, node.block_len,
                                   node.flags | kRoot);
        const std::size_t take = std::min<std::size_t>(64, out.size());
        for (std::size_t i = 0; i < take; ++i)
            out[i] = static_cast<std::uint8_t>(w[i / 4] >> (8 * (i % 4)));
        out = out.subspan(take);
    }
}

Blake3Digest Blake3::digest() const {
    Blake3Digest d;
    extended(d);
    return d;
}

Blake3Digest blake3(std::string_view bytes) {
    Blake3 h;
    h.update(bytes);
    return h.digest();
}

std::string blake3_hex(const Blake3Digest& digest) { return hex_encode(digest); }

std::string blake3_hex(std::string_view bytes) { return blake3_hex(blake3(bytes)); }

}  // namespace tavrik
