#include "core/vault/path_compare.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tavrik {
namespace {

bool is_either_slash(char c) { return c == '/' || c == '\\'; }

}  // namespace

PathComponents::PathComponents(std::string_view path) : path_(path) {}

std::optional<std::string_view> PathComponents::next() {
    if (pos_ == 0 && !path_.empty() && is_either_slash(path_[0])) {
        while (pos_ < path_.size() && is_either_slash(path_[pos_])) ++pos_;
        return std::string_view("/");
    }
    while (pos_ < path_.size()) {
        while (pos_ < path_.size() && is_either_slash(path_[pos_])) ++pos_;
        std::size_t start = pos_;
        while (pos_ < path_.size() && !is_either_slash(path_[pos_])) ++pos_;
        std::string_view part = path_.substr(start, pos_ - start);
        if (part.empty() || part == ".") continue;
        return part;
    }
    return std::nullopt;
}

std::string_view PathComponents::rest() const {
    std::size_t p = pos_;
    while (p < path_.size() && is_either_slash(path_[p])) ++p;
    return path_.substr(p);
}

std::size_t path_hash(std::string_view path) {
    // FNV-1a over the components, each closed by a byte no component holds. The components are
    // PathComponents's, walked in place: a leading separator is "/", empty and "." parts none.
    std::size_t h = 1469598103934665603ull;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    const char* at = path.data();
    const char* const end = at + path.size();
    if (at != end && is_either_slash(*at)) {
        mix('/');
        mix('/');
    }
    while (at != end) {
        while (at != end && is_either_slash(*at)) ++at;
        const char* const start = at;
        while (at != end && !is_either_slash(*at)) ++at;
        if (at == start || (at - start == 1 && *start == '.')) continue;
        for (const char* c = start; c != at; ++c) mix(static_cast<unsigned char>(*c));
        mix('/');
    }
    return h;
}

bool same_path(std::string_view a, std::string_view b) {
    if (a == b) return true;
    PathComponents x(a), y(b);
    while (true) {
        auto p = x.next();
        auto q = y.next();
        if (!p || !q) return !p && !q;
        if (*p != *q) return false;
    }
}

namespace {

// Where the first n bytes of a and b first differ (n when they don't): eight bytes at a time,
// since keys of one vault share their folders' bytes at the start.
std::size_t first_difference(std::string_view a, std::string_view b, std::size_t n) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

bool path_less(std::string_view a, std::string_view b) {
    // The first byte that differs lies in the first component that differs, unless the walk
    // skips or adds a component there: the walk over the bytes before that component is the
    // same in both, so two ordinary components there decide. An empty or "." one, or a
    // difference in a leading separator, takes the walk.
    const std::size_t n = std::min(a.size(), b.size());
    const std::size_t i = first_difference(a, b, n);
    if (i == n && a.size() == b.size()) return false;
    // Two bytes that are no separator lie in the components that decide; unless one of those
    // is ".", which the walk skips, they decide it.
    const auto lone_dot = [i](std::string_view p) {
        return p[i] == '.' && (i == 0 || is_either_slash(p[i - 1])) && (i + 1 == p.size() || is_either_slash(p[i + 1]));
    };
    if (i < n && !is_either_slash(a[i]) && !is_either_slash(b[i]) && !lone_dot(a) && !lone_dot(b))
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    {
        std::size_t start = i;
        while (start > 0 && !is_either_slash(a[start - 1])) --start;
        auto component = [start](std::string_view p) {
            std::size_t end = start;
            while (end < p.size() && !is_either_slash(p[end])) ++end;
            return p.substr(start, end - start);
        };
        const std::string_view x = component(a), y = component(b);
        const bool ordinary = !x.empty() && !y.empty() && x != "." && y != ".";
        if (ordinary && x != y) return x < y;
    }
    PathComponents x(a), y(b);
    while (true) {
        auto p = x.next();
        auto q = y.next();
        if (!q) return false;
        if (!p) return true;
        if (*p != *q) return *p < *q;
    }
}

std::optional<std::string_view> path_remainder(std::string_view path, std::string_view prefix) {
    PathComponents x(path), y(prefix);
    while (auto q = y.next()) {
        auto p = x.next();
        if (!p || *p != *q) return std::nullopt;
    }
    return x.rest();
}

void sort_unique_paths(std::vector<std::filesystem::path>& paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
        return path_less(a.native(), b.native());
    });
    paths.erase(std::unique(paths.begin(), paths.end(),
                            [](const auto& a, const auto& b) { return same_path(a.native(), b.native()); }),
                paths.end());
}

}  // namespace tavrik
