#include "core/vault/vault_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <unordered_set>

#include "core/vault/link_lookup.h"
#include "core/vault/tests/test_fs.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

using testing::KnobFs;

// "name" for a file, "name(child child)" for a folder.
std::string shape(const std::vector<VaultTreeNode>& nodes) {
    std::string out;
    for (const auto& n : nodes) {
        if (!out.empty()) out += " ";
        out += n.name;
        if (n.children) out += "(" + shape(*n.children) + ")";
    }
    return out;
}

void put(Fs& fs, std::initializer_list<const char*> paths) {
    for (const char* p : paths) ASSERT_TRUE(fs.write(p, "x").ok()) << p;
}

TEST(VaultTree, LeavesOutDotNamesAndNamesFilesByKind) {
    KnobFs fs;
    put(fs, {".tavrik/order.tdo", ".git/HEAD", "a.md", "B/c.canvas", "B/d.png", "B/e.Excalidraw",
             "B/.hidden.md", "f.txt.bak"});
    VaultTree tree = read_vault_tree(fs);
    EXPECT_EQ(shape(tree.nodes), "B(c d.png e) a f.txt.bak");
    EXPECT_EQ(tree.nodes[0].path, std::filesystem::path("/v/B"));
    EXPECT_EQ((*tree.nodes[0].children)[1].path, std::filesystem::path("/v/B/d.png"));
    EXPECT_TRUE(tree.unaddressable.empty());
    // The one note left out for its dot is kept to be told; dot folders and other files aren't.
    EXPECT_EQ(tree.dot_notes, (std::vector<std::filesystem::path>{"/v/B/.hidden.md"}));
    // One listing per folder read (root and B), and nothing else asked of the file system.
    EXPECT_EQ(fs.list_calls.load(), 2);
    EXPECT_EQ(fs.metadata_calls, 0);
}

TEST(VaultTree, SiblingOrder) {
    KnobFs fs;
    fs.reverse_listing = true;  // listing gives: b/, alpha.md, Zeta.md, Beta/, B/
    put(fs, {"Zeta.md", "alpha.md", "Beta/x.md", "b/y.md", "B/z.md"});
    VaultTree tree = read_vault_tree(fs);
    // Folders first; b and B compare equal and keep the listing's order.
    EXPECT_EQ(shape(tree.nodes), "b(y) B(z) Beta(x) alpha Zeta");

    KnobFs unicode;
    // "É" lower-cases above "z"; "İ" lower-cases to "i" and U+0307, which sorts after "ia".
    put(unicode, {"\xC3\x89" "clair.md", "zebra.md", "i.md", "\xC4\xB0" ".md", "ia.md"});
    EXPECT_EQ(shape(read_vault_tree(unicode).nodes), "i ia \xC4\xB0 zebra \xC3\x89" "clair");

    // Names alike in their first eight bytes, or shorter than that, or beginning it with bytes
    // above ASCII, sort by all of their bytes.
    KnobFs alike;
    alike.reverse_listing = true;
    put(alike, {"Notebook 10.md", "notebook 1.md", "Notebook.md", "Note.md", "notebook 2.md", "Notebook 1x.md",
                "Noteb.md", "\xC3\xA9t\xC3\xA9 ab.md", "\xC3\xA9t\xC3\xA9 a.md", "\xC3\xA9t.md"});
    EXPECT_EQ(shape(read_vault_tree(alike).nodes),
              "Note Noteb Notebook notebook 1 Notebook 10 Notebook 1x notebook 2 \xC3\xA9t \xC3\xA9t\xC3\xA9 a "
              "\xC3\xA9t\xC3\xA9 ab");
}

TEST(VaultTree, OddEntries) {
    KnobFs fs;
    put(fs, {"a:b.md", "c\\d.md", "ok.md", "linked/inner.md", "locked/secret.md", " padded.md"});
    fs.links.insert("linked");
    fs.unlistable.insert("locked");
    VaultTree tree = read_vault_tree(fs);
    EXPECT_EQ(shape(tree.nodes), "locked()  padded linked ok");
    EXPECT_EQ(tree.nodes[1].path, std::filesystem::path("/v/ padded.md"));  // addressed exactly
    EXPECT_FALSE(tree.nodes[2].children.has_value());  // a link to a folder is a file
    EXPECT_EQ(tree.unaddressable, (std::vector<std::filesystem::path>{"/v/a:b.md", "/v/c\\d.md"}));
}

TEST(VaultTree, FolderWithBlanksListsItsOwnChildren) {
    KnobFs fs;
    put(fs, {" sp /in.md", "sp/other.md"});
    EXPECT_EQ(shape(read_vault_tree(fs).nodes), " sp (in) sp(other)");
}

