#pragma once
// A map from one line's columns to another's (source to shown, shown to source), read like a
// vector. Entries are exact values or runs of one value: a long line whose hidden ends each
// map to one shown character keeps those ends as a run apiece, not an entry per character.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <vector>

namespace tavrik {

class ColumnMap {
public:
    using value_type = std::uint32_t;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::uint32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::uint32_t;

        const_iterator() = default;
        const_iterator(const ColumnMap* map, std::size_t at) : map_(map), at_(at) {}
        std::uint32_t operator*() const { return (*map_)[at_]; }
        std::uint32_t operator[](difference_type n) const { return (*map_)[at_ + n]; }
        const_iterator& operator++() { ++at_; return *this; }
        const_iterator operator++(int) { auto was = *this; ++at_; return was; }
        const_iterator& operator--() { --at_; return *this; }
        const_iterator operator--(int) { auto was = *this; --at_; return was; }
        const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

    private:
        const ColumnMap* map_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = const_iterator;

    ColumnMap() = default;
    ColumnMap(std::initializer_list<std::uint32_t> values) : ColumnMap(std::vector<std::uint32_t>(values)) {}
    explicit ColumnMap(std::vector<std::uint32_t> values);

    // Replaces the entries with `count` of one value.
    void assign(std::size_t count, std::uint32_t value);
    void push_back(std::uint32_t value);
    // `count` entries of one value.
    void push_run(std::size_t count, std::uint32_t value);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint32_t operator[](std::size_t at) const;
    // operator[] that throws std::out_of_range past the end.
    std::uint32_t at(std::size_t at) const;
    std::uint32_t back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    friend bool operator==(const ColumnMap& a, const ColumnMap& b);
    friend bool operator==(const ColumnMap& a, const std::vector<std::uint32_t>& b);

private:
    // Entries [first, first + count): a run of `value`, or exact values from values_[value].
    struct Piece {
        std::size_t first = 0;
        std::size_t count = 0;
        std::uint32_t value = 0;
        bool exact = false;
    };
    const Piece& piece_of(std::size_t at) const;

    std::vector<Piece> pieces_;
    std::vector<std::uint32_t> values_;
    std::size_t size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const ColumnMap& map);

}  // namespace tavrik
