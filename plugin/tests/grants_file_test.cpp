#include "plugin/grants_file.h"

#include <random>

#include <gtest/gtest.h>

#include "plugin/tests/record_test_util.h"

using namespace tavrik;
using tavrik::record_test::random_grants;
using tavrik::record_test::read_data;

namespace {

std::string key(char c) { return std::string(64, c); }

Grants parsed_grants(const std::string& text) {
    auto g = parse_grants(text);
    EXPECT_TRUE(g.ok()) << (g.ok() ? "" : g.error().render());
    return g ? g.value() : Grants{};
}

std::string written(const Grants& g) {
    auto t = grants_text(g);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error());
    return t ? *t : "";
}

}  // namespace

TEST(GrantsFile, EmptyGrantsAreTheCommentAndTwoBareHeaders) {
    EXPECT_EQ(written(Grants{}), read_data("grants_empty.toml"));
    Grants only_comment = parsed_grants(std::string(kGrantsComment) + "\n");
    EXPECT_EQ(only_comment, Grants{});
    EXPECT_EQ(parsed_grants(read_data("grants_empty.toml")), Grants{});
}

TEST(GrantsFile, WritesTheFixedLayoutByteForByte) {
    Grants g;
    Grant clock{"1.2.0", true, {"ui", "notes.read", "net"}, {"api.example.com", "*.example.org"}, {}, {}};
    clock.heard["carol.feeds"] = {};
    clock.heard["bob.tasks"] = {"notes.write", "notes.read"};
    g.plugins["alice.clock"] = clock;
    g.plugins["bob.tasks"] = Grant{"0.3.0-beta.1", false, {}, {}, {"run:tasks"}, {}};
    g.signers["alice.clock"] = OneKey{key('a')};
    g.signers["bob.tasks"] = KeyList{{key('b'), key('a')}};
    g.signers["carol.feeds"] = Trust{{key('c')}, std::nullopt};
    g.signers["dave.maps"] = Trust{{key('d'), key('e')}, Mark{3, key('f')}};
    g.held_back["alice.clock"].insert(Permission::Net);

    const std::string fixture = read_data("grants_full.toml");
    EXPECT_EQ(written(g), fixture);

    Grants back = parsed_grants(fixture);
    EXPECT_TRUE(back.held_back.empty());
    g.held_back.clear();
    EXPECT_EQ(back, g);
}

TEST(GrantsFile, HandEditedFileIsReadLenientlyAndWrittenInTheFixedLayout) {
    // Other layouts, repeated and unsorted names and unknown keys at every level: the
    // repeats collapse, the unknown keys are gone, the pinned forms stay as written.
    Grants g = parsed_grants(read_data("grants_hand_edited.toml"));
    EXPECT_EQ(g.plugins.at("alice.clock").permissions, (std::set<std::string>{"net", "notes.read", "ui"}));
    EXPECT_TRUE(std::holds_alternative<OneKey>(g.signers.at("alice.clock")));
    EXPECT_TRUE(std::holds_alternative<KeyList>(g.signers.at("bob.tasks")));
    EXPECT_EQ(written(g), read_data("grants_full.toml"));
}

TEST(GrantsFile, TheWriterNeverWritesMoreThanItsReaderTakes) {
    Grants g;
    std::vector<std::string> hosts;
    for (int i = 0; i < 400; ++i) hosts.push_back("host-" + std::to_string(i) + ".example.com");
    auto approve = [&](int n) {
        g.plugins["author.plugin-" + std::to_string(n)] = Grant{"1.0.0", true, {"net", "notes.read"}, hosts, {}, {}};
    };
    // Approvals in fifties until the file would be too long for its reader.
    int n = 0;
    Result<std::string> text = grants_text(g);
    for (; text; text = grants_text(g))
        for (int k = 0; k < 50; ++k) approve(n++);
    EXPECT_EQ(text.error(), "the grants file would be over the 4 MiB tavrik reads, with " + std::to_string(n) +
                                " plugins approved: remove some first");
    // Taken out one by one (uninstalls), it is written again as soon as it fits, and read back.
    while (!text) {
        g.plugins.erase("author.plugin-" + std::to_string(--n));
        text = grants_text(g);
    }
    EXPECT_LE(text->size(), kMaxGrantsBytes);
    EXPECT_GT(text->size(), kMaxGrantsBytes - 20000);
    EXPECT_TRUE(parse_grants(*text)) << "the longest file written is read back";
}

