#include "core/vault/index_queries.h"
#include "core/vault/graph_data.h"
#include "core/vault/link_mentions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fs/mem_fs.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

// Every distinct name that the index's links point at.
std::unordered_set<std::string> linked_note_names(const VaultIndex& index) {
    std::unordered_set<std::string> names;
    for (const auto& [id, entry] : index.entries) {
        for (const std::string& link : entry.links) names.insert(linked_note_name(link));
    }
    return names;
}

using PathList = std::vector<std::filesystem::path>;

// A vault in memory with its tree, link lookup and an index built from the notes' texts.
struct IndexedVault {
    MemFs fs{"/v"};
    VaultTree tree;
    LinkLookup lookup;
    VaultIndex index;

    explicit IndexedVault(std::initializer_list<std::pair<const char*, const char*>> files) {
        for (const auto& [path, text] : files) EXPECT_TRUE(fs.write(path, text).ok()) << path;
        tree = read_vault_tree(fs);
        lookup = build_link_lookup("/v", tree.nodes);
        std::vector<const VaultTreeNode*> notes;
        collect_note_nodes(tree.nodes, notes);
        for (const VaultTreeNode* note : notes) {
            auto vault_path = vault_path_of("/v", note->path);
            index_insert(index, note->path, build_note_entry(fs.read(*vault_path).value()));
        }
    }
};

// The name a link points at: its name part, decoded, after its last folder, without ".md",
// lower-cased; white space trimmed only at the ends of the whole name part.
TEST(IndexQueries, ALinksNoteNameIsItsLastPartLowerCased) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Tea", "tea"},
        {"  Tea  ", "tea"},
        {"Tea |leaf", "tea"},
        {"TEA#Brewing", "tea"},
        {"folder/Tea.md", "tea"},
        {"a/b\\Tea.md|x", "tea"},
        {"folder/ Tea ", " tea"},
        {"folder/   ", ""},
        {"  /Tea", "tea"},
        {"Folder%20One/Note%20Two.md", "note two"},
        {"a%2FTea", "tea"},
        {"x/y%2Fz%5Cw.md", "w"},
        // An escape anywhere that decodes to a control byte or to invalid UTF-8 leaves the whole
        // link as written, folders included.
        {"F%01x/Name%20x.md", "name%20x"},
        {"F%FF/Name%20x.md", "name%20x"},
        {"x/Name%1F", "name%1f"},
        {"F%C3%A9/N%C3%A9.md", "n\u00e9"},
        {"\u00e4%20/b%20c", "b c"},
        {" T%65a ", "tea"},
        {"\u00A0Tea\u00A0", "tea"},
        {"Äpfel", "äpfel"},
        {"Tea.md.md", "tea.md"},
        {"#Only heading", ""},
        {"", ""},
    };
    for (const auto& [link, name] : cases) EXPECT_EQ(linked_note_name(link), name) << link;
}

TEST(IndexQueries, ShiftedEditsApplyToTheSpanTheyCover) {
    const std::string text = "one two three four";
    const std::vector<TextEdit> edits = {{4, 7, "2"}, {8, 13, ""}, {14, 14, "and "}};
    const std::vector<TextEdit> shifted = shift_edits(edits, 4);
    ASSERT_EQ(shifted.size(), 3u);
    const std::size_t expected[][2] = {{0, 3}, {4, 9}, {10, 10}};
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        EXPECT_EQ(shifted[i].start, expected[i][0]);
        EXPECT_EQ(shifted[i].end, expected[i][1]);
        EXPECT_EQ(shifted[i].replacement, edits[i].replacement);
    }
    // Applied to the span from the first edit's start, they give what the whole text gets there.
    const std::string span = apply_text_edits(std::string_view(text).substr(4, 10), shifted);
    EXPECT_EQ(text.substr(0, 4) + span + text.substr(14), apply_text_edits(text, edits));
    EXPECT_TRUE(shift_edits({}, 9).empty());
    EXPECT_EQ(shift_edits(edits, 0)[1].start, 8u);
}

