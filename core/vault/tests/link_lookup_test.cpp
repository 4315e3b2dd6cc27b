#include "core/vault/link_lookup.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <new>

#include "core/vault/tests/test_fs.h"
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

VaultTreeNode file_node(std::string name, std::string path) {
    return VaultTreeNode{std::move(name), std::filesystem::path(std::move(path)), std::nullopt};
}

VaultTreeNode folder_node(std::string name, std::string path, std::vector<VaultTreeNode> children) {
    return VaultTreeNode{std::move(name), std::filesystem::path(std::move(path)), std::move(children)};
}

// Every key points at the lookup's own copy of its file's path.
void expect_keys_point_into_files(const LinkLookup& lookup) {
    for (const auto* map : {&lookup.note_paths, &lookup.note_names, &lookup.file_names}) {
        for (const auto& [key, file] : *map) {
            ASSERT_NE(file, nullptr) << key;
            auto it = lookup.files.find(*file);
            ASSERT_NE(it, lookup.files.end()) << key;
            EXPECT_EQ(&*it, file) << key;
        }
    }
}

TEST(LinkLookup, NotePathKeysFollowTheComponentsBelowTheRoot) {
    struct KeyCase {
        const char* name;
        const char* root;
        const char* path;
        const char* key;  // null: the note has no path key
    };
    const KeyCase cases[] = {
        {"plain", "/v", "/v/A/Note.md", "a/note"},
        {"root with a trailing separator", "/v/", "/v/A/Note.md", "a/note"},
        {"repeated separators", "/v", "/v//A//Note.md", "a/note"},
        {"dot component kept", "/v", "/v/A/./Note.MD", "a/./note"},
        {"dot in the root", "/v/.", "/v/./Note.md", "note"},
        {"backslash swapped after the cut", "/v", "/v/A\\Note.txt", "a/note"},
        {"only the last extension cut", "/v", "/v/a.b.markdown", "a.b"},
        {"relative root", "v", "v/A/Note.md", "a/note"},
        {"non-ASCII folded fully", "/v", "/v/ÄRGER/ΟΔΟΣ.md", "ärger/οδος"},
        {"invalid UTF-8 replaced", "/v", "/v/Bad\xFF.md", "bad\xEF\xBF\xBD"},
        {"root that only begins the text", "/v", "/vx/Note.md", nullptr},
        {"outside the root", "/v", "/w/Note.md", nullptr},
    };
    for (const KeyCase& c : cases) {
        std::vector<VaultTreeNode> tree{file_node("Note", c.path)};
        LinkLookup lookup = build_link_lookup(c.root, tree);
        if (c.key == nullptr) {
            EXPECT_TRUE(lookup.note_paths.empty()) << c.name;
        } else {
            ASSERT_EQ(lookup.note_paths.size(), 1u) << c.name;
            EXPECT_EQ(lookup.note_paths.begin()->first, c.key) << c.name;
            EXPECT_EQ(*lookup.note_paths.begin()->second, c.path) << c.name;
        }
        EXPECT_EQ(lookup.note_names.count("note"), 1u) << c.name;
    }
}

TEST(LinkLookup, LargeTreeKeepsTheFirstFileOfEveryKey) {
    // Enough files for the tables to be filled on several threads; three folders hold the
    // same names, and two paths name one file.
    std::vector<VaultTreeNode> tree;
    for (int f = 0; f < 3; ++f) {
        const std::string folder = "/v/F" + std::to_string(f);
        std::vector<VaultTreeNode> children;
        for (int k = 0; k < 2000; ++k) {
            children.push_back(file_node("Note " + std::to_string(k), folder + "/Note " + std::to_string(k) + ".md"));
            if (k % 10 == 0) children.push_back(file_node("Pic " + std::to_string(k) + ".PNG", folder + "/Pic " + std::to_string(k) + ".PNG"));
        }
        tree.push_back(folder_node("F" + std::to_string(f), folder, std::move(children)));
    }
    tree.push_back(file_node("Note 7", "/v//F2/Note 7.md"));
    LinkLookup lookup = build_link_lookup("/v", tree);
    EXPECT_EQ(lookup.files.size(), 6600u);
    EXPECT_EQ(lookup.note_paths.size(), 6000u);
    EXPECT_EQ(lookup.note_names.size(), 2000u);
    EXPECT_EQ(lookup.file_names.size(), 200u);
    EXPECT_EQ(*lookup.note_names.at("note 1999"), "/v/F0/Note 1999.md");
    EXPECT_EQ(*lookup.note_paths.at("f2/note 7"), "/v/F2/Note 7.md");
    EXPECT_EQ(*lookup.file_names.at("pic 1990.png"), "/v/F0/Pic 1990.PNG");
    EXPECT_EQ(resolve_link(lookup, "/v/F1", "Note 5"), lookup.note_paths.at("f1/note 5"));
    expect_keys_point_into_files(lookup);
    expect_keys_point_into_files(LinkLookup(lookup));
}