TEST(VaultTree, OnDisk) {
    auto dir = std::filesystem::temp_directory_path() / ("tavrik_disk_tree_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / ".tavrik");
    std::filesystem::create_directories(dir / "Notes");
    std::ofstream(dir / "Notes" / "Plan.md") << "x";
    std::ofstream(dir / "a:b.md") << "x";
    std::ofstream(dir / ".tavrik" / "order.tdo") << "x";
    std::filesystem::create_directory_symlink(dir / "Notes", dir / "Linked");
    DiskFs fs(dir);
    VaultTree tree = read_vault_tree(fs);
    EXPECT_EQ(shape(tree.nodes), "Notes(Plan) Linked");
    EXPECT_EQ(tree.unaddressable, (std::vector<std::filesystem::path>{dir / "a:b.md"}));
    std::filesystem::remove_all(dir);
}

// Every field of every node, depth first.
std::string described(const std::vector<VaultTreeNode>& nodes) {
    std::string out;
    for (const auto& n : nodes) {
        out += n.name + "|" + n.path.native() + "|" + std::to_string(n.folder_note_at) + (n.unreadable ? "|u" : "") + "\n";
        if (n.children) out += "(\n" + described(*n.children) + ")\n";
    }
    return out;
}

TEST(VaultTree, ReadInParallelGivesTheSameTree) {
    auto dir = std::filesystem::temp_directory_path() / ("tavrik_parallel_tree_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto file = [&](const std::filesystem::path& rel) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << "x";
    };
    for (int f = 0; f < 12; ++f) {
        const std::string folder = "Folder " + std::to_string(f);
        file(folder + "/" + folder + ".md");
        for (int n = 0; n < 5; ++n) file(folder + "/Note " + std::to_string(n) + ".md");
        if (f % 3 == 0) file(folder + "/Deeper/Deeper.md");
        if (f % 4 == 0) file(folder + "/odd:" + std::to_string(f) + ".md");
    }
    file("b/y.md");
    file("B/z.md");
    file("loose.md");
    file("a:b.md");
    file(".plan.md");
    file("Folder 7/.draft.md");
    file(".obsidian/x.md");
    ASSERT_EQ(::mkfifo((dir / "Folder 5" / "pipe.md").c_str(), 0600), 0);
    DiskFs fs(dir);
    const VaultTree plain = read_vault_tree(fs);
    ASSERT_EQ(plain.unaddressable.size(), 4u);
    ASSERT_EQ(plain.unreadable.size(), 1u);
    EXPECT_EQ(plain.dot_notes, (std::vector<std::filesystem::path>{dir / ".plan.md", dir / "Folder 7/.draft.md"}));
    for (unsigned workers : {1u, 3u, 16u}) {
        const VaultTree parallel = read_vault_tree_in_parallel(fs, workers);
        EXPECT_EQ(described(parallel.nodes), described(plain.nodes)) << workers << " workers";
        EXPECT_EQ(parallel.unaddressable, plain.unaddressable) << workers << " workers";
        EXPECT_EQ(parallel.unreadable, plain.unreadable) << workers << " workers";
        EXPECT_EQ(parallel.dot_notes, plain.dot_notes) << workers << " workers";
    }
    std::filesystem::remove_all(dir);
}

// Each node's disk path is its folder's joined with its name, whatever form the root takes.
TEST(VaultTree, NodePathsJoinTheRootAndNames) {
    for (const char* root : {"/v", "/v/", "/v//", "v", "./v"}) {
        KnobFs fs(root);
        put(fs, {"A/b.md", "A/C/d.png", "e.canvas"});
        const VaultTree tree = read_vault_tree(fs);
        const std::filesystem::path r(root);
        std::vector<std::string> paths;
        std::vector<const VaultTreeNode*> files;
        collect_attachment_nodes(tree.nodes, files);
        collect_note_nodes(tree.nodes, files);
        for (const VaultTreeNode* n : files) paths.push_back(n->path.native());
        paths.push_back(tree.nodes.at(0).path.native());
        paths.push_back(tree.nodes.back().path.native());
        EXPECT_EQ(paths, (std::vector<std::string>{(r / "A" / "C" / "d.png").native(), (r / "A" / "b.md").native(),
                                                   (r / "A").native(), (r / "e.canvas").native()}))
            << root;
    }
}

TEST(VaultTree, UnlistableRootGivesNothing) {
    KnobFs fs;
    put(fs, {"a.md"});
    fs.unlistable.insert("");
    EXPECT_TRUE(read_vault_tree(fs).nodes.empty());
}

TEST(VaultTree, WalksAndLookups) {
    KnobFs fs;
    put(fs, {"A/Note.md", "A/Deep/pic.png", "A/Deep/n.markdown", "A/b.canvas", "Note.md", "x.pdf"});
    VaultTree tree = read_vault_tree(fs);

    std::vector<std::string> notes;
    for (const auto* n : note_nodes(tree.nodes)) notes.push_back(n->path.native());
    EXPECT_EQ(notes, (std::vector<std::string>{"/v/A/Deep/n.markdown", "/v/A/Note.md", "/v/Note.md"}));

    std::vector<const VaultTreeNode*> attachments;
    collect_attachment_nodes(tree.nodes, attachments);
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0]->name, "pic.png");
    EXPECT_EQ(attachments[1]->name, "x.pdf");

    const VaultTreeNode* deep = find_tree_node(tree.nodes, "/v/A/Deep/pic.png");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->name, "pic.png");
    const VaultTreeNode* folder = find_tree_node(tree.nodes, "/v/A/Deep");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->is_folder());
    EXPECT_EQ(find_tree_node(tree.nodes, "/w/A"), nullptr);
    EXPECT_EQ(find_tree_node(tree.nodes, "/v/A/missing.md"), nullptr);
    // A path written with extra separators names the same node; a name that only begins another
    // names none.
    EXPECT_EQ(find_tree_node(tree.nodes, "/v/A//Deep/"), folder);
    EXPECT_EQ(find_tree_node(tree.nodes, "/v/A/Dee"), nullptr);
    EXPECT_EQ(find_tree_node(tree.nodes, "/v/A/Deep/pic.png/more"), nullptr);
    // A name found at one level is not taken for the same name at another.
    const VaultTreeNode* inner = find_tree_node(tree.nodes, "/v/A/Note.md");
    const VaultTreeNode* outer = find_tree_node(tree.nodes, "/v/Note.md");
    ASSERT_TRUE(inner && outer);
    EXPECT_EQ(inner->path.native(), "/v/A/Note.md");
    EXPECT_EQ(outer->path.native(), "/v/Note.md");
    EXPECT_EQ(find_tree_node(tree.nodes, "/v/Deep"), nullptr);

    EXPECT_EQ(tree_folder_children(tree.nodes, "/v", "/v"), &tree.nodes);
    const auto* children = tree_folder_children(tree.nodes, "/v", "/v/A/Deep");
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->size(), 2u);
    EXPECT_EQ(tree_folder_children(tree.nodes, "/v", "/v/a"), nullptr);  // letter case counts
    EXPECT_EQ(tree_folder_children(tree.nodes, "/v", "/v/x.pdf"), nullptr);
    EXPECT_EQ(tree_folder_children(tree.nodes, "/v", "/elsewhere"), nullptr);
}

