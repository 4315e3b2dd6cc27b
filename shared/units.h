#pragma once
// Distinct position types, so a byte offset can never be passed where a character index is
// expected. CharIdx indexes Unicode scalar values in a note's rope; ByteIdx is a UTF-8 byte
// offset (into the rope, or into one line where the Markdown engine hands it over); LineIdx
// is a zero-based line number.

#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>

namespace tavrik {

template <typename Tag>
struct Index {
    std::size_t value = 0;

    constexpr Index() = default;
    constexpr explicit Index(std::size_t v) : value(v) {}

    friend constexpr auto operator<=>(Index, Index) = default;
    friend constexpr bool operator==(Index, Index) = default;

    constexpr Index& operator+=(std::size_t n) { value += n; return *this; }
    constexpr Index& operator-=(std::size_t n) { value -= n; return *this; }
    constexpr Index& operator++() { ++value; return *this; }
    constexpr Index& operator--() { --value; return *this; }
    friend constexpr Index operator+(Index a, std::size_t n) { return Index(a.value + n); }
    friend constexpr Index operator-(Index a, std::size_t n) { return Index(a.value - n); }
    // The distance between two positions of one kind is a plain count.
    friend constexpr std::size_t operator-(Index a, Index b) { return a.value - b.value; }

    friend std::ostream& operator<<(std::ostream& os, Index i) { return os << i.value; }
};

struct CharTag {};
struct ByteTag {};
struct LineTag {};

using CharIdx = Index<CharTag>;
using ByteIdx = Index<ByteTag>;
using LineIdx = Index<LineTag>;

}  // namespace tavrik

template <typename Tag>
struct std::hash<tavrik::Index<Tag>> {
    std::size_t operator()(tavrik::Index<Tag> i) const noexcept { return std::hash<std::size_t>{}(i.value); }
};
