#pragma once
// BLAKE3, portable and incremental: the content hash of remote vaults and of update files.
// Feed bytes in any pieces; the digest is the same as for the whole at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrik {

inline constexpr std::size_t kBlake3Bytes = 32;
using Blake3Digest = std::array<std::uint8_t, kBlake3Bytes>;

class Blake3 {
public:
    Blake3();
    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes);
    Blake3Digest digest() const;
    // Any length of output; its first 32 bytes are the digest.
    void extended(std::span<std::uint8_t> out) const;

    struct Output;

private:
    struct Chunk {
        std::array<std::uint32_t, 8> cv;
        std::uint64_t counter = 0;
        std::array<std::uint8_t, 64> block{};
        std::uint8_t block_len = 0;
        std::uint8_t blocks_done = 0;
    };
    static std::uint32_t start_flag(const Chunk& c);
    static Output chunk_output(const Chunk& c);

    Chunk chunk_;
    std::array<std::array<std::uint32_t, 8>, 54> stack_{};
    std::size_t stack_len_ = 0;
};

Blake3Digest blake3(std::string_view bytes);
// The digest as 64 lower-case hex digits.
std::string blake3_hex(std::string_view bytes);
std::string blake3_hex(const Blake3Digest& digest);

}  // namespace tavrik