TEST(IndexQueries, NotesWithTag) {
    IndexedVault v({{"a.md", "#proj"}, {"b.md", "#PROJ"}, {"c.md", "#proj/alpha #proj"}, {"d.md", "#projects"},
             {"e.md", "#other"}});
    EXPECT_EQ(notes_with_tag(v.index, "#Proj"), (PathList{"/v/a.md", "/v/b.md", "/v/c.md"}));
    EXPECT_EQ(notes_with_tag(v.index, "proj/alpha"), (PathList{"/v/c.md"}));
    EXPECT_TRUE(notes_with_tag(v.index, "nothing").empty());
    EXPECT_EQ(sorted_tags(v.index), (std::vector<TagCount>{{"other", 1}, {"proj", 3}, {"proj/alpha", 1}, {"projects", 1}}));
}

// Tags come in the byte order of their keys, also where keys share their first eight bytes,
// one key is the start of another, or a byte is past ASCII.
TEST(IndexQueries, TagsInTheOrderOfTheirKeys) {
    VaultIndex index;
    const std::vector<std::string> names = {"areaone/x", "areaone/", "areaone", "areaon", "areaone/b", "b",
                                            "areaonezz", "\xc3\xa9t\xc3\xa9", "a\x7f", "A", "areaone/ab", "zz"};
    for (std::size_t i = 0; i < names.size(); ++i)
        index.tags[tag_key(names[i])] = TagNotes{names[i], {}};
    std::vector<std::string> keys;
    for (const auto& [key, notes] : index.tags) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> got;
    for (const TagCount& t : sorted_tags(index)) got.push_back(tag_key(t.name));
    EXPECT_EQ(got, keys);
}

TEST(IndexQueries, PathOrderIsByComponent) {
    IndexedVault v({{"a/b.md", "#t"}, {"a-b.md", "#t"}, {"a.md", "#t"}, {"B.md", "#t"}});
    // "a/b" before "a-b" although "/" is greater than "-" as a byte.
    EXPECT_EQ(notes_with_tag(v.index, "t"), (PathList{"/v/B.md", "/v/a/b.md", "/v/a-b.md", "/v/a.md"}));
}

TEST(IndexQueries, Backlinks) {
    IndexedVault v({{"Target.md", "[[Target]] links itself"},
             {"from/one.md", "[[Target]]"},
             {"from/two.md", "[see](../Target.md) and [[target#part|x]]"},
             {"other/Target.md", "a namesake"},
             {"other/near.md", "[[Target]] resolves next to it"},
             {"three.md", "![[Target.md]]"},
             {"four.md", "[[Targets]] [[My%20Target]]"}});
    EXPECT_EQ(backlinks(v.index, v.lookup, "/v/Target.md"),
              (PathList{"/v/from/one.md", "/v/from/two.md", "/v/three.md"}));
    EXPECT_EQ(backlinks(v.index, v.lookup, "/v/other/Target.md"), (PathList{"/v/other/near.md"}));
    EXPECT_TRUE(backlinks(v.index, v.lookup, "/v/nowhere.md").empty());
}

TEST(IndexQueries, LinkGraph) {
    IndexedVault v({{"a.md", "[[b]] [[b]] [[a]]"}, {"b.md", "[[a]]"}, {"c.md", "[[a]] [[missing]] [[pic.png]]"},
             {"pic.png", ""}});
    const GraphData graph = graph_data(v.index, v.lookup);
    EXPECT_EQ(graph.notes, (PathList{"/v/a.md", "/v/b.md", "/v/c.md"}));
    EXPECT_EQ(graph.edges, (std::vector<GraphEdge>{{0, 1}, {0, 2}}));
}

TEST(IndexQueries, UnlinkedAttachments) {
    IndexedVault v({{"a.md", "![[Photo.PNG]] [[folder/doc.pdf]] [x](my%20photo.png.bak)"},
             {"photo.png", ""},
             {"f/doc.pdf", ""},
             {"my photo.png", ""},
             {"lonely.png", ""},
             {"on-board.png", ""},
             {"b.canvas", "{}"},
             {"sketch.excalidraw", "{}"}});
    std::vector<std::string> boards{"{\"file\":\"ON-BOARD.png\"}"};
    EXPECT_EQ(unlinked_attachments(v.index, v.tree.nodes, boards), (PathList{"/v/lonely.png"}));
    EXPECT_EQ(unlinked_attachments(v.index, v.tree.nodes, {}), (PathList{"/v/lonely.png", "/v/on-board.png"}));
}

