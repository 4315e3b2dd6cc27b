#include "plugin/grants.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tavrik;
namespace fs = std::filesystem;

namespace {

SitePattern site(std::string text) {
    auto r = parse_site_pattern({text});
    return std::get<std::vector<SitePattern>>(r).at(0);
}

SocketPattern socket_of(std::string text) {
    auto r = parse_socket_pattern({text});
    return std::get<std::vector<SocketPattern>>(r).at(0);
}

PluginManifest manifest(std::string id, std::vector<Permission> permissions, bool main = true) {
    PluginManifest m;
    m.id = std::move(id);
    m.name = "Clock";
    m.version = *parse_version("1.2.0");
    if (main) m.main = "main.rn";
    for (Permission p : permissions) m.permissions.insert(p);
    return m;
}

}  // namespace

TEST(Grants, APluginWithoutAScriptNeedsNoApproval) {
    PluginManifest looks = manifest("a.looks", {Permission::Ui}, false);
    Grants g;
    EXPECT_FALSE(pending_approval(g, looks));
    EXPECT_FALSE(full_approval(looks));
    grant_plugin(g, looks);
    EXPECT_FALSE(grant_for(g, looks));
}

TEST(Grants, FirstTimeAsksForEverything) {
    PluginManifest m = manifest("a.clock", {Permission::Net, Permission::NotesRead});
    m.sites = {site("api.example.com"), site("*.example.org")};
    m.sockets = {socket_of("run:app-*")};
    m.heard = {"b.tasks"};
    Grants g;
    grant_plugin(g, manifest("b.tasks", {Permission::NotesRead}));
    auto p = pending_approval(g, m);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (PendingApproval{{Permission::NotesRead, Permission::Net},
                                   {"api.example.com", "*.example.org"},
                                   {"run:app-*"},
                                   {},
                                   true}));
    EXPECT_EQ(full_approval(m), p);
}

TEST(Grants, OnlyNewAsksArePending) {
    PluginManifest m = manifest("a.clock", {Permission::NotesRead});
    m.sites = {site("api.example.com")};
    m.heard = {"b.tasks", "c.none", "d.nothing"};
    Grants g;
    grant_plugin(g, manifest("b.tasks", {Permission::NotesRead}));
    grant_plugin(g, manifest("d.nothing", {}));
    grant_plugin(g, m);
    g.plugins.at("a.clock").version = "0.1.0";
    set_plugin_enabled(g, "a.clock", false);
    EXPECT_FALSE(pending_approval(g, m));  // version and enabled are not looked at
    EXPECT_FALSE(grant_for(g, m));
    set_plugin_enabled(g, "a.clock", true);

    // The heard plugin gains net, and a name that is no permission.
    g.plugins.at("b.tasks").permissions = {"net", "notes.read", "not.a.permission"};
    PluginManifest more = m;
    more.permissions.insert(Permission::Ui);
    more.sites = {site("api.example.com:443")};  // the same addresses, other text: new
    auto p = pending_approval(g, more);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (PendingApproval{{Permission::Ui}, {"api.example.com:443"}, {}, {{"b.tasks", {Permission::Net}}}, false}));
    EXPECT_FALSE(grant_for(g, more));

    grant_plugin(g, more);
    EXPECT_FALSE(pending_approval(g, more));
    EXPECT_EQ(g.plugins.at("a.clock").heard.at("b.tasks"), (std::set<std::string>{"net", "not.a.permission", "notes.read"}));
    EXPECT_EQ(g.plugins.at("a.clock").heard.at("c.none"), std::set<std::string>{});
    EXPECT_EQ(g.plugins.at("a.clock").hosts, std::vector<std::string>{"api.example.com:443"});
}

