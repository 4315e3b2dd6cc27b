#include "core/vault/manual_order.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "core/vault/tests/test_fs.h"
#include "fs/disk_fs.h"
#include "fs/state_writes.h"

namespace tavrik {
namespace {

using testing::KnobFs;

const std::filesystem::path kOrderRoot = "/v";

// Byte builders for order files.
std::string pv(std::uint8_t small) { return std::string(1, static_cast<char>(small)); }
std::string text(std::string_view s) { return pv(static_cast<std::uint8_t>(s.size())) + std::string(s); }
std::string dbl(double d) {
    std::string out;
    auto bits = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return out;
}
const std::string kMagic{"tdo\x02", 4};

TEST(ManualOrder, EncodesFoldersByKeyAndEntriesByPosition) {
    ManualOrder order{
        {"b", {{"z.md", 1.0}, {"a.md", 1.0}, {"m.md", -5.5}}},
        {"", {{"b", 2048.0}}},
        {"a", {}},
    };
    std::string expected = kMagic + pv(3) +                                 //
                           text("") + pv(1) + text("b") + dbl(2048.0) +     // the root first
                           text("a") + pv(0) +                              // an empty list is kept
                           text("b") + pv(3) + text("m.md") + dbl(-5.5) +   //
                           text("a.md") + dbl(1.0) + text("z.md") + dbl(1.0);
    EXPECT_EQ(encode_order_file(order), expected);
    EXPECT_EQ(parse_order_file(expected), order);
    EXPECT_EQ(encode_order_file({}), kMagic + pv(0));
}

TEST(ManualOrder, DamagedFilesKeepWhatDecoded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string good_folder = text("p") + pv(1) + text("x") + dbl(1);
    struct Case {
        const char* name;
        std::string bytes;
        ManualOrder order;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"short magic", "tdo", {}},
        {"version 1", std::string("tdo\x01", 4) + pv(1) + good_folder, {}},
        {"foreign", "PNG\x89" + pv(1) + good_folder, {}},
        {"no folder count", kMagic, {}},
        {"folder count cut", kMagic + "\xC0\x01", {}},
        {"cut in the third entry",
         kMagic + pv(2) + good_folder + text("q") + pv(3) + text("a") + dbl(1) + text("b") + dbl(2) + text("c") +
             dbl(3).substr(0, 5),
         {{"p", {{"x", 1}}}, {"q", {{"a", 1}, {"b", 2}}}}},
        {"cut inside a name", kMagic + pv(1) + text("q") + pv(1) + pv(9) + "ab", {{"q", {}}}},
        {"key cut", kMagic + pv(2) + good_folder + pv(5) + "ab", {{"p", {{"x", 1}}}}},
        {"entry count missing", kMagic + pv(2) + good_folder + text("q"), {{"p", {{"x", 1}}}}},
        {"key not UTF-8", kMagic + pv(2) + good_folder + text("\xFF") + pv(0), {{"p", {{"x", 1}}}}},
        {"name not UTF-8 stops", kMagic + pv(1) + text("q") + pv(2) + text("a") + dbl(1) + text("\xC3") + dbl(2),
         {{"q", {{"a", 1}}}}},
        {"NaN, infinity and empty names skipped",
         kMagic + pv(1) + text("q") + pv(4) + text("a") + dbl(nan) + text("") + dbl(1) + text("b") + dbl(-inf) +
             text("c") + dbl(3),
         {{"q", {{"c", 3}}}}},
        {"a repeated key continues its list, a later name wins",
         kMagic + pv(2) + text("q") + pv(2) + text("a") + dbl(1) + text("b") + dbl(2) + text("q") + pv(1) +
             text("a") + dbl(9),
         {{"q", {{"a", 9}, {"b", 2}}}}},
        {"trailing bytes ignored", kMagic + pv(1) + good_folder + "garbage", {{"p", {{"x", 1}}}}},
        {"huge counts stop at the end", kMagic + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF") + good_folder,
         {{"p", {{"x", 1}}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_order_file(c.bytes), c.order) << c.name;
}

TEST(ManualOrder, FolderKeys) {
    EXPECT_EQ(order_folder_key(kOrderRoot, "/v"), "");
    EXPECT_EQ(order_folder_key(kOrderRoot, "/v/"), "");
    EXPECT_EQ(order_folder_key(kOrderRoot, "/v/a/b"), "a/b");
    EXPECT_EQ(order_folder_key(kOrderRoot, "/w/a"), std::nullopt);
    EXPECT_EQ(order_folder_key(kOrderRoot, "/v/a/../b"), std::nullopt);
    EXPECT_EQ(order_folder_key(kOrderRoot, "/v/a:b"), std::nullopt);

    ManualOrder order;
    EXPECT_FALSE(set_manual_position(order, kOrderRoot, "/w/x", "n", std::nullopt, std::nullopt));
    set_folder_order(order, kOrderRoot, "/w/x", {"a"});
    EXPECT_TRUE(order.empty());
}

TEST(ManualOrder, DropPositions) {
    struct Case {
        const char* name;
        std::optional<double> before, after;
        double position;
    };
    const Case cases[] = {
        {"between", 1024, 2048, 1536},
        {"above the first", std::nullopt, 1024, 0},
        {"above zero", std::nullopt, 0, -1024},
        {"after the last", 3072, std::nullopt, 4096},
        {"into an empty list", std::nullopt, std::nullopt, 1024},
    };
    for (const auto& c : cases) {
        ManualOrder order;
        EXPECT_TRUE(set_manual_position(order, kOrderRoot, "/v/f", "n.md", c.before, c.after)) << c.name;
        EXPECT_EQ(folder_entry_position(order, kOrderRoot, "/v/f", "n.md"), c.position) << c.name;
    }

    ManualOrder order;
    ASSERT_TRUE(set_manual_position(order, kOrderRoot, "/v", "n.md", 1024, 2048));
    EXPECT_FALSE(set_manual_position(order, kOrderRoot, "/v", "n.md", 1024, 2048));  // already there
}

TEST(ManualOrder, RenumbersWhenNoMidpointIsLeft) {
    ManualOrder order;
    set_folder_order(order, kOrderRoot, "/v", {"a", "b", "c"});
    order[""]["b"] = 1024;  // a and b share a position
    EXPECT_TRUE(set_manual_position(order, kOrderRoot, "/v", "c", 1024, 1024));
    EXPECT_EQ(order[""], (FolderOrder{{"a", 1024}, {"c", 2048}, {"b", 3072}}));

    const double one = 1.0, next = std::nextafter(1.0, 2.0);
    ManualOrder tight{{"", {{"x", one}, {"y", next}, {"z", 5}}}};
    EXPECT_TRUE(set_manual_position(tight, kOrderRoot, "/v", "z", one, next));
    EXPECT_EQ(tight[""], (FolderOrder{{"x", 1024}, {"z", 2048}, {"y", 3072}}));

    // max + 1024 rounds back to max: no distinct position is left after it.
    const double max = std::numeric_limits<double>::max();
    ManualOrder edge{{"", {{"x", max}}}};
    EXPECT_TRUE(set_manual_position(edge, kOrderRoot, "/v", "y", max, std::nullopt));
    EXPECT_EQ(edge[""], (FolderOrder{{"x", 1024}, {"y", 2048}}));
    ManualOrder missing;
    EXPECT_FALSE(set_manual_position(missing, kOrderRoot, "/v", "y", max, std::nullopt));
    EXPECT_TRUE(missing.empty());
}

TEST(ManualOrder, QueriesAndClearing) {
    KnobFs fs;
    for (const char* p : {"f/a.md", "f/b.md", "f/c.md"}) ASSERT_TRUE(fs.write(p, "").ok());
    auto tree = read_vault_tree(fs);
    const auto& children = *tree.nodes[0].children;
    ManualOrder order;
    EXPECT_FALSE(folder_has_manual_order(order, kOrderRoot, "/v/f"));
    set_folder_order(order, kOrderRoot, "/v/f", {"c.md", "a.md"});
    EXPECT_TRUE(folder_has_manual_order(order, kOrderRoot, "/v/f"));
    using P = std::pair<std::optional<double>, std::optional<double>>;
    EXPECT_EQ(neighbour_positions(order, kOrderRoot, "/v/f", children, 0), (P{std::nullopt, 2048}));
    EXPECT_EQ(neighbour_positions(order, kOrderRoot, "/v/f", children, 1), (P{2048, std::nullopt}));  // b unplaced
    EXPECT_EQ(neighbour_positions(order, kOrderRoot, "/v/f", children, 3), (P{1024, std::nullopt}));
    EXPECT_EQ(neighbour_positions(order, kOrderRoot, "/v/g", children, 1), (P{}));

    EXPECT_TRUE(clear_folder_order(order, kOrderRoot, "/v/f"));
    EXPECT_FALSE(clear_folder_order(order, kOrderRoot, "/v/f"));
    set_folder_order(order, kOrderRoot, "/v/f", {});
    EXPECT_FALSE(folder_has_manual_order(order, kOrderRoot, "/v/f"));
    EXPECT_FALSE(clear_folder_order(order, kOrderRoot, "/v/f"));  // an empty list goes without counting
    EXPECT_TRUE(order.empty());
}

TEST(ManualOrder, RenamesCarryTheOrder) {
    ManualOrder order{
        {"", {{"Projects", 1024}, {"Ideas.md", 2048}}},
        {"Projects", {{"x.md", 1}}},
        {"Projects/2024", {{"y.md", 2}}},
        {"Projects-old", {{"z.md", 3}}},
    };
    EXPECT_TRUE(rename_in_order(order, kOrderRoot, "/v/Ideas.md", "/v/Plans.md"));
    EXPECT_EQ(order[""]["Plans.md"], 2048);
    EXPECT_EQ(order[""].count("Ideas.md"), 0u);

    EXPECT_TRUE(rename_in_order(order, kOrderRoot, "/v/Projects", "/v/Archive"));
    EXPECT_EQ(order, (ManualOrder{
                         {"", {{"Archive", 1024}, {"Plans.md", 2048}}},
                         {"Archive", {{"x.md", 1}}},
                         {"Archive/2024", {{"y.md", 2}}},
                         {"Projects-old", {{"z.md", 3}}},
                     }));

    EXPECT_TRUE(rename_in_order(order, kOrderRoot, "/v/Plans.md", "/v/Archive/Plans.md"));
    EXPECT_EQ(order[""].count("Plans.md"), 0u);
    EXPECT_EQ(order["Archive"].count("Plans.md"), 0u);  // unplaced in its new folder

    EXPECT_FALSE(rename_in_order(order, kOrderRoot, "/v/none.md", "/v/other.md"));
    EXPECT_FALSE(rename_in_order(order, kOrderRoot, "/w/x.md", "/w/y.md"));
}

TEST(ManualOrder, DeletionsForgetTheOrder) {
    ManualOrder order{
        {"", {{"Projects", 1024}, {"Keep.md", 2048}}},
        {"Projects", {{"x.md", 1}}},
        {"Projects/2024", {{"y.md", 2}}},
        {"Projects-old", {{"z.md", 3}}},
    };
    EXPECT_TRUE(forget_order_path(order, kOrderRoot, "/v/Projects"));
    EXPECT_EQ(order, (ManualOrder{{"", {{"Keep.md", 2048}}}, {"Projects-old", {{"z.md", 3}}}}));
    EXPECT_TRUE(forget_order_path(order, kOrderRoot, "/v/Projects-old/z.md"));
    EXPECT_FALSE(forget_order_path(order, kOrderRoot, "/v/Projects-old/z.md"));
    EXPECT_FALSE(forget_order_path(order, kOrderRoot, "/w/Keep.md"));
}

TEST(ManualOrder, SortsTheTree) {
    KnobFs fs;
    for (const char* p : {"a.md", "b.md", "c.md", "d.md", "sub/x.md", "sub/y.md"}) ASSERT_TRUE(fs.write(p, "").ok());
    auto tree = read_vault_tree(fs);
    ManualOrder order{{"", {{"d.md", 5}, {"b.md", 9}}}, {"sub", {{"y.md", 1}}}};
    sort_tree_by_manual_order(order, kOrderRoot, kOrderRoot, tree.nodes);
    std::vector<std::string> names;
    for (const auto& n : tree.nodes) names.push_back(n.name);
    // Placed children first by position; the unplaced keep their tree order (folders first).
    EXPECT_EQ(names, (std::vector<std::string>{"d", "b", "sub", "a", "c"}));
    EXPECT_EQ((*tree.nodes[2].children)[0].name, "y");
}

TEST(ManualOrder, SortedFoldersKeepTheirFolderNote) {
    KnobFs fs;
    for (const char* p : {"sub/a.md", "sub/SUB.md", "sub/sub.md"}) ASSERT_TRUE(fs.write(p, "").ok());
    auto tree = read_vault_tree(fs);
    ManualOrder order{{"sub", {{"sub.md", 1}, {"SUB.md", 2}}}};
    sort_tree_by_manual_order(order, kOrderRoot, kOrderRoot, tree.nodes);
    const VaultTreeNode* note = folder_note_of(tree.nodes[0]);
    ASSERT_NE(note, nullptr);
    // The first note named like the folder in the order shown.
    EXPECT_EQ(note->path, std::filesystem::path("/v/sub/sub.md"));
}

TEST(ManualOrder, PruneAgainstTheTree) {
    KnobFs fs;
    for (const char* p : {"a.md", "sub/x.md", "sub/deeper/y.md"}) ASSERT_TRUE(fs.write(p, "").ok());
    auto tree = read_vault_tree(fs);
    FolderChildren children;
    collect_folder_children(kOrderRoot, kOrderRoot, tree.nodes, children);
    EXPECT_EQ(children, (FolderChildren{{"", {"sub", "a.md"}}, {"sub", {"deeper", "x.md"}}, {"sub/deeper", {"y.md"}}}));

    ManualOrder order{
        {"", {{"a.md", 1}, {"gone.md", 2}}},
        {"sub", {{"x.md", 1}}},
        {"removed-folder", {{"q.md", 1}}},
        {"sub/deeper", {{"old.md", 1}}},
    };
    EXPECT_TRUE(prune_manual_order(order, children));
    EXPECT_EQ(order, (ManualOrder{{"", {{"a.md", 1}}}, {"sub", {{"x.md", 1}}}}));
    EXPECT_FALSE(prune_manual_order(order, children));

    ManualOrder only_empty{{"", {}}, {"nowhere", {}}};
    EXPECT_FALSE(prune_manual_order(only_empty, children));
}

TEST(ManualOrder, AtOrUnder) {
    EXPECT_TRUE(is_at_or_under("Projects", "Projects"));
    EXPECT_TRUE(is_at_or_under("./Projects/x.md/", "/Projects/"));
    EXPECT_FALSE(is_at_or_under("Projects-old/x.md", "Projects"));
    EXPECT_FALSE(is_at_or_under("a/../Projects", "Projects"));
    EXPECT_FALSE(is_at_or_under("x", ""));
}

TEST(ManualOrder, FileRoundTripThroughTheWriter) {
    std::shared_ptr<KnobFs> fs = std::make_shared<KnobFs>();
    ManualOrder order{{"", {{"a.md", 1024}}}};
    std::filesystem::path key;
    std::optional<StateWriteJob> waiting;
    install_state_writer_hooks({[&](StateWriteJob job, std::filesystem::path k) {
                                    key = std::move(k);
                                    waiting = std::move(job);
                                },
                                nullptr});
    write_order_file(order, fs);
    order[""]["b.md"] = 2048;  // later changes do not reach the queued write
    install_state_writer_hooks({});
    EXPECT_EQ(key, std::filesystem::path("/v/.tavrik/order.tdo"));
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(run_state_write_job(*waiting));
    EXPECT_EQ(read_order_file(*fs), (ManualOrder{{"", {{"a.md", 1024}}}}));

    KnobFs none;
    EXPECT_TRUE(read_order_file(none).empty());
}

TEST(ManualOrder, FileOnDisk) {
    auto dir = std::filesystem::temp_directory_path() / ("tavrik_order_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto fs = std::make_shared<DiskFs>(dir);
    ManualOrder order{{"", {{"a.md", 1024}, {"b", 2048}}}, {"b", {{"c.md", -1}}}};
    write_order_file(order, fs);  // no writer thread: written at once
    EXPECT_TRUE(std::filesystem::exists(dir / ".tavrik/order.tdo"));
    EXPECT_EQ(read_order_file(*fs), order);

    // A state folder that links out of the vault is never written through.
    auto outside = dir.string() + "-outside";
    std::filesystem::create_directories(outside);
    std::filesystem::remove_all(dir / ".tavrik");
    std::filesystem::create_directory_symlink(outside, dir / ".tavrik");
    write_order_file(order, fs);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(outside) / "order.tdo"));
    std::filesystem::remove_all(outside);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrik
