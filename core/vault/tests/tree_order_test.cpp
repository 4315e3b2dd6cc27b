#include "core/vault/tree_order.h"

#include "core/vault/manual_order.h"
#include "core/vault/vault_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tavrik {
namespace {

VaultTreeNode file(const char* name, const char* file_name) {
    return VaultTreeNode{name, std::filesystem::path("/v/f") / file_name, std::nullopt};
}
VaultTreeNode folder(const char* name) {
    return VaultTreeNode{name, std::filesystem::path("/v/f") / name, std::vector<VaultTreeNode>{}};
}

std::vector<std::string> files_of(const std::vector<VaultTreeNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.path.filename().string());
    return out;
}

std::vector<std::string> default_order(std::vector<VaultTreeNode> nodes) {
    sort_tree_level(nodes);
    return files_of(nodes);
}

// The nodes all lie in the folder "f" of the vault "/v".
std::vector<std::string> manual(const FolderOrder& order, std::vector<VaultTreeNode> nodes) {
    sort_tree_by_manual_order(ManualOrder{{"f", order}}, "/v", "/v/f", nodes);
    return files_of(nodes);
}

TEST(TreeOrder, DefaultOrder) {
    struct Case {
        const char* name;
        std::vector<VaultTreeNode> nodes;
        std::vector<std::string> expected;
    } cases[] = {
        {"folders first, then names ignoring case",
         {file("b", "b.md"), folder("Zed"), file("A", "A.md"), folder("alpha")},
         {"alpha", "Zed", "A.md", "b.md"}},
        {"no number awareness", {file("Note 2", "Note 2.md"), file("Note 10", "Note 10.md")}, {"Note 10.md", "Note 2.md"}},
        {"code points after lower-casing", {file("Éclair", "Éclair.md"), file("zebra", "zebra.md")}, {"zebra.md", "Éclair.md"}},
        {"a prefix first", {file("ab", "ab.png"), file("a", "a.png")}, {"a.png", "ab.png"}},
        {"equal names keep their listing order",
         {file("alpha", "alpha.txt"), file("Alpha", "Alpha.md"), file("ALPHA", "ALPHA.canvas")},
         {"alpha.txt", "Alpha.md", "ALPHA.canvas"}},
        {"empty folder", {}, {}},
    };
    for (auto& c : cases) EXPECT_EQ(default_order(c.nodes), c.expected) << c.name;
}

TEST(TreeOrder, ManualOrder) {
    std::vector<VaultTreeNode> nodes{folder("Docs"), folder("Art"), file("a", "a.md"), file("b", "b.md"),
                                     file("c", "c.md"), file("Note", "Note.md")};
    struct Case {
        const char* name;
        FolderOrder order;
        std::vector<std::string> expected;
    } cases[] = {
        {"no positions keep the order", {}, {"Docs", "Art", "a.md", "b.md", "c.md", "Note.md"}},
        {"positions between others", {{"a.md", 1.0}, {"b.md", 2.0}, {"c.md", 1.5}},
         {"a.md", "c.md", "b.md", "Docs", "Art", "Note.md"}},
        {"a placed file before unplaced folders", {{"Note.md", 3.0}}, {"Note.md", "Docs", "Art", "a.md", "b.md", "c.md"}},
        {"exact names only, unknown names ignored", {{"note.md", 1.0}, {"gone.md", 0.5}},
         {"Docs", "Art", "a.md", "b.md", "c.md", "Note.md"}},
        {"equal positions keep their order", {{"c.md", 1.0}, {"Art", 1.0}}, {"Art", "c.md", "Docs", "a.md", "b.md", "Note.md"}},
    };
    for (auto& c : cases) EXPECT_EQ(manual(c.order, nodes), c.expected) << c.name;

    FolderOrder order{{"x.md", 4.0}};
    EXPECT_EQ(manual_order_position(order, "/v/f/x.md"), 4.0);
    EXPECT_EQ(manual_order_position(order, "/v/f/X.md"), std::nullopt);
    EXPECT_EQ(manual_order_position(order, "/"), std::nullopt);
    EXPECT_EQ(manual_order_position(order, "/v/.."), std::nullopt);
}

TEST(TreeOrder, NotANumberNeverGoesFirst) {
    const FolderOrder order{{"a.md", std::nan("")}, {"b.md", 1.0}};
    const VaultTreeNode a = file("a", "a.md"), b = file("b", "b.md"), c = file("c", "c.md");
    EXPECT_EQ(manual(order, {a, b}), (std::vector<std::string>{"a.md", "b.md"}));
    EXPECT_EQ(manual(order, {b, a}), (std::vector<std::string>{"b.md", "a.md"}));
    EXPECT_EQ(manual(order, {c, a}), (std::vector<std::string>{"a.md", "c.md"}));  // positioned before unpositioned
}

}  // namespace
}  // namespace tavrik