TEST(Grants, TheGrantInForceAndItsChecks) {
    PluginManifest m = manifest("a.clock", {Permission::NotesRead, Permission::Net, Permission::Ipc});
    m.sites = {site("api.example.com")};
    m.sockets = {socket_of("run:app-*")};
    Grants g;
    grant_plugin(g, m);
    hold_back_permissions(g, m, {Permission::Ipc, Permission::ClipboardRead});
    PluginManifest fewer = m;
    fewer.permissions = PermissionSet{};
    fewer.permissions.insert(Permission::Net);
    fewer.permissions.insert(Permission::Ipc);
    auto e = grant_for(g, fewer);  // asks less than the grant holds
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->permissions.contains(Permission::NotesRead));
    EXPECT_EQ(check_permission(*e, Permission::NotesRead).error(),
              "Clock wasn't given permission to: read your notes and their properties");
    EXPECT_EQ(check_permission(*e, Permission::Ipc).error(),
              "Clock can't talk to programs on this computer, through the sockets it names in a preview (tavrik preview --trust "
              "lets it)");
    EXPECT_TRUE(check_permission(*e, Permission::Net));
    EXPECT_EQ(check_site_access(*e, "https://api.example.com/x")->host, "api.example.com");
    EXPECT_EQ(check_site_access(*e, "https://other.com/").error(), "Clock: other.com:443 isn't one of the sites it names");
    EXPECT_EQ(check_socket_access(*e, "run:app-1").error(),
              "Clock can't talk to programs on this computer, through the sockets it names in a preview (tavrik preview --trust "
              "lets it)");
    g.held_back.clear();
    e = grant_for(g, fewer);
    EXPECT_EQ(check_socket_access(*e, "RUN:app-1")->second, "app-1");
    EXPECT_EQ(check_socket_access(*e, "run:other").error(), "Clock: “run:other” isn't one of the sockets it names");

    PluginManifest no_net = manifest("a.clock", {Permission::NotesRead});
    g.plugins.at("a.clock").permissions = {"notes.read"};
    auto without = grant_for(g, no_net);
    ASSERT_TRUE(without);
    EXPECT_EQ(check_site_access(*without, "not even a url").error(),
              "Clock wasn't given permission to: connect to the internet, only to the sites it names");
}

TEST(Grants, PinnedSignersAndForgetting) {
    Grants g;
    g.signers["a.b"] = OneKey{"k1"};
    g.signers["c.d"] = KeyList{{"k2", "k3"}};
    EXPECT_EQ(pinned_signers(g, "a.b"), (Trust{{"k1"}, std::nullopt}));
    EXPECT_EQ(pinned_signers(g, "c.d"), (Trust{{"k2", "k3"}, std::nullopt}));
    EXPECT_FALSE(pinned_signers(g, "x.y"));
    pin_signers(g, "a.b", Trust{{"k9"}, Mark{2, "h"}});
    EXPECT_EQ(pinned_signers(g, "a.b"), (Trust{{"k9"}, Mark{2, "h"}}));
    pin_signers(g, "a.b", Trust{});
    EXPECT_FALSE(pinned_signers(g, "a.b"));
    forget_plugin_grants(g, "c.d");  // no grant, but its signers go
    EXPECT_TRUE(g.signers.empty());
    EXPECT_FALSE(plugin_enabled(g, "c.d"));
    set_plugin_enabled(g, "c.d", true);
    EXPECT_TRUE(g.plugins.empty());
}

TEST(Grants, ADamagedFileIsKeptAsideWhenSaved) {
    fs::path dir = fs::temp_directory_path() / ("tavrik_grants_" + std::to_string(::getpid()));
    fs::path path = dir / "plugins" / "grants.toml";
    Grants missing = load_grants(path);
    EXPECT_EQ(missing, Grants{});

    fs::create_directories(path.parent_path());
    std::ofstream(path) << "[plugins.\"a.b\"]\nversion = \"1.0.0\"\n";  // no enabled: unreadable
    Grants damaged = load_grants(path);
    EXPECT_TRUE(damaged.damaged);
    EXPECT_TRUE(damaged.plugins.empty());
    grant_plugin(damaged, manifest("c.d", {Permission::Ui}));
    ASSERT_TRUE(save_grants(path, damaged));
    EXPECT_FALSE(damaged.damaged);
    EXPECT_TRUE(fs::exists(dir / "plugins" / "grants.toml.damaged"));
    Grants back = load_grants(path);
    EXPECT_FALSE(back.damaged);
    EXPECT_EQ(back.plugins.count("c.d"), 1u);

    // A second damaged file goes beside the first.
    std::ofstream(path, std::ios::trunc) << "\xff";
    Grants again = load_grants(path);
    EXPECT_TRUE(again.damaged);
    ASSERT_TRUE(save_grants(path, again));
    EXPECT_TRUE(fs::exists(dir / "plugins" / "grants.toml.damaged.2"));

    // Records that can't be written leave the file as it is.
    Grants bad;
    bad.plugins["x.y"].version = "\xff";
    EXPECT_FALSE(save_grants(path, bad));
    EXPECT_EQ(load_grants(path), Grants{});
    fs::remove_all(dir);
}