TEST(VaultTree, LinkLookupTables) {
    KnobFs fs;
    put(fs, {"A/Note.md", "Note.md", "A/Pic.PNG", "Board.canvas", "\xC3\x89t\xC3\xA9.md", "x.y.md"});
    VaultTree tree = read_vault_tree(fs);
    const LinkLookup lookup = build_link_lookup("/v", tree.nodes);

    EXPECT_EQ(lookup.files.size(), 6u);
    EXPECT_EQ(*lookup.note_names.at("note"), "/v/A/Note.md");  // folder first
    EXPECT_EQ(*lookup.note_paths.at("a/note"), "/v/A/Note.md");
    EXPECT_EQ(*lookup.note_paths.at("note"), "/v/Note.md");
    EXPECT_EQ(*lookup.note_paths.at("x.y"), "/v/x.y.md");
    EXPECT_EQ(*lookup.note_paths.at("\xC3\xA9t\xC3\xA9"), "/v/\xC3\x89t\xC3\xA9.md");
    EXPECT_EQ(*lookup.file_names.at("pic.png"), "/v/A/Pic.PNG");
    EXPECT_EQ(*lookup.file_names.at("board"), "/v/Board.canvas");
    EXPECT_EQ(lookup.note_names.count("x.y"), 1u);
}

