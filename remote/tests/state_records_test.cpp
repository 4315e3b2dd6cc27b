#include "remote/state_records.h"

#include <gtest/gtest.h>

namespace tavrik::remote {
namespace {

TEST(StateRecords, WritesSavedCompactlyAndReadsItBack) {
    EXPECT_EQ(write_saved_json({}), R"({"seq":0,"role":null,"nodes":{}})");

    Saved s{.seq = 18446744073709551615u, .role = Role::Editor};
    s.nodes["f"] = Local{.parent = "top", .name = "Folder", .kind = NodeKind::Folder};
    s.nodes["p"] = Local{.name = "a \"b\".md", .kind = NodeKind::Page, .on_server = true,
                         .edited = true, .pushed = {0, 255}, .stuck = true, .size = {{3, 4}},
                         .seen = {7}, .seen_hash = "s", .text_hash = "d"};
    s.nodes["x"] = Local{.name = "x.png", .kind = NodeKind::File, .hash = "h", .base = "b", .theirs = "t"};
    const std::string text = write_saved_json(s);
    EXPECT_EQ(text,
              R"({"seq":18446744073709551615,"role":"editor","nodes":{)"
              R"("f":{"parent":"top","name":"Folder","kind":"folder","on_server":false,"moved":false,"edited":false,"gone":false},)"
              R"("p":{"name":"a \"b\".md","kind":"page","on_server":true,"moved":false,"edited":true,"gone":false,"pushed":[0,255],"stuck":true,"size":[3,4],"seen":[7],"seen_hash":"s","text_hash":"d"},)"
              R"("x":{"name":"x.png","kind":"file","hash":"h","base":"b","theirs":"t","on_server":false,"moved":false,"edited":false,"gone":false}}})");
    auto back = read_saved_json(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->seq, s.seq);
    EXPECT_EQ(back->role, s.role);
    EXPECT_EQ(back->nodes, s.nodes);
}

TEST(StateRecords, RefusesABadSavedWhole) {
    auto with_node = [](std::string local) {
        return R"({"seq":1,"role":null,"nodes":{"n":)" + local + "}}";
    };
    struct Case {
        std::string text;
        bool ok;
        const char* name;
    };
    const Case cases[] = {
        {with_node(R"({"name":"a","kind":"page","size":null})"), true, "size null"},
        {with_node(R"({"name":"a","kind":"page","size":[1]})"), false, "size of one"},
        {with_node(R"({"name":"a","kind":"page","size":[1,2,3]})"), false, "size of three"},
        {with_node(R"({"name":"a","kind":"page","pushed":[256]})"), false, "pushed byte 256"},
        {with_node(R"({"kind":"page","zz":{},"name":"a"})"), true, "unknown key, other order"},
        {with_node(R"(["a","page"])"), false, "array too short"},
        {R"({"seq":-1,"role":null,"nodes":{}})", false, "seq -1"},
        {R"({"seq":1.5,"role":null,"nodes":{}})", false, "seq 1.5"},
        {R"({"seq":1,"role":"Editor","nodes":{}})", false, "role with a capital"},
        {R"({"seq":1,"nodes":{}})", true, "no role"},
        {R"([1,null,{}])", true, "Saved as an array"},
        {R"([1])", false, "Saved array too short"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_saved_json(c.text).ok(), c.ok) << c.name;
    EXPECT_EQ(read_saved_json(with_node(R"(["a"])")).error(),
              "invalid length 1, expected struct Local with 16 elements");
    auto later = read_saved_json(
        R"({"seq":1,"nodes":{"n":{"name":"a","kind":"page"},"n":{"name":"b","kind":"page"}}})");
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later->nodes.at("n").name, "b");
    EXPECT_FALSE(later->role.has_value());
    EXPECT_TRUE(role_writes(later->role));
    EXPECT_FALSE(role_writes(Role::Commenter));
}

TEST(StateRecords, Descriptor) {
    const Remote r{"https://vaults.example.org:8443", "team-1", "Team\n\"notes\"", ""};
    const std::string text = write_remote_json(r);
    EXPECT_EQ(text,
              "{\n  \"server\": \"https://vaults.example.org:8443\",\n  \"vault\": \"team-1\",\n"
              "  \"name\": \"Team\\n\\\"notes\\\"\",\n  \"user\": \"\"\n}");
    auto back = read_remote_json(text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->name, r.name);
    EXPECT_TRUE(read_remote_json(R"({"server":"s","vault":"v","name":"n","user":"","fifth":1})").ok());
    EXPECT_EQ(read_remote_json(R"({"server":"s","vault":"v","name":"n"})").error(), "missing field `user`");
    EXPECT_EQ(read_remote_json(R"(["s","v"])").error(), "invalid length 2, expected struct Remote with 4 elements");
}

TEST(StateRecords, NamesAndIds) {
    EXPECT_TRUE(is_usable_vault_id(std::string(64, 'a')));
    EXPECT_FALSE(is_usable_vault_id(std::string(65, 'a')));
    EXPECT_FALSE(is_usable_vault_id("a/b"));
    EXPECT_FALSE(is_usable_vault_id("a.b"));
    EXPECT_FALSE(is_usable_vault_id(""));
    EXPECT_EQ(clean_host_name("vaults.example.org:8443"), "vaults.example.org_8443");
    EXPECT_EQ(clean_host_name("bücher"), "b_cher");
    EXPECT_EQ(clean_folder_name("  Équipe 東京 (2024) & co.  "), "  Équipe 東京 (2024) & co.  ");
    EXPECT_EQ(clean_folder_name("a:b/c😀"), "a_b_c_");
    EXPECT_EQ(clean_folder_name("::"), "__");
    const std::string id = new_node_id();
    EXPECT_EQ(id.size(), 24u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(id, new_node_id());
}

// A small tree: top/mid/leaf, a folder moved here into mid ("moved") with a child, a node whose
// parent has no record, and a two-node parent cycle.
TEST(NodeTree, DepthAndAncestryFollowParentLinks) {
    Saved s;
    auto add = [&](const std::string& id, std::optional<std::string> parent, bool moved = false) {
        s.nodes[id] = Local{.parent = std::move(parent), .name = id, .moved = moved};
    };
    add("top", std::nullopt);
    add("mid", "top");
    add("leaf", "mid");
    add("moved", "mid", true);
    add("inside", "moved");
    add("orphan", "missing");
    add("c1", "c2");
    add("c2", "c1");

    const std::pair<const char*, std::size_t> depths[] = {
        {"top", 0}, {"mid", 1}, {"leaf", 2}, {"inside", 3}, {"orphan", 1}, {"nothing", 0}, {"c1", 513},
    };
    for (const auto& [id, depth] : depths) EXPECT_EQ(node_depth(s, id), depth) << id;

    struct Case {
        const char* id;
        const char* ancestor;
        bool below, within_unmoved;
    };
    const Case cases[] = {
        {"leaf", "top", true, true},      {"leaf", "mid", true, true},       {"leaf", "leaf", false, true},
        {"top", "leaf", false, false},    {"moved", "mid", true, false},     {"moved", "moved", false, true},
        {"inside", "moved", true, true},  {"inside", "top", true, false},    {"orphan", "missing", true, true},
        {"c1", "top", false, false},      {"c1", "c2", true, true},         {"nothing", "top", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_below(s, c.id, c.ancestor), c.below) << c.id << " below " << c.ancestor;
        EXPECT_EQ(is_within_unmoved(s, c.id, c.ancestor), c.within_unmoved) << c.id << " within " << c.ancestor;
    }
}

}  // namespace
}  // namespace tavrik::remote
