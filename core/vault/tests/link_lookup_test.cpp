#include "core/vault/link_lookup.h"

#include <gtest/gtest.h>

#include <memory>

#include "fs/mem_fs.h"

namespace tavrik {
namespace {

struct LinkVault {
    MemFs fs{"/v"};
    VaultTree tree;
    LinkLookup lookup;

    explicit LinkVault(std::initializer_list<const char*> files) {
        for (const char* f : files) EXPECT_TRUE(fs.write(f, "x").ok()) << f;
        tree = read_vault_tree(fs);
        lookup = build_link_lookup("/v", tree.nodes);
    }

    std::string resolve(const char* folder, std::string_view target) const {
        const std::string* hit = resolve_link(lookup, folder, target);
        return hit ? *hit : "none";
    }
};

struct Case {
    const char* name;
    const char* folder;
    const char* target;
    const char* expected;
};

TEST(LinkLookup, ResolvesTargetsAsWrittenThenByName) {
    LinkVault v({"A/Note.md", "Note.md", "X/Y/Deep.md", "My Note.md", "Other/Note.md", "Pics/photo.PNG",
             "Boards/Board.canvas", "Sub/Plan.txt", "Folder/readme.md", "Folder.md", "a.b.md", "Hash#Tag.md"});
    const Case cases[] = {
        {"next to the linking note first", "/v/A", "Note", "/v/A/Note.md"},
        {"root when the folder has none", "/v/B", "Note", "/v/Note.md"},
        {"name anywhere", "/v", "Deep", "/v/X/Y/Deep.md"},
        {"relative path in another case", "/v", "x/y/deep", "/v/X/Y/Deep.md"},
        {"extension in another case", "/v/B", "Note.MD", "/v/Note.md"},
        {"heading cut", "/v/A", "Note#Heading", "/v/A/Note.md"},
        {"block cut", "/v/A", "Note#^abc", "/v/A/Note.md"},
        {"alias cut", "/v/A", "Note|Shown", "/v/A/Note.md"},
        {"heading only", "/v/A", "#Heading", "none"},
        {"percent escapes", "/v", "My%20Note", "/v/My Note.md"},
        {"escaped hash stays in the name", "/v", "Hash%23Tag", "/v/Hash#Tag.md"},
        {"backslashes and parent folder", "/v/A", "..\\Other\\Note", "/v/Other/Note.md"},
        {"embed by file name in another case", "/v/A", "photo.png", "/v/Pics/photo.PNG"},
        {"board by name", "/v/A", "Board", "/v/Boards/Board.canvas"},
        {"board with extension is a path only", "/v/A", "Board.canvas", "none"},
        {"board with extension from the root", "/v", "Boards/Board.canvas", "/v/Boards/Board.canvas"},
        {"folder resolves to its note", "/v", "Folder", "/v/Folder.md"},
        {"txt note by extension elsewhere", "/v/X", "Plan.txt", "none"},
        {"txt note by name", "/v/X", "Plan", "/v/Sub/Plan.txt"},
        {"txt note by root path", "/v/X", "Sub/Plan.txt", "/v/Sub/Plan.txt"},
        {"only the last extension is a key's", "/v", "a.b", "/v/a.b.md"},
        {"nothing trimmed", "/v", "Note ", "none"},
        {"empty", "/v", "", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(v.resolve(c.folder, c.target), c.expected) << c.name;
}

TEST(LinkLookup, RootRelativeKeyBeatsDeeperName) {
    LinkVault v({"A/Note.md", "Note.md"});
    // Folders come first in the tree, so A/Note.md holds the name "note"; the relative-path
    // key of the root's Note.md is tried before names.
    EXPECT_EQ(v.resolve("/v/C", "note"), "/v/Note.md");
    EXPECT_EQ(*v.lookup.note_names.at("note"), "/v/A/Note.md");
    // An absolute target misses the paths and the relative key, and falls to the name.
    EXPECT_EQ(v.resolve("/v/C", "/Note"), "/v/A/Note.md");
}

TEST(LinkLookup, TargetsNeverLeaveTheVaultFiles) {
    LinkVault v({"Inside.md", "A/Note.md"});
    const Case cases[] = {
        {"parents past the root", "/v/A", "../../../etc/passwd", "none"},
        {"absolute outside path", "/v/A", "/etc/passwd", "none"},
        {"absolute path of a vault file", "/v/A", "/v/Inside.md", "/v/Inside.md"},
        {"parents back into the vault", "/v/A", "../../v/Inside", "/v/Inside.md"},
        {"escape that ends in a vault note's name", "/v/A", "../../../tmp/Inside", "/v/Inside.md"},
        {"dot components", "/v/A", "./././Note", "/v/A/Note.md"},
    };
    for (const Case& c : cases) {
        std::string got = v.resolve(c.folder, c.target);
        EXPECT_EQ(got, c.expected) << c.name;
        if (got != "none") {
            EXPECT_TRUE(v.lookup.files.count(std::filesystem::path(got))) << c.name;
        }
    }
}

TEST(LinkLookup, FirstFileInTreeOrderKeepsAName) {
    // Folders come before files and names compare case-insensitively, so the deepest folder's
    // note wins the name over a note of the same name in its parent.
    LinkVault v({"b/note.md", "B2/Note.md", "note.md", "pic.png", "z/PIC.png"});
    EXPECT_EQ(v.resolve("/v/q", "NOTE"), "/v/note.md");  // relative-path key of the root note
    EXPECT_EQ(*v.lookup.note_names.at("note"), "/v/b/note.md");
    EXPECT_EQ(v.resolve("/v/q", "PIC.PNG"), "/v/z/PIC.png");
    EXPECT_EQ(v.lookup.note_paths.size(), 3u);
}

TEST(LinkLookup, ACopyOutlivesTheLookupItCameFrom) {
    auto original = std::make_unique<LinkVault>(std::initializer_list<const char*>{"a/Note.md", "pic.png", "Board.canvas"});
    LinkLookup copied = original->lookup;
    LinkLookup assigned;
    assigned = original->lookup;
    original.reset();
    for (const LinkLookup* lookup : {&copied, &assigned}) {
        const std::string* note = resolve_link(*lookup, "/v/q", "note");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(*note, "/v/a/Note.md");
        // By name: the answer is the copy's own entry.
        EXPECT_EQ(note, &*lookup->files.find(*note));
        const std::string* board = resolve_link(*lookup, "/v/q", "board");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board, &*lookup->files.find(std::filesystem::path("/v/Board.canvas")));
    }
}

TEST(LinkLookup, UnicodeNamesLowerCaseFully) {
    LinkVault v({"Über/ΣΟΦΙΑ.md", "İstanbul.png"});
    EXPECT_EQ(v.resolve("/v", "σοφια"), "/v/Über/ΣΟΦΙΑ.md");
    EXPECT_EQ(v.resolve("/v", "über/σοφια"), "/v/Über/ΣΟΦΙΑ.md");
    EXPECT_EQ(v.resolve("/v", "i̇stanbul.png"), "/v/İstanbul.png");
}

}  // namespace
}  // namespace tavrik