// A tree of `files` notes in two folders (more than 4096 makes the keys on several threads).
std::vector<VaultTreeNode> digest_tree(int files) {
    std::vector<VaultTreeNode> tree;
    for (int f = 0; f < 2; ++f) {
        const std::string folder = "/v/F" + std::to_string(f);
        std::vector<VaultTreeNode> children;
        for (int k = f; k < files; k += 2)
            children.push_back(file_node("Note " + std::to_string(k), folder + "/Note " + std::to_string(k) + ".md"));
        tree.push_back(folder_node("F" + std::to_string(f), folder, std::move(children)));
    }
    return tree;
}

TEST(LinkLookup, TreeDigestTellsTreesWhoseTablesDiffer) {
    for (int files : {6, 5000}) {
        SCOPED_TRACE(files);
        const std::vector<VaultTreeNode> tree = digest_tree(files);
        const LinkLookup lookup = build_link_lookup("/v", tree);
        // The lookup's digest is the tree's, however its keys were made, and its copy keeps it.
        EXPECT_EQ(lookup.tree_digest, tree_files_digest(tree));
        EXPECT_NE(lookup.tree_digest, 0u);
        EXPECT_EQ(LinkLookup(lookup).tree_digest, lookup.tree_digest);
        EXPECT_EQ(tree_files_digest(digest_tree(files)), lookup.tree_digest) << "the same tree made again";
        struct Change {
            const char* name;
            std::function<void(std::vector<VaultTreeNode>&)> change;
        };
        const Change changes[] = {
            {"a note renamed", [](auto& t) { (*t[0].children)[1].path = "/v/F0/Other.md"; }},
            {"a node's name", [](auto& t) { (*t[0].children)[1].name = "Other"; }},
            {"two notes swapped", [](auto& t) { std::swap((*t[1].children)[0], (*t[1].children)[1]); }},
            {"a note added", [](auto& t) { t.push_back(file_node("Extra", "/v/Extra.md")); }},
            {"a note gone", [](auto& t) { t[1].children->pop_back(); }},
            {"the folders swapped", [](auto& t) { std::swap(t[0], t[1]); }},
        };
        for (const Change& c : changes) {
            std::vector<VaultTreeNode> changed = digest_tree(files);
            c.change(changed);
            EXPECT_NE(tree_files_digest(changed), lookup.tree_digest) << c.name;
        }
    }
}

// Each table as key -> file text, for comparing lookups built apart.
std::map<std::string, std::string> table_texts(const std::unordered_map<std::string, const std::string*>& table) {
    std::map<std::string, std::string> out;
    for (const auto& [key, file] : table) out.emplace(key, *file);
    return out;
}

TEST(LinkLookup, LargeTreeGivesTheTablesOfItsFoldersBuiltOneByOne) {
    // Each folder alone is below the size whose keys are made on several threads; together
    // they are above it. Folders share names, a note's path key comes from two extensions, and
    // names carry capitals, accents, invalid UTF-8 and kinds that are no notes.
    std::vector<VaultTreeNode> tree;
    for (int f = 0; f < 3; ++f) {
        const std::string folder = "/v/F" + std::to_string(f);
        std::vector<VaultTreeNode> children;
        for (int k = 0; k < 1800; ++k) {
            const std::string n = std::to_string(k);
            const std::string stem = k % 7 == 0 ? "\xC3\x89t\xC3\xA9 " + n : k % 11 == 0 ? "Bad\xFF " + n : "Note " + n;
            children.push_back(file_node(stem, folder + "/" + stem + ".md"));
            if (k % 5 == 0) children.push_back(file_node(stem, folder + "/" + stem + ".TXT"));
            if (k % 9 == 0) children.push_back(file_node("Board " + n, folder + "/Board " + n + ".canvas"));
            if (k % 13 == 0) children.push_back(file_node("Pic " + n + ".png", folder + "/Pic " + n + ".png"));
        }
        tree.push_back(folder_node("F" + std::to_string(f), folder, std::move(children)));
    }
    const LinkLookup whole = build_link_lookup("/v", tree);
    std::map<std::string, std::string> note_paths, note_names, file_names;
    std::size_t files = 0;
    for (const VaultTreeNode& folder : tree) {
        ASSERT_LT(folder.children->size(), 4096u);
        const LinkLookup part = build_link_lookup("/v", {folder});
        files += part.files.size();
        // Earlier folders come first in tree order: they keep a key both have.
        note_paths.merge(table_texts(part.note_paths));
        note_names.merge(table_texts(part.note_names));
        file_names.merge(table_texts(part.file_names));
    }
    ASSERT_GT(files, 4096u);
    EXPECT_EQ(whole.files.size(), files);
    EXPECT_EQ(table_texts(whole.note_paths), note_paths);
    EXPECT_EQ(table_texts(whole.note_names), note_names);
    EXPECT_EQ(table_texts(whole.file_names), file_names);
    EXPECT_EQ(*whole.note_paths.at("f0/note 10"), "/v/F0/Note 10.md");
    expect_keys_point_into_files(whole);
}

