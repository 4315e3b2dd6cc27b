#include "editor/model/column_map.h"

#include <algorithm>
#include <stdexcept>

namespace tavrik {

ColumnMap::ColumnMap(std::vector<std::uint32_t> values) : values_(std::move(values)), size_(values_.size()) {
    if (size_ > 0) pieces_.push_back({0, size_, 0, true});
}

void ColumnMap::assign(std::size_t count, std::uint32_t value) {
    pieces_.clear();
    values_.clear();
    size_ = 0;
    push_run(count, value);
}

void ColumnMap::push_back(std::uint32_t value) {
    if (pieces_.empty() || !pieces_.back().exact)
        pieces_.push_back({size_, 0, static_cast<std::uint32_t>(values_.size()), true});
    values_.push_back(value);
    ++pieces_.back().count;
    ++size_;
}

void ColumnMap::push_run(std::size_t count, std::uint32_t value) {
    if (count == 0) return;
    if (!pieces_.empty() && !pieces_.back().exact && pieces_.back().value == value) {
        pieces_.back().count += count;
    } else {
        pieces_.push_back({size_, count, value, false});
    }
    size_ += count;
}

const ColumnMap::Piece& ColumnMap::piece_of(std::size_t at) const {
    if (pieces_.size() == 1) return pieces_.front();
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), at,
                               [](std::size_t a, const Piece& p) { return a < p.first; });
    return *(it - 1);
}

std::uint32_t ColumnMap::operator[](std::size_t at) const {
    const Piece& p = piece_of(at);
    return p.exact ? values_[p.value + (at - p.first)] : p.value;
}

std::uint32_t ColumnMap::at(std::size_t at) const {
    if (at >= size_) throw std::out_of_range("column map entry past the end");
    return (*this)[at];
}

bool operator==(const ColumnMap& a, const ColumnMap& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const ColumnMap& a, const std::vector<std::uint32_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::ostream& operator<<(std::ostream& out, const ColumnMap& map) {
    out << '{';
    const std::size_t shown = std::min<std::size_t>(map.size(), 32);
    for (std::size_t i = 0; i < shown; ++i) out << (i ? ", " : "") << map[i];
    if (shown < map.size()) out << ", … (" << map.size() << " entries)";
    return out << '}';
}

}  // namespace tavrik
