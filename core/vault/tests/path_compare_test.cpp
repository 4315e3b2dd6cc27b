#include "core/vault/path_compare.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tavrik
