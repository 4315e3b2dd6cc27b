#include "shared/common_ends.h"

#include <algorithm>

#include "shared/utf8.h"

namespace tavrik {

CommonEnds common_utf8_ends(std::string_view a, std::string_view b) {
    auto inside = [](std::string_view t, std::size_t at) { return at < t.size() && is_utf8_continuation(t[at]); };
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t prefix = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(most), b.begin()).first - a.begin());
    while (prefix > 0 && (inside(a, prefix) || inside(b, prefix))) --prefix;
    const std::size_t room = most - prefix;
    std::size_t suffix = static_cast<std::size_t>(
        std::mismatch(a.rbegin(), a.rbegin() + static_cast<std::ptrdiff_t>(room), b.rbegin()).first - a.rbegin());
    while (suffix > 0 && (inside(a, a.size() - suffix) || inside(b, b.size() - suffix))) --suffix;
    return {prefix, suffix};
}

}  // namespace tavrik
