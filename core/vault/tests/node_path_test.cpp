#include "core/vault/node_path.h"

#include <gtest/gtest.h>

#include <compare>
#include <filesystem>
#include <string>
#include <vector>

#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

// Every text of up to `most` characters drawn from `letters`.
std::vector<std::string> all_texts(std::string_view letters, std::size_t most) {
    std::vector<std::string> out{""};
    for (std::size_t from = 0, len = 0; len < most; ++len) {
        const std::size_t to = out.size();
        for (std::size_t i = from; i < to; ++i)
            for (char c : letters) out.push_back(out[i] + c);
        from = to;
    }
    return out;
}

int sign(int n) { return (n > 0) - (n < 0); }

// The order and equality of node paths are std::filesystem::path's, without making one: every
// pair of short texts of names, separators and dots, leading, doubled and trailing separators
// among them.
TEST(NodePath, ComparesAsFilesystemPaths) {
    const std::vector<std::string> texts = all_texts("a/.b", 4);
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            const int want = sign(std::filesystem::path(a).compare(std::filesystem::path(b)));
            const std::strong_ordering got = NodePath(a) <=> NodePath(b);
            ASSERT_EQ(got < 0 ? -1 : got > 0 ? 1 : 0, want) << '"' << a << "\" against \"" << b << '"';
            const std::strong_ordering against_fs = NodePath(a) <=> std::filesystem::path(b);
            ASSERT_EQ(against_fs < 0 ? -1 : against_fs > 0 ? 1 : 0, want) << a << " " << b;
            ASSERT_EQ(NodePath(a) == NodePath(b), want == 0) << a << " " << b;
            ASSERT_EQ(NodePath(a) == std::filesystem::path(b), want == 0) << a << " " << b;
            ASSERT_EQ(std::filesystem::path(b) == NodePath(a), want == 0) << a << " " << b;
        }
    }
}

// The vault path and last name read from the text give what the std::filesystem::path
// functions give.
TEST(NodePath, LastNameAsFromAFilesystemPath) {
    std::vector<std::string> tails = all_texts("a/.", 4);
    for (const char* more : {"Folder 3/Note 12.md", "a/../b.md", ".hidden/x.md", "a/./b", "x\xC3\xA9.md",
                             "bad\xFF.md", "a/ b .md", "CON/x.md", "a:b.md"})
        tails.push_back(more);
    for (const std::string root : {"/v", "/v/", "/", ""}) {
        for (const std::string& tail : tails) {
            for (const std::string& path : {root + "/" + tail, root + tail, tail}) {
                EXPECT_EQ(node_last_name(NodePath(path)), vault::last_name_of(path)) << path;
            }
        }
    }
}

TEST(NodePath, AnswersAsTheFilesystemPathOfItsText) {
    for (const char* text : {"/v/Folder 3/Note 12.md", "/v/a.tar.gz", "/v/folder/", "/", "", "note.md"}) {
        const NodePath path(text);
        const std::filesystem::path fs_path(text);
        EXPECT_EQ(path.native(), fs_path.native());
        EXPECT_EQ(path.filename(), fs_path.filename()) << text;
        EXPECT_EQ(path.stem(), fs_path.stem()) << text;
        EXPECT_EQ(path.extension(), fs_path.extension()) << text;
        EXPECT_EQ(path.parent_path(), fs_path.parent_path()) << text;
        EXPECT_EQ(path / "x", fs_path / "x") << text;
        EXPECT_EQ(std::filesystem::path(path), fs_path) << text;
    }
}

}  // namespace
}  // namespace tavrik