TEST(GrantsFile, RefusesWhatDoesNotFitTheRecords) {
    const std::string grant = "[plugins.\"a.b\"]\nversion = \"1.0.0\"\nenabled = true\n";
    struct Case {
        std::string text;
        std::string message;
        std::size_t line;  // of the rendering's first line
        std::size_t column;
    } cases[] = {
        {"[plugins.\"a.b\"]\nversion = \"1.0.0\"\n", "missing field `enabled`", 1, 1},
        {"[plugins.\"a.b\"]\nenabled = true\n", "missing field `version`", 1, 1},
        {grant + "permissions = \"net\"\n", "invalid type: string \"net\", expected a sequence", 4, 15},
        {grant + "enabled2 = 1\nhosts = [1]\n", "invalid type: integer `1`, expected a string", 5, 10},
        {grant + "[plugins.\"a.b\".heard]\n\"c.d\" = \"x\"\n", "invalid type: string \"x\", expected a sequence", 5, 9},
        {"plugins = 1\n", "invalid type: integer `1`, expected a map", 1, 11},
        {"[signers]\n\"a.b\" = 7\n", "data did not match any variant of untagged enum Pinned", 2, 9},
        {"[signers.\"a.b\"]\nlog = { changes = 1, head = \"h\" }\n",
         "data did not match any variant of untagged enum Pinned", 1, 1},
        {"[signers.\"a.b\"]\nkeys = []\nlog = { changes = -1, head = \"h\" }\n",
         "data did not match any variant of untagged enum Pinned", 1, 1},
        {"[signers.\"a.b\"]\nkeys = []\nlog = { changes = 1 }\n",
         "data did not match any variant of untagged enum Pinned", 1, 1},
        {"[signers]\n\"a.b\" = [\"k\", 1]\n", "data did not match any variant of untagged enum Pinned", 2, 9},
    };
    for (const auto& c : cases) {
        auto g = parse_grants(c.text);
        ASSERT_FALSE(g.ok()) << c.text;
        EXPECT_EQ(g.error().message, c.message) << c.text;
        std::string first = g.error().render().substr(0, g.error().render().find('\n'));
        EXPECT_EQ(first, "TOML parse error at line " + std::to_string(c.line) + ", column " + std::to_string(c.column))
            << c.text;
    }
    EXPECT_FALSE(parse_grants("[plugins\n").ok());
    EXPECT_FALSE(parse_grants("a = 1\na = 2\n").ok());
}

TEST(GrantsFile, MarksReadFromZeroChangesToTheLargestTomlInteger) {
    for (std::string changes : {"0", "9223372036854775807"}) {
        Grants g = parsed_grants("[signers.\"a.b\"]\nkeys = []\nlog = { changes = " + changes + ", head = \"\" }\n");
        const auto& trust = std::get<Trust>(g.signers.at("a.b"));
        ASSERT_TRUE(trust.log.has_value());
        EXPECT_EQ(std::to_string(trust.log->changes), changes);
        EXPECT_EQ(parsed_grants(written(g)), g);
    }
    EXPECT_FALSE(parse_grants("[signers.\"a.b\"]\nkeys = []\nlog = { changes = 9223372036854775808, head = \"\" }\n").ok());
}

TEST(GrantsFile, AWriterFailureIsAnErrorNeverATextThatDropsTheGrants) {
    Grants bad_text;
    bad_text.plugins["a.b"] = Grant{"1.0\xff", true, {}, {}, {}, {}};
    bad_text.signers["c.d"] = OneKey{key('a')};
    EXPECT_FALSE(grants_text(bad_text).ok());

    Grants bad_count;
    bad_count.signers["a.b"] = Trust{{key('a')}, Mark{9223372036854775808ull, key('f')}};
    EXPECT_FALSE(grants_text(bad_count).ok());
}

TEST(GrantsFile, RandomGrantsReadBackEqual) {
    std::mt19937 rng(38);
    for (int round = 0; round < 300; ++round) {
        Grants g = random_grants(rng);
        std::string text = written(g);
        ASSERT_EQ(parsed_grants(text), g) << text;
        EXPECT_EQ(written(parsed_grants(text)), text);
    }
}