// "name" for a file, "name(children)" for a folder, with each node's path.
std::string tree_text(const std::vector<VaultTreeNode>& nodes) {
    std::string out;
    for (const VaultTreeNode& n : nodes) {
        out += n.name + "=" + n.path.native();
        if (n.children) out += "(" + tree_text(*n.children) + ")";
        out += folder_note_of(n) ? "+ " : " ";
    }
    return out;
}

TEST(LinkLookup, ReadWithTheTreeGivesTheTablesOfTheTreeRead) {
    // Folders of the root are read by different workers and finish out of tree order: "Big" is
    // read longest and comes first, so its notes keep the names the later folders and the root
    // share with it. Names differ only in case, folders nest, and kinds mix.
    for (int big : {30, 5000}) {
        testing::KnobFs fs;
        auto put = [&](const std::string& path) { ASSERT_TRUE(fs.write(path, "x").ok()) << path; };
        for (int k = 0; k < big; ++k) put("Big/Deep/Note " + std::to_string(k) + ".md");
        put("Big/Shared.md");
        put("Big/pic.png");
        put("Big/Big.md");
        for (int f = 0; f < 9; ++f) {
            const std::string folder = (f % 2 ? "small " : "Small ") + std::to_string(f);
            put(folder + "/shared.MD");
            put(folder + "/Note " + std::to_string(f) + ".txt");
            put(folder + "/PIC.png");
            put(folder + "/Board " + std::to_string(f) + ".canvas");
            put(folder + "/Inner/Shared.markdown");
        }
        put("Shared.md");
        put("pic.png");
        put("Board 3.canvas");
        const VaultTree plain = read_vault_tree(fs);
        const LinkLookup plain_links = build_link_lookup("/v", plain.nodes);
        for (unsigned workers : {1u, 3u, 8u}) {
            const VaultTreeLinks read = read_vault_tree_with_links(fs, "/v", workers);
            EXPECT_EQ(tree_text(read.tree.nodes), tree_text(plain.nodes)) << big << " " << workers;
            EXPECT_EQ(read.links.files.size(), plain_links.files.size()) << big << " " << workers;
            EXPECT_EQ(table_texts(read.links.note_paths), table_texts(plain_links.note_paths)) << big << " " << workers;
            EXPECT_EQ(table_texts(read.links.note_names), table_texts(plain_links.note_names)) << big << " " << workers;
            EXPECT_EQ(table_texts(read.links.file_names), table_texts(plain_links.file_names)) << big << " " << workers;
            EXPECT_EQ(*read.links.note_names.at("shared"), "/v/Big/Shared.md") << big << " " << workers;
            EXPECT_EQ(*read.links.file_names.at("pic.png"), "/v/Big/pic.png") << big << " " << workers;
            EXPECT_EQ(*read.links.file_names.at("board 3"), "/v/small 3/Board 3.canvas") << big << " " << workers;
            EXPECT_EQ(*read.links.note_paths.at("shared"), "/v/Shared.md") << big << " " << workers;
            EXPECT_EQ(read.links.root, "/v");
            expect_keys_point_into_files(read.links);
        }
    }
}

TEST(LinkLookup, ReadWithTheTreeHandsOnAShortage) {
    // A folder whose listing runs out of memory ends the read on whichever worker lists it, in
    // the root or deeper down, and the shortage reaches the caller.
    for (const char* starved : {"A", "M", "Z"}) {
        testing::KnobFs fs;
        for (const char* folder : {"A", "M", "Z"}) {
            for (int k = 0; k < 3000; ++k) ASSERT_TRUE(fs.write(std::string(folder) + "/n" + std::to_string(k) + ".md", "x").ok());
        }
        fs.out_of_memory.insert(starved);
        for (unsigned workers : {1u, 2u, 3u}) {
            EXPECT_THROW(read_vault_tree_with_links(fs, "/v", workers), std::bad_alloc) << starved << " " << workers;
        }
        fs.out_of_memory = {"Z/deeper"};
        ASSERT_TRUE(fs.write("Z/deeper/x.md", "x").ok());
        EXPECT_THROW(read_vault_tree_with_links(fs, "/v", 3), std::bad_alloc) << starved;
    }
}

}  // namespace
}  // namespace tavrik
