#include "core/vault/path_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// The hash as its definition reads: FNV-1a over PathComponents's components, each closed by "/".
std::size_t components_hash(std::string_view path) {
    std::size_t h = 1469598103934665603ull;
    PathComponents parts(path);
    while (auto part = parts.next()) {
        for (unsigned char c : *part) h = (h ^ c) * 1099511628211ull;
        h = (h ^ '/') * 1099511628211ull;
    }
    return h;
}

TEST(PathCompare, HashFollowsTheComponentsAndAgreesWithSamePath) {
    const std::vector<std::string> paths = {
        "", "/", "//", "\\", ".", "./", "..", "a", "a/", "/a", "//a//", "a/b", "a\\b", "a//b", "a/./b",
        "./a/.", "/./a", "a/../b", ".hidden/.x", "a/b.", "/v/Folder 3/Note 12.md", "\\\\server\\share\\x.md",
        "/v/\xC3\xA9t\xC3\xA9.md", std::string("a\0b", 3),
    };
    for (const std::string& p : paths) EXPECT_EQ(path_hash(p), components_hash(p)) << p;
    for (const std::string& a : paths) {
        for (const std::string& b : paths) {
            if (same_path(a, b)) {
                EXPECT_EQ(path_hash(a), path_hash(b)) << a << " | " << b;
            }
        }
    }
    EXPECT_NE(path_hash("/a"), path_hash("a"));
    EXPECT_NE(path_hash("ab"), path_hash("a/b"));
}

// Path order as its definition reads: the lists of components in dictionary order, a path
// before those that continue it.
bool components_less(std::string_view a, std::string_view b) {
    auto components_of = [](std::string_view p) {
        std::vector<std::string_view> out;
        PathComponents parts(p);
        while (auto part = parts.next()) out.push_back(*part);
        return out;
    };
    const std::vector<std::string_view> x = components_of(a), y = components_of(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

TEST(PathCompare, OrderIsTheComponentsOrder) {
    const std::vector<std::string> fixed = {
        "", "/", "a", "a/", "/a", "a/b", "a\\b", "a//b", "a/./b", "./a", "a/.", "ab", "a b", "a!", "!a", "/!a",
        "a/z", "a.md", "a/b.md", "/v/a", "/v/a/b", "/v/ab", "/v/a b", "/v/A", "/v/\xC3\xA9", "/v/e\xCC\x81",
        "/v/.hidden", "/v/x.", std::string("/v/a\0b", 6),
    };
    for (const std::string& a : fixed) {
        for (const std::string& b : fixed) EXPECT_EQ(path_less(a, b), components_less(a, b)) << a << " | " << b;
    }
    // Random paths over a few bytes, separators and dots among them, mostly alike at the start,
    // some differing only past their first eight or sixteen bytes.
    std::mt19937 rng(7);
    const std::string bytes = "ab/./\\ !\xC3\xA9";
    const std::string starts[] = {"", "/v/", "/vault/notes/daily/"};
    auto random_path = [&] {
        std::string p = starts[rng() % 3];
        for (std::size_t k = rng() % 14; k > 0; --k) p += bytes[rng() % bytes.size()];
        return p;
    };
    for (int k = 0; k < 20000; ++k) {
        const std::string a = random_path(), b = random_path();
        ASSERT_EQ(path_less(a, b), components_less(a, b)) << a << " | " << b;
    }
}

}  // namespace
}  // namespace tavrik
