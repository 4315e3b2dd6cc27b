#include <gtest/gtest.h>

#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "editor/menus/link_menu.h"
#include "editor/menus/slash_menu.h"

namespace tavrik {
namespace {

std::vector<std::string> titles(const std::vector<const SlashItem*>& rows) {
    std::vector<std::string> out;
    for (const auto* r : rows) out.push_back(r->title);
    return out;
}

TEST(SlashMenu, RankingTable) {
    const auto& items = slash_catalogue();
    const auto catalogue = block_catalogue();
    ASSERT_EQ(catalogue.size(), 32u);
    struct Case {
        const char* typed;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"h",
         {"Heading 1", "Heading 2", "Heading 3", "Highlight", "Divider", "Math block", "Inline math",
          "Strikethrough"}},
        {" CALL ",
         {"Note callout", "Tip callout", "Info callout", "Warning callout", "Danger callout",
          "Question callout", "Success callout", "Foldable callout"}},
        {"zzz", {}},
        {"todo", {"Task"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(slash_items_matching(c.typed, items, catalogue)), c.want) << c.typed;
    EXPECT_EQ(slash_items_matching("", items, catalogue).size(), 32u);
    // Ids the catalogue names but the items lack are left out.
    std::vector<SlashItem> few = {items[0]};
    EXPECT_EQ(slash_items_matching("", few, catalogue).size(), 1u);
}

TEST(SlashMenu, PrepareSnippetTable) {
    struct Case {
        const char* name;
        const char* snippet;
        bool block;
        bool blank_before;
        PreparedSnippet want;
    };
    const Case cases[] = {
        {"table after text starts a line", "| $0 | Column |", true, false, {"\n|  | Column |", 3}},
        {"block at line start", "- [ ] $0", true, true, {"- [ ] ", 6}},
        {"inline math caret between dollars", "$$0$", false, false, {"$$", 1}},
        {"no marker: caret at end", "é—", true, true, {"é—", 2}},
        {"only the first marker", "$0a$0", false, true, {"a$0", 0}},
        {"chars, not bytes", "ééé$0", false, true, {"ééé", 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply_slash_item(c.snippet, c.block, c.blank_before), c.want) << c.name;
}

TEST(SlashMenu, ExpandDateTime) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(expand_date_time_at("{date} {time} {date}", 1'788'796'740),
              "2026-09-07 15:59 2026-09-07");
    EXPECT_EQ(expand_date_time_at("none", 0), "none");
}

VaultTreeNode file(std::string path) {
    std::filesystem::path p = "/v/" + path;
    std::string name = p.stem().string();
    return VaultTreeNode{name, p, std::nullopt};
}

VaultTreeNode folder(std::string path, std::vector<VaultTreeNode> children) {
    return VaultTreeNode{path, "/v/" + path, std::move(children)};
}

struct Vault {
    std::vector<VaultTreeNode> tree;
    VaultIndex index;
};

Vault sample_vault() {
    Vault v;
    v.tree = {folder("work", {file("work/Plan.md"), file("work/Roadmap-draft.md")}),
              folder("home", {file("home/Plan.md")}),
              file("Groceries.md"),
              file("Ideas.md"),
              file("picture.png")};
    set_note_looks(v.index, "/v/Ideas.md", std::string("#ff0000"), std::nullopt,
                   std::string("Big ideas"));
    return v;
}

std::vector<std::pair<std::string, int>> rows_of(const std::vector<LinkCandidate>& rows) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& r : rows) out.emplace_back(r.link_text, r.rank);
    return out;
}

TEST(LinkMenu, CandidatesRankedAndNamed) {
    const Vault v = sample_vault();
    using R = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* typed;
        R want;
    };
    const Case cases[] = {
        // Empty: every note, shortest titles first.
        // Empty: every note, shortest titles first, then by bytes; equal titles keep tree order.
        {"", {{"work/Plan", 0}, {"home/Plan", 0}, {"Ideas", 0}, {"Groceries", 0}, {"Roadmap-draft", 0}}},
        {"pl", {{"work/Plan", 0}, {"home/Plan", 0}}},
        {"draft", {{"Roadmap-draft", 1}}},                // a word after "-"
        {"an", {{"work/Plan", 2}, {"home/Plan", 2}}},     // contained
        {"pln", {{"work/Plan", 3}, {"home/Plan", 3}}},    // letters in order
        {"ideas", {{"Ideas", 0}}},                        // by name though titled
        {"big", {{"Ideas", 0}}},                          // by title
        {"wor", {{"work/Plan", 2}, {"Roadmap-draft", 2}}},  // the path holds it
        {"qqq", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows_of(rank_link_candidates(c.typed, v.tree, v.index, "/v")), c.want) << c.typed;
    const auto work = rank_link_candidates("wor", v.tree, v.index, "/v");
    ASSERT_EQ(work.size(), 2u);  // work/Plan and work/Roadmap-draft by their paths
    EXPECT_EQ(work[0].link_text, "work/Plan");
    EXPECT_EQ(work[0].folder, "work");
    const auto ideas = rank_link_candidates("big", v.tree, v.index, "/v");
    EXPECT_EQ(ideas[0].title, "Big ideas");
    ASSERT_TRUE(ideas[0].color);
    EXPECT_EQ(ideas[0].color->r, 255);
}

TEST(LinkMenu, TheRootNoteOfANameComesBeforeOneInAFolder) {
    // The tree lists folders first, as the sidebar does.
    const std::vector<VaultTreeNode> tree = {folder("Projects", {file("Projects/Ideas.md")}), file("Ideas.md")};
    VaultIndex index;
    const auto rows = rank_link_candidates("Ide", tree, index, "/v");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, "/v/Ideas.md");
    EXPECT_EQ(rows[0].link_text, "Ideas");
    EXPECT_EQ(rows[1].link_text, "Projects/Ideas");
}

TEST(LinkMenu, EmbedsOfferPicturesPdfsBoardsAndDrawings) {
    const std::vector<VaultTreeNode> tree = {
        folder("media", {file("media/pic.svg"), file("media/scan.pdf")}), file("Plan.md"), file("Board.canvas"),
        file("Sketch.excalidraw"), file("notes.zip"), file("pic.md")};
    VaultIndex index;
    const struct {
        const char* typed;
        bool embed;
        std::vector<std::string> want;  // link texts, in order
    } cases[] = {
        {"pic.svg", true, {"pic.svg"}},
        {"pic", false, {"pic"}},  // a link offers notes only
        {"pic", true, {"pic", "pic.svg"}},
        {"", true, {"pic", "Plan", "pic.svg", "scan.pdf", "Board.canvas", "Sketch.excalidraw"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const LinkCandidate& row : rank_link_candidates(c.typed, tree, index, "/v", {}, c.embed))
            got.push_back(row.link_text);
        EXPECT_EQ(got, c.want) << c.typed << (c.embed ? " (embed)" : "");
    }
    // The picture already there leaves no row for a new note of that name.
    EXPECT_FALSE(new_note_option("pic.svg", rank_link_candidates("pic.svg", tree, index, "/v", {}, true)));
}

TEST(LinkMenu, AtMostFiftyRows) {
    std::vector<VaultTreeNode> tree;
    for (int i = 0; i < 70; ++i) tree.push_back(file("n" + std::to_string(i) + ".md"));
    VaultIndex index;
    const auto rows = rank_link_candidates("", tree, index, "/v");
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0].title, "n0");  // shortest first, then bytes
    EXPECT_EQ(rows[10].title, "n10");
}

TEST(LinkMenu, NewNoteRow) {
    const Vault v = sample_vault();
    const auto rows = rank_link_candidates("plan", v.tree, v.index, "/v");
    EXPECT_FALSE(new_note_option("PLAN", rows));      // equals a title
    EXPECT_FALSE(new_note_option("work/plan", rows));  // equals a link text
    EXPECT_FALSE(new_note_option("   ", rows));
    EXPECT_EQ(new_note_option(" Trip ", {}), "Trip");
    EXPECT_EQ(new_note_row_label("Trip"), "Link to a new note \u201cTrip\u201d");
}

TEST(LinkMenu, TargetTextAndStems) {
    const Vault v = sample_vault();
    EXPECT_EQ(link_target_text("/v/work/Plan.md", v.tree, "/v"), "work/Plan");
    EXPECT_EQ(link_target_text("/v/Ideas.md", v.tree, "/v"), "Ideas");
    EXPECT_EQ(link_file_stem("a.b.md"), "a.b");
    EXPECT_EQ(link_file_stem(".hidden"), ".hidden");
    EXPECT_EQ(link_file_stem(".."), "..");
    EXPECT_EQ(link_file_stem("plain"), "plain");
    EXPECT_EQ(link_path_text("/v/v1.2/Note.md", "/v/"), "v1.2/Note");
    EXPECT_TRUE(chars_in_order("plan", "p l n"));
    EXPECT_FALSE(chars_in_order("plan", "np"));
    EXPECT_TRUE(chars_in_order("été", "tt") == false);
    EXPECT_TRUE(chars_in_order("été", "éé"));
}

}  // namespace
}  // namespace tavrik
