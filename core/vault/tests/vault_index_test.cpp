#include "core/vault/vault_index.h"

#include <gtest/gtest.h>

#include "core/markdown/links.h"
#include "shared/tests/outside_tools.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>

namespace tavrik {
namespace {

using Paths = std::vector<std::string>;

void put(VaultIndex& index, const std::string& path, std::string_view text) {
    index_insert(index, path, build_note_entry(text));
}

// Every id in every tag set has an entry that carries the tag, and no set is empty.
void expect_tags_consistent(const VaultIndex& index) {
    for (const auto& [key, tag] : index.tags) {
        EXPECT_FALSE(tag.notes.empty()) << key;
        for (NoteId id : tag.notes) {
            auto it = index.entries.find(id);
            ASSERT_NE(it, index.entries.end()) << key;
            bool carries = false;
            for (const auto& t : it->second.tags) carries |= tag_key(t) == key;
            EXPECT_TRUE(carries) << key;
        }
    }
    for (const auto& [id, entry] : index.entries) {
        ASSERT_TRUE(entry.path);
        auto key = index.paths.find(std::string_view(*entry.path));
        ASSERT_NE(key, index.paths.end());
        EXPECT_EQ(key->second, id);
        EXPECT_EQ(key->first.get(), entry.path.get());  // one shared text
    }
}

TEST(NoteEntry, BuiltFromTheText) {
    NoteEntry e = build_note_entry(
        "---\ntitle: Plan\ncolor: red\nicon: star\ntags: [Work]\n---\n"
        "See [[b]] and [[B]], [x](b) and [[b|again]] #idea\n\n%% Begin Waypoint %%\n%% End Waypoint %%\n");
    EXPECT_EQ(e.title, "Plan");
    EXPECT_EQ(e.color, "red");
    EXPECT_EQ(e.icon, "star");
    EXPECT_EQ(e.tags, (Paths{"Work", "idea"}));
    EXPECT_EQ(e.links, (Paths{"B", "b"}));  // sorted by bytes, each once
    EXPECT_EQ(e.front_matter, "---\ntitle: Plan\ncolor: red\nicon: star\ntags: [Work]\n---\n");
    EXPECT_TRUE(e.has_waypoint);
    EXPECT_FALSE(e.stamp);
    EXPECT_FALSE(e.edited);
    EXPECT_FALSE(e.path);

    NoteEntry plain = build_note_entry("Just text");
    EXPECT_FALSE(plain.title || plain.color || plain.icon || plain.front_matter);
    EXPECT_FALSE(build_note_entry("---\ntitle: x\nno end\n").front_matter);  // never closes
    EXPECT_EQ(build_note_entry("#a", Paths{"given"}).tags, Paths{"given"});

    // A file that begins with a byte order mark: its front matter still counts.
    NoteEntry marked = build_note_entry("\xEF\xBB\xBF---\r\ntitle: Bom\r\ntags: [w]\r\n---\r\n# Bom note #x\r\n");
    EXPECT_EQ(marked.title, "Bom");
    EXPECT_EQ(marked.tags, (Paths{"w", "x"}));
    EXPECT_EQ(marked.front_matter, "---\r\ntitle: Bom\r\ntags: [w]\r\n---\r\n");
}

// Targets that tie on their first 8 or 16 bytes, are prefixes of each other, differ only in
// case or past the sixteenth byte, hold bytes over 0x7F, or come twice: sorted by bytes (as
// unsigned), each once.
TEST(NoteEntry, LinksSortedByBytesEachOnce) {
    const std::vector<std::string> targets = {
        "b", "B", "a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "abcdefgh", "abcdefghijklmnop",
        "abcdefghijklmnopq", "abcdefghijklmnopr", "abcdefghijklmnopq", "abcdefghijklmnoq", "abcdefghijklmnoP",
        "Folder%2012/Note%201234.md", "Folder%2012/Note%201235.md", "Folder%2012/Note%201234.md",
        "Folder%2012/Note%20123.md", "\xC3\xA9t\xC3\xA9", "\xC3\xA9", "z", "Zebra", "a b", "a", "~", "0", "9 lives"};
    std::string text = "---\ntitle: t\n---\n";
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Wiki links, aliased ones and inline links, one a line and several on a line.
        if (i % 3 == 0) text += "[[" + targets[i] + "]]\n";
        else if (i % 3 == 1) text += "see [[" + targets[i] + "|alias]] and ";
        else text += "[x](<" + targets[i] + ">)\n\n";
    }
    std::vector<std::string> expected;
    for (const NoteLink& link : note_links(text)) expected.push_back(link.target);
    ASSERT_EQ(expected.size(), targets.size()) << text;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    ASSERT_EQ(expected.size(), targets.size() - 4);  // four come twice
    EXPECT_EQ(build_note_entry(text).links, expected) << text;
}

TEST(NoteEntry, FrontMatterKeptUpTo4096Bytes) {
    auto block = [](std::size_t size) {
        std::string head = "---\nk: ";
        std::string tail = "\n---\n";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    EXPECT_EQ(build_note_entry(block(4096) + "body").front_matter, block(4096));
    EXPECT_FALSE(build_note_entry(block(4097) + "body").front_matter);
}

TEST(NoteEntry, WaypointBlocks) {
    struct Case {
        const char* text;
        bool found;
    } cases[] = {
        {"%% Begin Waypoint %%\n- [[a]]\n%% End Waypoint %%", true},
        {"  %% Waypoint %%  \n", true},
        {"%% begin waypoint %%\n%% end waypoint %%", false},
        {"%% Begin Waypoint %%\n- [[a]]\n", false},
        {"%% Begin Waypoint %%\n%% Waypoint %%\n", false},
        {"```\n%% Waypoint %%\n```\n", false},
        {"```\n~~~\n%% Waypoint %%\n```\n", false},
        {"```\ncode\n```\n%% Waypoint %%", true},
    };
    for (const Case& c : cases) EXPECT_EQ(build_note_entry(c.text).has_waypoint, c.found) << c.text;
}

TEST(VaultIndex, TagsShareAKeyAndKeepTheFirstWrittenName) {
    VaultIndex index;
    put(index, "/v/a.md", "#Project");
    put(index, "/v/b.md", "#project");
    ASSERT_EQ(index.tags.size(), 1u);
    EXPECT_EQ(index.tags.at("project").name, "Project");
    EXPECT_EQ(index.tags.at("project").notes.size(), 2u);

    put(index, "/v/a.md", "#other");  // a leaves the tag; b still carries it
    EXPECT_EQ(index.tags.at("project").name, "Project");
    put(index, "/v/b.md", "no tags");
    EXPECT_FALSE(index.tags.count("project"));
    EXPECT_EQ(index.next_id, 2u);  // ids stay with their paths
    expect_tags_consistent(index);
}

TEST(VaultIndex, NestedTagQueries) {
    VaultIndex index;
    put(index, "/v/a.md", "#Proj/alpha");
    put(index, "/v/b.md", "#projects");
    put(index, "/v/c.md", "#ÉTÉ");
    EXPECT_TRUE(note_has_tag(index, "/v/a.md", "#proj"));
    EXPECT_TRUE(note_has_tag(index, "/v/a.md", "PROJ/ALPHA"));
    EXPECT_FALSE(note_has_tag(index, "/v/b.md", "#proj"));
    EXPECT_TRUE(note_has_tag(index, "/v/c.md", "été"));
    EXPECT_FALSE(note_has_tag(index, "/v/missing.md", "proj"));
}

TEST(VaultIndex, PathsCompareByComponents) {
    VaultIndex index;
    put(index, "/v/notes/a.md", "one");
    put(index, "/v\\notes//./a.md", "two");
    EXPECT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(index.generation, 2u);
    EXPECT_NE(find_entry(index, std::string_view("/v/notes\\a.md")), nullptr);
    EXPECT_EQ(find_entry(index, std::string_view("/v/Notes/a.md")), nullptr);  // case counts
}

TEST(VaultIndex, LooksFromTheEditor) {
    VaultIndex index;
    put(index, "/v/a.md", "---\ncolor: red\n---\n");
    std::uint64_t generation = index.generation;
    set_note_looks(index, "/v/a.md", "red", std::nullopt, std::nullopt);
    EXPECT_EQ(index.generation, generation);
    EXPECT_FALSE(find_entry(index, std::filesystem::path("/v/a.md"))->edited);

    set_note_looks(index, "/v/a.md", "blue", "star", std::nullopt);
    EXPECT_EQ(index.generation, generation + 1);
    EXPECT_EQ(note_looks(index, "/v/a.md"), (NoteLooks{std::nullopt, "star", "blue"}));
    EXPECT_TRUE(find_entry(index, std::filesystem::path("/v/a.md"))->edited);

    // A path without an entry still gets an empty one.
    set_note_looks(index, "/v/new.md", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_NE(find_entry(index, std::filesystem::path("/v/new.md")), nullptr);
    EXPECT_EQ(index.generation, generation + 1);
}

TEST(VaultIndex, TagsFromTheEditor) {
    VaultIndex index;
    put(index, "/v/a.md", "#x #y");
    std::uint64_t generation = index.generation;
    EXPECT_FALSE(set_note_tags(index, "/v/a.md", {"x", "y"}));
    EXPECT_TRUE(set_note_tags(index, "/v/a.md", {"y", "x"}));  // order counts
    EXPECT_TRUE(set_note_tags(index, "/v/a.md", {"z"}));
    EXPECT_EQ(index.generation, generation);
    EXPECT_FALSE(index.tags.count("x"));
    EXPECT_TRUE(index.tags.at("z").notes.count(index.paths.find(std::string_view("/v/a.md"))->second));
    EXPECT_TRUE(find_entry(index, std::filesystem::path("/v/a.md"))->edited);
    expect_tags_consistent(index);
}

TEST(VaultIndex, RenameMovesAFolderAndDropsTheNoteInTheWay) {
    VaultIndex index;
    put(index, "/v/a/x.md", "#keep");
    put(index, "/v/a/sub/y.md", "y");
    put(index, "/v/ab/z.md", "z");
    put(index, "/v/b/x.md", "#gone");
    NoteId moved_id = index.paths.find(std::string_view("/v/a/x.md"))->second;
    std::uint64_t generation = index.generation;

    rename_in_index(index, "/v/a", "/v/b");
    EXPECT_EQ(index.entries.size(), 3u);
    EXPECT_EQ(index.paths.find(std::string_view("/v/b/x.md"))->second, moved_id);
    EXPECT_EQ(note_tags(index, "/v/b/x.md"), Paths{"keep"});
    EXPECT_NE(find_entry(index, std::filesystem::path("/v/b/sub/y.md")), nullptr);
    EXPECT_NE(find_entry(index, std::filesystem::path("/v/ab/z.md")), nullptr);
    EXPECT_FALSE(index.tags.count("gone"));
    EXPECT_EQ(index.generation, generation + 1);
    EXPECT_TRUE(index.dirty);
    expect_tags_consistent(index);

    // A note alone keeps its id; a folder's notes are found by whole components.
    rename_in_index(index, "/v/b/x.md", "/v/b/kept.md");
    EXPECT_EQ(index.paths.find(std::string_view("/v/b/kept.md"))->second, moved_id);
    EXPECT_EQ(find_entry(index, std::filesystem::path("/v/b/x.md")), nullptr);
    ASSERT_EQ(index_paths_at_or_under(index, "/v/ab/").size(), 1u);
    std::set<std::string> under_b;
    for (const SharedPath& path : index_paths_at_or_under(index, "/v//b")) under_b.insert(*path);
    EXPECT_EQ(under_b, (std::set<std::string>{"/v/b/kept.md", "/v/b/sub/y.md"}));
    EXPECT_EQ(index.generation, generation + 2);

    index.dirty = false;
    rename_in_index(index, "/v/nothing", "/v/else");
    EXPECT_FALSE(index.dirty);
    EXPECT_EQ(index.generation, generation + 2);
}

TEST(VaultIndex, DropMissingNotes) {
    VaultIndex index;
    put(index, "/v/a.md", "#only");
    put(index, "/v/b.md", "b");
    drop_missing_notes(index, PathSet{"/v//b.md"});
    EXPECT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(index.paths.size(), 1u);
    EXPECT_FALSE(index.tags.count("only"));
    expect_tags_consistent(index);
}

TEST(VaultIndex, QueriesOnUnknownPathsAreEmpty) {
    VaultIndex index;
    const std::filesystem::path p = "/v/none.md";
    EXPECT_FALSE(note_title(index, p));
    EXPECT_FALSE(note_color(index, p));
    EXPECT_FALSE(note_icon(index, p));
    EXPECT_FALSE(note_looks(index, p.native()));
    EXPECT_TRUE(note_tags(index, p).empty());
    EXPECT_TRUE(indexed_links(index, p).empty());
    EXPECT_FALSE(note_has_waypoint(index, p));
    EXPECT_FALSE(note_has_tag(index, p, "x"));
}

class DiskNote : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tavrik-index-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path write(const char* name, std::string_view text) {
        std::filesystem::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::filesystem::path dir_;
};

TEST_F(DiskNote, UpdateTakesTheStampFromDisk) {
    VaultIndex index;
    auto p = write("a.md", "hello #t");
    update_note_entry(index, p, "hello #t");
    const NoteEntry* e = find_entry(index, p);
    ASSERT_TRUE(e && e->stamp);
    EXPECT_EQ(e->stamp->size, 8u);
    EXPECT_TRUE(index.dirty);

    update_note_entry_tagged(index, p, "hello #t", {"given"});
    EXPECT_EQ(note_tags(index, p), Paths{"given"});

    // No file behind the path (an encrypted vault's note): no stamp.
    update_note_entry(index, dir_ / "absent.md", "x");
    EXPECT_FALSE(find_entry(index, dir_ / "absent.md")->stamp);
}

TEST_F(DiskNote, FilesOlderThan1970HaveNoStamp) {
    VaultIndex index;
    auto p = write("old.md", "x");
    auto then = std::filesystem::file_time_type::clock::from_sys(
        std::chrono::system_clock::time_point(std::chrono::system_clock::duration(0)) - std::chrono::hours(24 * 160));
    std::error_code ec;
    std::filesystem::last_write_time(p, then, ec);
    if (ec) TAVRIK_MISSING_TOOL("this file system keeps no times before 1970");
    update_note_entry(index, p, "x");
    EXPECT_FALSE(find_entry(index, p)->stamp);
}

}  // namespace
}  // namespace tavrik
