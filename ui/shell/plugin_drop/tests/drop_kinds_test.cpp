#include <gtest/gtest.h>

#include "ui/shell/plugin_drop/drop_kinds.h"

namespace tavrik {
namespace {

using Kind = DropKind::Kind;

TEST(DropKinds, WordsAsWritten) {
    const struct {
        const char* word;
        std::optional<DropKind> kind;
    } cases[] = {
        {"items", DropKind{Kind::SameSection, {}}},
        {"notes", DropKind{Kind::Notes, {}}},
        {"folders", DropKind{Kind::Folders, {}}},
        {"files", DropKind{Kind::Files, {}}},
        {"images", DropKind{Kind::Pictures, {}}},
        {".PNG", DropKind{Kind::Extension, "png"}},
        {".mp4", DropKind{Kind::Extension, "mp4"}},
        {"image", std::nullopt},
        {"IMAGES", std::nullopt},
        {"note", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {".tar.gz", std::nullopt},
        {".j-p-g", std::nullopt},
        {"png", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parse_drop_kind(c.word);
        ASSERT_EQ(got.has_value(), c.kind.has_value()) << c.word;
        if (got) {
            EXPECT_EQ(got->kind, c.kind->kind) << c.word;
            EXPECT_EQ(got->extension, c.kind->extension) << c.word;
        }
    }
    EXPECT_EQ(parse_drop_kinds({"notes", "bogus", ".md"}).size(), 2u);
}

TEST(DropKinds, WhatEachKindAccepts) {
    const commands::DraggedItem note = commands::DraggedTreeItem{"a/b.md", false};
    const commands::DraggedItem picture = commands::DraggedTreeItem{"a/photo.Png", false};
    const commands::DraggedItem dotfile = commands::DraggedTreeItem{"a/.gitignore", false};
    const commands::DraggedItem folder = commands::DraggedTreeItem{"a/sub", true};
    const commands::DraggedItem row_of_a = commands::DraggedSectionItem{"plugin-a", "k"};
    const auto accepts = [](std::vector<std::string_view> words, const commands::DraggedItem& d) {
        return accepts_drop(parse_drop_kinds(words), d, "plugin-a");
    };
    EXPECT_TRUE(accepts({"notes"}, note));
    EXPECT_FALSE(accepts({"files"}, note));
    EXPECT_TRUE(accepts({"files"}, picture));
    EXPECT_TRUE(accepts({"images"}, picture));
    EXPECT_TRUE(accepts({".PNG"}, picture));
    EXPECT_FALSE(accepts({".gitignore"}, dotfile));
    EXPECT_TRUE(accepts({"folders"}, folder));
    EXPECT_FALSE(accepts({"notes", "files", "images", "items"}, folder));
    EXPECT_TRUE(accepts({"items"}, row_of_a));
    EXPECT_FALSE(accepts_drop(parse_drop_kinds({"items"}), row_of_a, "plugin-b"));
    EXPECT_FALSE(accepts({}, note));
}

TEST(DropKinds, PruneWalksTheTreeDepthFirst) {
    commands::SectionItem leaf = set_item_drop_kinds({}, parse_drop_kinds({"notes", ".png", "folders"}));
    commands::SectionItem root = set_item_drop_kinds({}, parse_drop_kinds({"items", "files"}));
    root.children = std::vector<commands::SectionItem>{leaf, commands::SectionItem{}};
    prune_drop_kinds(root, [](const DropKind& k) { return k.kind != Kind::Folders && k.kind != Kind::Files; });
    ASSERT_EQ(root.drop_rules->size(), 1u);
    const auto& kept = *(*root.children)[0].drop_rules;
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].kind, Kind::Notes);
    EXPECT_EQ(kept[1].extension, "png");
    EXPECT_FALSE((*root.children)[1].drop_rules);
}

TEST(DropKinds, BuilderStepsReplaceOnlyTheirOwnList) {
    using Texts = std::vector<std::string>;
    const auto menu_texts = [](const commands::SectionItem& row) {
        Texts out;
        for (const commands::MenuEntry& e : *row.menu) out.push_back(e.label);
        return out;
    };
    commands::SectionItem row{.key = "k", .label = "Inbox", .detail = "3"};
    row = set_item_list(std::move(row), {"a", "b"});
    row = set_item_drop_kinds(std::move(row), parse_drop_kinds({"notes"}));
    const struct {
        const char* name;
        Texts texts;
    } cases[] = {
        {"replaced, not appended", {"c"}},
        {"emptied but still given", {}},
        {"kept in order", {"z", "a", "z"}},
    };
    for (const auto& c : cases) {
        const commands::SectionItem got = set_item_list(row, c.texts);
        ASSERT_TRUE(got.menu) << c.name;
        EXPECT_EQ(menu_texts(got), c.texts) << c.name;
        ASSERT_TRUE(got.drop_rules) << c.name;
        EXPECT_EQ(got.drop_rules->size(), 1u) << c.name;
        EXPECT_EQ(got.key, "k") << c.name;
        EXPECT_EQ(got.label, "Inbox") << c.name;
        EXPECT_EQ(got.detail, "3") << c.name;
    }
    const commands::SectionItem kinds_again = set_item_drop_kinds(row, {});
    ASSERT_TRUE(kinds_again.menu);
    EXPECT_EQ(menu_texts(kinds_again), (Texts{"a", "b"}));
    EXPECT_TRUE(kinds_again.drop_rules && kinds_again.drop_rules->empty());
    EXPECT_FALSE(commands::SectionItem{}.menu);
}

}  // namespace
}  // namespace tavrik
