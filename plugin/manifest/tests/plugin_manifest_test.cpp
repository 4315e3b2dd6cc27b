#include "plugin/manifest/plugin_manifest.h"

#include <gtest/gtest.h>

#include "plugin/manifest/plugin_id.h"

using namespace tavrik;

TEST(PluginId, AcceptsAndRefuses) {
    for (const char* ok : {"a.b", "a.b.c-d.e", "x.tavrik", "a1.b2"}) {
        auto r = check_plugin_id(ok);
        ASSERT_TRUE(r.ok()) << ok;
        EXPECT_EQ(r.value(), ok);
    }
    for (std::string bad : std::vector<std::string>{"a", "a..b", "a.-b", "a.b-", "A.b", "a_b.c", "", ".", "a." + std::string(41, 'b')}) {
        auto r = check_plugin_id(bad);
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error(), "“" + bad +
                                 "” isn't a plugin id: the author's name and the plugin's, like author.plugin-name, in lowercase");
    }
    EXPECT_TRUE(check_plugin_id("a." + std::string(40, 'b')).ok());
    auto reserved = check_plugin_id("tavrik.x");
    ASSERT_FALSE(reserved.ok());
    EXPECT_EQ(reserved.error(), "“tavrik.x”: ids starting with tavrik. are tavrik's own");
}

TEST(Permission, FixedOrderNamesAndSets) {
    EXPECT_EQ(permission_number(Permission::KeysTake), 23u);
    EXPECT_EQ(permission_name(Permission::PluginsHear), "plugins.hear");
    EXPECT_EQ(permission_by_name("files.pick"), Permission::FilesPick);
    EXPECT_FALSE(permission_by_name("Notes.read"));
    int reading = 0;
    for (std::size_t i = 0; i < kPermissionCount; ++i) {
        auto p = static_cast<Permission>(i);
        EXPECT_EQ(permission_by_name(permission_name(p)), p);
        reading += reads_whats_yours(p);
    }
    EXPECT_EQ(reading, 9);
    PermissionSet set;
    set.insert(Permission::Sound);
    set.insert(Permission::NotesRead);
    set.insert(Permission::Sound);
    EXPECT_EQ(set.names(), (std::vector<std::string>{"notes.read", "sound"}));
}

namespace {

struct LocalSites : ReachRules {
    PatternsOrProblems<SitePattern> parse_site_pattern(const std::vector<std::string>&) const override { return std::vector<SitePattern>{}; }
    PatternsOrProblems<SocketPattern> parse_socket_pattern(const std::vector<std::string>&) const override { return std::vector<SocketPattern>{}; }
    Result<SitePattern> check_url_against_sites(const std::vector<SitePattern>&, std::string_view) const override { return make_error("no"); }
    bool is_local_host(std::string_view host) const override { return host == "localhost"; }
};

}  // namespace

TEST(PluginManifest, DescriptionsRisksAndNames) {
    PluginManifest m;
    m.id = "a.b";
    m.contributes.blocks = {"chart", "abc"};
    EXPECT_EQ(describe_permission(m, Permission::Markdown),
              "Draw its own kinds of blocks in your notes, from what's written in them: ```chart, ```abc");
    EXPECT_EQ(describe_permission(m, Permission::Net), "Connect to the internet, only to the sites it names: ");
    EXPECT_EQ(describe_permission(m, Permission::Notify), "Show notices");

    LocalSites rules;
    m.permissions.insert(Permission::Net);
    EXPECT_TRUE(permission_risks(m, rules).empty());
    m.permissions.insert(Permission::FilesRead);
    m.permissions.insert(Permission::LinksOpen);
    EXPECT_EQ(permission_risks(m, rules),
              (std::vector<std::string>{"It can read what's yours and send it to the sites it names.",
                                        "It can read what's yours and put it in a link it opens in your browser."}));
    PluginManifest local;
    local.sites = {{"localhost:8080", "localhost"}};
    EXPECT_EQ(permission_risks(local, rules), std::vector<std::string>{"It can reach this computer or your local network."});

    m.colors = {ColorSpec{"accent", "Accent"}};
    EXPECT_EQ(qualify_item_name(m, "accent"), "a.b/accent");
    EXPECT_EQ(qualify_item_name(m, "text"), "text");
}

TEST(PluginManifest, OpensTakesFile) {
    OpensSpec star{{"*"}, {}, "code"};
    EXPECT_TRUE(opens_takes_file(star, "src/main.rs"));
    EXPECT_FALSE(opens_takes_file(star, "song.mp3"));
    EXPECT_FALSE(opens_takes_file(star, "thing.unknown"));
    OpensSpec log{{}, {"LOG"}, "code"};
    EXPECT_TRUE(opens_takes_file(log, "var/x.log"));
    OpensSpec code{{"Code"}, {}, "code"};
    EXPECT_TRUE(opens_takes_file(code, "Makefile"));
    EXPECT_FALSE(opens_takes_file(code, "a.txt"));
}

TEST(PluginPaths, InsideFolderAndExtension) {
    for (const char* ok : {"main.rn", "a/b.rn", "a/.b", "é/ü.md"}) EXPECT_TRUE(is_path_inside_folder(ok)) << ok;
    for (std::string bad : std::vector<std::string>{"", "/abs", "a//b", "./a", "../a", "a/..", "c:x", "a\\b", "a/", std::string("a\0.rn", 5),
                            "a\x01" "b", "a\nb", "a\x7f"})
        EXPECT_FALSE(is_path_inside_folder(bad)) << bad;
    EXPECT_EQ(lowercase_extension("a/B.AFF"), "aff");
    EXPECT_FALSE(lowercase_extension("a.b/c"));
    EXPECT_FALSE(lowercase_extension("x."));
}