TEST(IndexQueries, LinkCandidatesAndWaypoints) {
    IndexedVault v({{"a.md", "![[My%20Photo.png]]"}, {"b.md", "[[photos]]"}, {"c.md", "no links\n%% Waypoint %%"},
                    {"d.md", "[[\u00C9PHOTO Day]]"}, {"e.md", "[[Big PHOTOgraph]]"}});
    EXPECT_EQ(link_candidates(v.index, "my photo.png"), (PathList{"/v/a.md"}));
    // Plain links are matched in place, whatever their case; others once decoded and lower-cased.
    EXPECT_EQ(link_candidates(v.index, "photo"), (PathList{"/v/a.md", "/v/b.md", "/v/d.md", "/v/e.md"}));
    EXPECT_EQ(link_candidates(v.index, "graph"), (PathList{"/v/e.md"}));
    EXPECT_EQ(link_candidates(v.index, "\u00E9photo day"), (PathList{"/v/d.md"}));
    EXPECT_EQ(link_candidates(v.index, "big photograph and more"), PathList{});
    EXPECT_EQ(link_candidates(v.index, ""), (PathList{"/v/a.md", "/v/b.md", "/v/d.md", "/v/e.md"}));  // every note with a link
    EXPECT_EQ(notes_with_waypoint(v.index), (PathList{"/v/c.md"}));
}

// An index of tens of thousands of notes is looked at by runs of its table on several threads:
// every note taken, each once, in order.
TEST(IndexQueries, LinkCandidatesOfALargeIndex) {
    VaultIndex index;
    PathList linking, waypoints;
    for (int i = 0; i < 40'000; ++i) {
        const std::string path = "/v/n" + std::to_string(i) + ".md";
        NoteEntry entry;
        entry.links = {i % 7 == 0 ? "Target" : "Other " + std::to_string(i)};
        entry.has_waypoint = i % 1000 == 3;
        index_insert(index, path, std::move(entry));
        if (i % 7 == 0) linking.emplace_back(path);
        if (i % 1000 == 3) waypoints.emplace_back(path);
    }
    std::sort(linking.begin(), linking.end());
    std::sort(waypoints.begin(), waypoints.end());
    EXPECT_EQ(link_candidates(index, "target"), linking);
    EXPECT_EQ(notes_with_waypoint(index), waypoints);
}

