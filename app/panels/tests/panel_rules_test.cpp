// The small rules the panels and the version history rely on: titles, stripped properties,
// plugin cards, plain data, folder breadcrumbs, boards in a tree and the search prefilter.
#include "app/panels/panel_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/notes/documents/save_document.h"
#include "app/panels/tests/search_candidates.h"
#include "core/search/search_index.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_scan.h"
#include "fs/mem_fs.h"
#include "ui/kit/paint/icon_pack.h"

namespace tavrik {
namespace {

// A text stays text, a list a list of texts; anything else the empty text.
PlainData property_to_data(const PropertyValue& value) {
    if (const auto* text = std::get_if<PropertyValue::Text>(&value.value)) return PlainData(text->text);
    if (const auto* list = std::get_if<PropertyValue::List>(&value.value)) {
        ValueList items;
        for (const std::string& item : list->items) items.emplace_back(item);
        return PlainData(std::move(items));
    }
    return PlainData(std::string());
}

namespace stdfs = std::filesystem;

TEST(PanelOps, TheTitleIsAHashSpaceHeadingAmongTheBodysFirstFiveLines) {
    struct Case {
        const char* text;
        std::optional<FirstHeading> expected;
    };
    const Case cases[] = {
        {"# Plans\nbody\n", FirstHeading{0, "Plans"}},
        {"---\ntags: a\n---\n\n# After matter\n", FirstHeading{4, "After matter"}},
        {"#Plans\n", std::nullopt},  // no space
        {"#\n", std::nullopt},
        {"a\nb\nc\nd\ne\n# Sixth\n", std::nullopt},
        {"a\nb\nc\nd\n# Fifth", FirstHeading{4, "Fifth"}},
        {"## Second level\n# Real\n", FirstHeading{1, "Real"}},
        {"# Windows\r\n", FirstHeading{0, "Windows"}},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(first_heading(c.text), c.expected) << c.text;
}

TEST(PanelOps, APluginCardNamesItsOwnerBeforeTheFirstSlash) {
    using nlohmann::json;
    EXPECT_EQ(card_of_plugin_data(json::parse(R"({"tavrik":{"card":"kanban/task/big"}})")),
              std::make_pair(std::string("kanban"), std::string("task/big")));
    for (const char* bad : {R"({"tavrik":{"card":"kanban"}})", R"({"tavrik":{"card":3}})", R"({"tavrik":"x"})",
                            R"({"other":{"card":"a/b"}})", R"([1])"}) {
        EXPECT_FALSE(card_of_plugin_data(json::parse(bad))) << bad;
    }
}

TEST(PanelOps, ValuesBecomePlainData) {
    using nlohmann::json;
    EXPECT_EQ(value_to_data(json(3.0)), PlainData(std::int64_t{3}));
    EXPECT_EQ(value_to_data(json(-7)), PlainData(std::int64_t{-7}));
    EXPECT_EQ(value_to_data(json(2.5)), PlainData(2.5));
    EXPECT_EQ(value_to_data(json(1e15)), PlainData(1e15));
    EXPECT_EQ(value_to_data(json(std::int64_t{1000000000000000})), PlainData(1e15));
    EXPECT_EQ(value_to_data(json(true)), PlainData(true));
    EXPECT_EQ(value_to_data(json::parse(R"(["a", 1, [false]])")),
              PlainData(ValueList{PlainData("a"), PlainData(std::int64_t{1}), PlainData(ValueList{PlainData(false)})}));
    EXPECT_FALSE(value_to_data(json(nullptr)));

    EXPECT_EQ(property_to_data(PropertyValue::text("x")), PlainData("x"));
    EXPECT_EQ(property_to_data(PropertyValue::list({"a", "b"})), PlainData(ValueList{PlainData("a"), PlainData("b")}));
    EXPECT_EQ(property_to_data(PropertyValue::unparsed()), PlainData(std::string()));
}

TEST(PanelOps, FoldersAreListedByTheirFolderNotesTitleWithBreadcrumbs) {
    MemFs fs("/v");
    ASSERT_TRUE(fs.create_dir_all("Projects/2024/Q1"));
    ASSERT_TRUE(fs.create_dir_all("Other"));
    ASSERT_TRUE(fs.write("Projects/Projects.md", "---\ntitle: My projects\n---\nPlans.\n"));
    ASSERT_TRUE(fs.write("Projects/plan.canvas", "{}"));
    ASSERT_TRUE(fs.write("Projects/2024/Q1/board.CANVAS", "{}"));
    ASSERT_TRUE(fs.write("Other/notes.md", "text"));
    const VaultTree tree = read_vault_tree(fs);
    VaultIndex index;
    scan_vault(index, fs, tree.nodes);

    std::vector<FolderCrumb> crumbs;
    folder_breadcrumbs(tree.nodes, index, {}, crumbs);
    const std::vector<FolderCrumb> expected = {
        {"/v/Other", "Other", ""},
        {"/v/Projects", "My projects", ""},
        {"/v/Projects/2024", "2024", "My projects"},
        {"/v/Projects/2024/Q1", "Q1", "My projects \u203a 2024"},
    };
    EXPECT_EQ(crumbs, expected);

    std::vector<stdfs::path> boards;
    collect_boards_in_tree(tree.nodes, boards);
    EXPECT_EQ(boards, (std::vector<stdfs::path>{"/v/Projects/2024/Q1/board.CANVAS", "/v/Projects/plan.canvas"}));
}

TEST(PanelOps, TheSearchPrefilterNeverDropsANoteHoldingTheQuery) {
    SearchIndex search;
    search.update_note("a.md", "The Quick brown fox", false);
    search.update_note("b.md", "lazy dogs sleep", false);
    search.update_note("c.md", "", false);

    auto candidates = [&](std::optional<std::string_view> query) {
        std::set<std::string> out;
        search_candidates(search, query, out);
        return out;
    };
    const std::set<std::string> all{"a.md", "b.md", "c.md"};
    EXPECT_EQ(candidates(std::nullopt), all);
    EXPECT_EQ(candidates("qu"), all);  // too short to test
    EXPECT_EQ(candidates("QUICK"), std::set<std::string>{"a.md"});  // capitals are folded
    EXPECT_TRUE(candidates("dogs").count("b.md"));
    EXPECT_FALSE(candidates("dogs").count("c.md"));
}

}  // namespace
}  // namespace tavrik