TEST(VaultTree, FileNameIndexes) {
    KnobFs fs;
    put(fs, {"pic.png", "z/pic.png", "z/only.png", ".tavrik/pic2.png"});
    FileNameIndex index = file_name_index(fs);
    EXPECT_EQ(index.at("pic.png"), std::filesystem::path("/v/pic.png"));
    EXPECT_EQ(index.at("only.png"), std::filesystem::path("/v/z/only.png"));
    EXPECT_EQ(index.count("pic2.png"), 0u);

    auto dir = std::filesystem::temp_directory_path() / ("tavrik_tree_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::create_directories(dir / ".git");
    std::ofstream(dir / "pic.png") << "a";
    std::ofstream(dir / "sub" / "pic.png") << "b";
    std::ofstream(dir / "sub" / "deep.png") << "c";
    std::ofstream(dir / ".git" / "x.png") << "d";
    FileNameIndex disk = folder_file_name_index(dir);
    EXPECT_EQ(disk.at("pic.png"), dir / "pic.png");
    EXPECT_EQ(disk.at("deep.png"), dir / "sub" / "deep.png");
    EXPECT_EQ(disk.count("x.png"), 0u);
    std::filesystem::remove_all(dir);
}


namespace folder_notes {

// The lookup as the sidebar, cards, favourites, breadcrumbs and waypoints each made it: the
// first child that is a note whose stem matches the folder's name.
const VaultTreeNode* walked(const VaultTreeNode& folder) {
    for (const VaultTreeNode& child : *folder.children) {
        if (!child.is_folder() && is_note_path(child.path.native()) && stem_matches(child.path.native(), folder.name))
            return &child;
    }
    return nullptr;
}

void expect_same_as_walk(const std::vector<VaultTreeNode>& nodes, const std::string& label) {
    for (const VaultTreeNode& node : nodes) {
        if (!node.is_folder()) {
            EXPECT_EQ(folder_note_of(node), nullptr) << label;
            continue;
        }
        EXPECT_EQ(folder_note_of(node), walked(node)) << label << ": " << node.path;
        expect_same_as_walk(*node.children, label);
    }
}

void forget_index(std::vector<VaultTreeNode>& nodes) {
    for (VaultTreeNode& node : nodes) {
        node.folder_note_at = VaultTreeNode::kFolderNoteUnknown;
        if (node.children) forget_index(*node.children);
    }
}

}  // namespace folder_notes

TEST(VaultTree, FolderNoteIndexAnswersAsTheWalk) {
    const std::string cafe_nfc = "Caf\xC3\xA9";
    const std::string cafe_nfd = "Cafe\xCC\x81";
    struct Case {
        std::vector<std::string> files;
        std::string folder;  // vault path of the folder asked about
        std::string expected;  // the folder note's file name, or "" for none
    };
    const std::vector<Case> cases = {
        {{"Notes/Notes.md", "Notes/other.md"}, "Notes", "Notes.md"},
        {{"Notes/a.md", "Notes/notes.MD"}, "Notes", "notes.MD"},
        {{"Notes/NOTES.txt"}, "Notes", "NOTES.txt"},
        {{"Notes/Notes.markdown", "Notes/Notes/x.md"}, "Notes", "Notes.markdown"},
        {{"Notes/Notes.png", "Notes/Notes.canvas", "Notes/Notes.md.bak", "Notes/Notes"}, "Notes", ""},
        {{"Notes/notes.md", "Notes/NOTES.md"}, "Notes", "NOTES.md"},
        {{cafe_nfc + "/" + cafe_nfc + ".md"}, cafe_nfc, cafe_nfc + ".md"},
        {{cafe_nfc + "/" + cafe_nfd + ".md"}, cafe_nfc, ""},
        {{cafe_nfd + "/" + cafe_nfc + ".md", cafe_nfd + "/" + cafe_nfd + ".md"}, cafe_nfd, cafe_nfd + ".md"},
        {{"\xC3\x89T\xC3\x89/\xC3\xA9t\xC3\xA9.md"}, "\xC3\x89T\xC3\x89", ""},
        {{"A/A.md", "A/B/B.md", "A/B/A.md"}, "A/B", "B.md"},
        {{"A/B/B.md"}, "A", ""},
        // A stem with a byte that is no UTF-8 matches through its lossy form, which is longer.
        {{"Bad\xEF\xBF\xBD/Bad\xFF.md", "Bad\xEF\xBF\xBD/Bad.md"}, "Bad\xEF\xBF\xBD", "Bad\xFF.md"},
    };
    for (const Case& c : cases) {
        KnobFs fs;
        for (const std::string& f : c.files) ASSERT_TRUE(fs.write(f, "x").ok()) << f;
        VaultTree tree = read_vault_tree(fs);
        const std::string label = c.files.front();
        folder_notes::expect_same_as_walk(tree.nodes, label);

        const VaultTreeNode* folder = find_tree_node(tree.nodes, std::filesystem::path("/v") / c.folder);
        ASSERT_NE(folder, nullptr) << label;
        const VaultTreeNode* note = folder_note_of(*folder);
        EXPECT_EQ(note ? note->path.filename().string() : std::string(), c.expected) << label;

        // Nodes never indexed (made by hand) get the walk's answer too.
        VaultTree unindexed = tree;
        folder_notes::forget_index(unindexed.nodes);
        folder_notes::expect_same_as_walk(unindexed.nodes, label + " unindexed");
    }
}

}  // namespace
}  // namespace tavrik