// Among notes that link to notes named alike, the digests' look takes exactly the notes a walk of
// every link takes: a longer name holding the needle, another case, an escape, a folder, and
// not a shorter name or one that differs in a digit.
TEST(IndexQueries, LinkCandidatesAmongNotesNamedAlike) {
    VaultIndex index;
    const std::vector<std::string> mentioning{"Note 333333", "NOTE 333333|the plan", "Note%20333333.md",
                                              "Folder 3/Note 333333#Details", "Note 3333331", "note 333333.md"};
    const std::vector<std::string> others{"Note 33333", "Note 333334", "Note 3 333333", "Note333333", "Note 33%203333"};
    PathList expected;
    for (int i = 0; i < 30'000; ++i) {
        const std::string path = "/v/Folder " + std::to_string(i % 10) + "/Note " + std::to_string(i) + ".md";
        NoteEntry entry;
        entry.links = {"Note " + std::to_string((i + 1) % 30'000), "Note " + std::to_string((i * 7919) % 1'000'000)};
        if (i % 1000 == 17) entry.links.push_back(mentioning[(i / 1000) % mentioning.size()]);
        if (i % 1000 == 500) entry.links.push_back(others[(i / 1000) % others.size()]);
        if (std::any_of(entry.links.begin(), entry.links.end(),
                        [](const std::string& link) { return link_mentions(link, "note 333333"); }))
            expected.emplace_back(path);
        index_insert(index, path, std::move(entry));
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_GE(expected.size(), 30u);
    EXPECT_EQ(link_candidates(index, "note 333333"), expected);
}

TEST(IndexQueries, LinkedNoteNames) {
    IndexedVault v({{"a.md", "[[Folder/My Note.md#Part|alias]] [[x\\Y.MD]] [[ Spaced ]] [[Z%C3%A9]]"}});
    EXPECT_EQ(linked_note_names(v.index), (std::unordered_set<std::string>{"my note", "y.md", "spaced", "zé"}));
}

// Each note counts once per name, whatever the spelling (heading, alias, folder, case, escape);
// a link to a heading of the note itself names none.
TEST(IndexQueries, InboundLinkCountsCountEachNoteOncePerName) {
    IndexedVault v({{"a.md", "[[Target]] [[target#Part]] [[Other|alias]] [[#Heading]]"},
             {"b.md", "[[folder/TARGET.md]] [[Zé]]"},
             {"c.md", "[[Z%C3%89]]"}});
    const InboundLinks& counts = v.index.inbound.links();
    EXPECT_EQ(counts.count("target"), 2u);
    EXPECT_EQ(counts.count("other"), 1u);
    EXPECT_EQ(counts.count("zé"), 2u);
    EXPECT_EQ(counts.count("heading"), 0u);
    EXPECT_EQ(counts.size(), 3u);
}

TEST(IndexQueries, NotesWithProperty) {
    IndexedVault v({{"done.md", "---\nstatus: done\n---\n"},
             {"list.md", "---\nstatus: [open, DONE]\n---\n"},
             {"open.md", "---\nStatus: open\n---\n"},
             {"empty.md", "---\nstatus:\n---\n"},
             {"rating.md", "---\nrating: 3.0\n---\n"},
             {"none.md", "no front matter"},
             {"big.md", ("---\nstatus: done\nfill: " + std::string(5000, 'x') + "\n---\n").c_str()}});
    struct Case {
        const char* key;
        std::optional<std::string_view> value;
        PathList expected;
    } cases[] = {
        {"Status", " \"Done\" ", {"/v/done.md", "/v/list.md"}},
        {"status", std::nullopt, {"/v/done.md", "/v/empty.md", "/v/list.md", "/v/open.md"}},
        {"rating", "3", {"/v/rating.md"}},
        {"rating", "'+3e0'", {"/v/rating.md"}},
        {"rating", "inf", {}},
        {"missing", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notes_with_property(v.index, c.key, c.value), c.expected) << c.key << " " << c.value.value_or("-");
    }
}

TEST(IndexQueries, NoteDates) {
    MemFs fs("/v");
    ASSERT_TRUE(fs.write("n.md", "---\ncreated: 2024-01-02\nmodified: 2024-02-03\n---\nTwo words — and 42 !!").ok());
    ASSERT_TRUE(fs.write("empty.md", "---\ndate: today\n---\n").ok());
    ASSERT_TRUE(fs.write("b.canvas", "{}").ok());
    auto n = note_dates(fs, "n.md");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->words, 4u);
    EXPECT_EQ(n->created_property, "2024-01-02");
    EXPECT_EQ(n->updated_property, "2024-02-03");
    EXPECT_TRUE(n->modified && *n->modified > 1'600'000'000);
    auto empty = note_dates(fs, "empty.md");
    EXPECT_EQ(empty->words, 0u);
    EXPECT_EQ(empty->created_property, "today");
    ASSERT_TRUE(fs.write("bom.md", "\xEF\xBB\xBF---\nupdated: 2024-05-06\n---\none two").ok());
    auto bom = note_dates(fs, "bom.md");
    EXPECT_EQ(bom->updated_property, "2024-05-06");
    EXPECT_EQ(bom->words, 2u);
    auto board = note_dates(fs, "b.canvas");
    EXPECT_EQ(board->size, 2u);
    EXPECT_FALSE(board->words || board->created_property || board->updated_property);
    EXPECT_FALSE(note_dates(fs, "missing.md"));
}

TEST(IndexQueries, SmallHelpers) {
    EXPECT_EQ(link_name_part("  Note #Heading|alias"), "Note");
    EXPECT_EQ(link_name_part("A|b#c"), "A");
    EXPECT_EQ(apply_text_edits("hello world", {}), "hello world");
    std::vector<TextEdit> edits{{0, 0, ">"}, {0, 5, "HELLO"}, {6, 11, "there"}, {11, 11, "!"}};
    EXPECT_EQ(apply_text_edits("hello world", edits), ">HELLO there!");
}

TEST(IndexQueries, IsFileLooksOnlyInsideTheVault) {
    MemFs fs("/v");
    ASSERT_TRUE(fs.write("dir/a.md", "x").ok());
    EXPECT_TRUE(is_file(fs, "/v/dir/a.md"));
    EXPECT_FALSE(is_file(fs, "/v/dir"));
    EXPECT_FALSE(is_file(fs, "/v/dir/none.md"));
    // A path from outside the vault is never probed on the system.
    EXPECT_FALSE(is_file(fs, "/etc/passwd"));
    EXPECT_FALSE(is_file(fs, "/v/../etc/passwd"));
}

}  // namespace
}  // namespace tavrik
