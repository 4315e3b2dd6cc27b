#pragma once
// lib0's binary encoding, as yjs writes it: unsigned and signed variable-length integers,
// length-prefixed byte strings and UTF-8 strings. The reader is bounded: it refuses integers
// above 2^53, lengths past the end of its buffer and strings that are not UTF-8, and it
// allocates nothing from a declared count.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::crdt {

// The largest integer a JavaScript number holds exactly; lib0 refuses bigger varints.
inline constexpr std::uint64_t kMaxSafeInteger = (std::uint64_t{1} << 53) - 1;

class Lib0Writer {
public:
    void u8(std::uint8_t b) { out_.push_back(b); }
    void var_uint(std::uint64_t n);
    // Signed: the first byte carries a sign bit and six bits, the rest seven each.
    void var_int(std::int64_t n);
    void var_bytes(std::span<const std::uint8_t> bytes);
    void var_string(std::string_view utf8);
    void raw(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

    const std::vector<std::uint8_t>& bytes() const { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

// Every read returns false when the bytes are malformed; the reader's position is then
// unspecified and it should be dropped.
class Lib0Reader {
public:
    explicit Lib0Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool u8(std::uint8_t& out);
    bool var_uint(std::uint64_t& out);
    bool var_int(std::int64_t& out);
    // A view into the reader's buffer.
    bool var_bytes(std::span<const std::uint8_t>& out);
    bool var_string(std::string_view& out);
    bool fixed(std::size_t n, std::span<const std::uint8_t>& out);

    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool at_end() const { return pos_ == bytes_.size(); }
    std::span<const std::uint8_t> consumed_since(std::size_t from) const {
        return bytes_.subspan(from, pos_ - from);
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace tavrik::crdt
