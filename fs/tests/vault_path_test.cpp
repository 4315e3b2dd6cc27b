#include "fs/vault_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/path_parts.h"

namespace tavrik {
namespace {

struct NormalizeCase {
    const char* input;
    std::optional<std::string> expected;
};

TEST(VaultPath, NormalizeTable) {
    const NormalizeCase cases[] = {
        {"  ./notes/a.md/ ", "notes/a.md"},
        {"//a//", "a"},
        {"././a", "a"},
        {"\t\xC2\xA0" "a/b\xE2\x80\x83", "a/b"},  // no-break space, em space
        {" a b / c ", "a b / c"},  // only the outer white space goes
        {"a//b", std::nullopt},
        {"/./a", std::nullopt},
        {"./", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"a/../b", std::nullopt},
        {"a/./b", std::nullopt},
        {"C:/x", std::nullopt},
        {"a\\b", std::nullopt},
        {"..", std::nullopt},
        {"...", "..."},
        {"d\xC3\xA9j\xC3\xA0/\xE6\x97\xA5.md", "d\xC3\xA9j\xC3\xA0/\xE6\x97\xA5.md"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_vault_path(c.input), c.expected) << "input: " << c.input;
        EXPECT_EQ(is_vault_path(c.input), c.expected.has_value()) << "input: " << c.input;
    }
}

TEST(VaultPath, PlainComponents) {
    EXPECT_TRUE(is_plain_component("..."));
    EXPECT_TRUE(is_plain_component(" spaced "));
    EXPECT_FALSE(is_plain_component("."));
    EXPECT_FALSE(is_plain_component(".."));
    EXPECT_FALSE(is_plain_component(""));
    EXPECT_FALSE(is_plain_component("a:b"));
    EXPECT_FALSE(is_plain_component("a\\b"));
    for (const std::string& bad : {std::string("a\0b", 3), std::string("\x01"), std::string("a\nb"),
                                  std::string("tab\there"), std::string("x\x1F")})
        EXPECT_FALSE(is_plain_component(bad)) << bad;
    EXPECT_TRUE(is_plain_component("del\x7F and space"));
}

// A NUL would end the path the system sees, so "Alpha.md\0.txt" would name Alpha.md.
TEST(VaultPath, ControlCharactersAreRefused) {
    const std::string nul("Alpha.md\0.txt", 13);
    EXPECT_EQ(normalize_vault_path(nul), std::nullopt);
    EXPECT_FALSE(is_vault_path(nul));
    EXPECT_FALSE(is_exact_vault_path(nul));
    EXPECT_EQ(join_vault_path("notes", nul), std::nullopt);
    EXPECT_EQ(normalize_vault_path("notes/a\tb.md"), std::nullopt);
    EXPECT_EQ(normalize_vault_path("\tnotes/a.md\n"), "notes/a.md");  // outer white space is trimmed
    EXPECT_EQ(vault_path_of("/v", std::filesystem::path("/v/a\x02.md")), std::nullopt);
    auto refused = refuse_control_characters(nul);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.kind(), FsErrorKind::invalid_input);
    EXPECT_EQ(refused.error(), "\u201cAlpha.md\\x00.txt\u201d holds a control character, which no file name may hold");
    EXPECT_TRUE(refuse_control_characters("notes/a.md"));
}

TEST(VaultPath, ExactVaultPaths) {
    for (const char* ok : {"a", "a/b.md", " spaced /x", "...", ".tavrik/tavrik.tdb"}) EXPECT_TRUE(is_exact_vault_path(ok)) << ok;
    for (const char* bad : {"", "/a", "a/", "./a", "a//b", "a/../b", "..", "a:b", "a\\b"})
        EXPECT_FALSE(is_exact_vault_path(bad)) << bad;
}

TEST(VaultPath, Join) {
    EXPECT_EQ(join_vault_path("notes", " sub/x.md "), "notes/sub/x.md");
    EXPECT_EQ(join_vault_path("notes", "../x"), std::nullopt);
    EXPECT_EQ(join_vault_path("notes", ""), std::nullopt);
}

TEST(VaultPath, NamePieces) {
    EXPECT_EQ(file_name_of("a/b/c.md"), "c.md");
    EXPECT_EQ(file_name_of("c.md"), "c.md");
    EXPECT_EQ(file_stem_of("dir/.gitignore"), "");
    EXPECT_EQ(extension_of("dir/.gitignore"), "gitignore");
    EXPECT_EQ(file_stem_of("a.b.c"), "a.b");
    EXPECT_EQ(extension_of("a.b.c"), "c");
    EXPECT_EQ(file_stem_of("notes."), "notes");
    EXPECT_EQ(extension_of("a."), std::nullopt);
    EXPECT_EQ(extension_of("dir.d/file"), std::nullopt);
    EXPECT_EQ(file_stem_of("dir.d/file"), "file");
    EXPECT_EQ(parent_of("a"), std::nullopt);
    EXPECT_EQ(parent_of("a/b/c"), "a/b");
}

TEST(VaultPath, DiskCrossings) {
    const std::filesystem::path root = "/vaults/Work";
    EXPECT_EQ(disk_path_of(root, "notes/a.md"), std::filesystem::path("/vaults/Work/notes/a.md"));
    EXPECT_EQ(vault_path_of(root, "/vaults/Work/notes/a.md"), "notes/a.md");
    EXPECT_EQ(vault_path_of("/vaults/Work/", "/vaults/Work/a.md"), "a.md");
    EXPECT_EQ(vault_path_of(root, root), std::nullopt);
    EXPECT_EQ(vault_path_of(root, "/vaults/Work/"), std::nullopt);
    EXPECT_EQ(vault_path_of(root, "/vaults/Work/a/../b.md"), std::nullopt);
    EXPECT_EQ(vault_path_of(root, "/vaults/Work/./b.md"), std::nullopt);
    EXPECT_EQ(vault_path_of(root, "/vaults/work/a.md"), std::nullopt);
    EXPECT_EQ(vault_path_of(root, "/vaults/Workshop/a.md"), std::nullopt);
    EXPECT_EQ(vault_path_of(root, "/vaults/Work/a:b.md"), std::nullopt);
    EXPECT_EQ(vault_path_of(root, "/vaults/Work/a\\b.md"), std::nullopt);
    // Invalid UTF-8 in a name becomes U+FFFD.
    EXPECT_EQ(vault_path_of(root, "/vaults/Work/x\xFFy.md"), "x\xEF\xBF\xBDy.md");

    for (const char* p : {"a.md", "deep/er/note.md", " spaced /x", "\xE6\x97\xA5/y"}) {
        auto disk = disk_path_of(root, p);
        EXPECT_EQ(vault_path_of(root, disk), p);
        EXPECT_EQ(disk_path_of(root, *vault_path_of(root, disk)), disk);
    }
}

TEST(VaultPath, HiddenComponents) {
    struct Case {
        std::string_view path;
        bool hidden;
    };
    for (const Case& c : {Case{"a.md", false}, Case{".a.md", true}, Case{"x/.trash/a.md", true}, Case{".git", true},
                          Case{"x/y.z/a.md", false}, Case{"", false}, Case{"x//a.md", false}, Case{"x/a.md/.", true}})
        EXPECT_EQ(has_hidden_component(c.path), c.hidden) << c.path;
}

// A disk path's text is read component by component as std::filesystem::path iterates it, so the
// vault path of a text is the vault path of its path: every text of up to five of "a", "/" and
// "." and a few names.
TEST(VaultPath, PathTextReadAsTheFilesystemPathReadsIt) {
    std::vector<std::string> texts{""};
    for (std::size_t from = 0, len = 0; len < 5; ++len) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i)
            for (char c : std::string_view("a/.")) texts.push_back(texts[i] + c);
        from = to;
    }
    for (const char* more : {"/v/Folder 3/Note 12.md", "//v//a.md", "/v/a/../b.md", "/v/bad\xFF.md", "v/x/"})
        texts.push_back(more);
    for (const std::string& text : texts) {
        std::vector<std::string> want;
        // The root is "/" however many separators make it (a text of separators alone keeps
        // them all in its one component there).
        for (const auto& part : std::filesystem::path(text))
            want.push_back(part.has_root_directory() ? "/" : part.native());
        std::vector<std::string> got;
        PathParts parts(text);
        while (std::optional<std::string_view> part = parts.next()) got.emplace_back(*part);
        EXPECT_EQ(got, want) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace tavrik
