#include "plugin/approval/permission_prompt.h"

#include <gtest/gtest.h>

#include "plugin/installed_plugins.h"
#include "plugin/manifest_reader/raw_manifest.h"

namespace tavrik {
namespace {

using P = Permission;

PluginManifest manifest_named(std::string id, std::string name) {
    PluginManifest m;
    m.id = std::move(id);
    m.name = std::move(name);
    m.version = parse_version("1.2.0").value();
    m.author = "Wen Mo";
    return m;
}

SitePattern site(std::string host) { return SitePattern{host, host, std::nullopt, false}; }

TEST(PermissionWording, ShortTexts) {
    PluginManifest m = manifest_named("p", "P");
    EXPECT_EQ(permission_short_text(P::NotesRead, m, {}), "read them");
    EXPECT_EQ(permission_short_text(P::FilesRead, m, {}), "read them");
    EXPECT_EQ(permission_short_text(P::KeysTake, m, {}), "take what you type, while it says so");
    EXPECT_EQ(permission_short_text(P::Accounts, m, {}), "sign you in");
    EXPECT_EQ(permission_short_text(P::PluginsHear, m, {}), "hear what they share");
    AccountSpec mail, calendar;
    mail.name = "Mail";
    calendar.name = "Calendar";
    m.accounts = {mail, calendar};
    EXPECT_EQ(permission_short_text(P::Accounts, m, {}), "sign you in to Mail, Calendar");
    m.heard = {"tasks", "calendar.sync", "Tasks"};
    const std::vector<PluginManifest> installed = {manifest_named("tasks", "Tasks"), manifest_named("tasks", "Second")};
    EXPECT_EQ(permission_short_text(P::PluginsHear, m, installed),
              "hear what Tasks, calendar.sync (not installed), Tasks (not installed) shares");
}

TEST(PermissionPrompt, ReadingAndTheWeb) {
    PluginManifest m = manifest_named("wenmo.sync", "Wenmo Sync");
    m.sites = {site("api.wenmo.example")};
    PendingApproval pending{{P::NotesRead, P::Net}, {"api.wenmo.example"}, {}, {}, true};
    PermissionPrompt prompt = permission_prompt_lines(m, pending, "not signed, so nothing says who made it", {});
    EXPECT_EQ(prompt.title, "Allow Wenmo Sync to run?");
    EXPECT_EQ(prompt.subtitle, "Wenmo Sync 1.2.0 by Wen Mo, not signed, so nothing says who made it.");
    EXPECT_EQ(prompt.heading, "IT WOULD BE ABLE TO");
    ASSERT_EQ(prompt.lines.size(), 2u);
    EXPECT_EQ(prompt.lines[0], (PromptLine{"Your notes: read them", {}, "file", false}));
    EXPECT_EQ(prompt.lines[1], (PromptLine{"Beyond tavrik: connect only to the sites shown", {"api.wenmo.example"}, "link", true}));
    EXPECT_EQ(prompt.warning, "What it reads can leave tavrik: it reaches the sites it names.");

    m.sites.push_back(site("localhost"));
    EXPECT_EQ(permission_prompt_lines(m, pending, "x", {}).warning,
              "What it reads can leave tavrik: it reaches the sites it names. It can reach this computer or your local network.");
    PendingApproval reads_nothing{{P::Net}, {"localhost"}, {}, {}, true};
    EXPECT_EQ(permission_prompt_lines(m, reads_nothing, "x", {}).warning, "It can reach this computer or your local network.");
}

TEST(PermissionPrompt, JoiningAndTheOtherLines) {
    const PluginManifest m = manifest_named("p", "P");
    auto first_line = [&](std::vector<P> permissions) {
        PendingApproval pending{std::move(permissions), {}, {}, {}, true};
        return permission_prompt_lines(m, pending, "t", {}).lines.at(0).text;
    };
    EXPECT_EQ(first_line({P::NotesRead, P::NotesWrite}), "Your notes: read them, create, change, delete");
    EXPECT_EQ(first_line({P::NotesRead, P::Markdown}), "Your notes: read them and draw its own blocks in them");
    EXPECT_EQ(first_line({P::Commands, P::Notify, P::Sound}), "It adds to tavrik: commands, notices and sounds");

    PendingApproval nothing{{}, {}, {}, {}, true};
    const auto empty = permission_prompt_lines(m, nothing, "t", {});
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.lines[0], (PromptLine{"Nothing beyond itself", {}, "info", false}));
    EXPECT_FALSE(empty.warning);

    PendingApproval more{{}, {"new.example"}, {}, {HeardAsk{"tasks", {P::NotesRead, P::Net}}}, false};
    const std::vector<PluginManifest> heard = {manifest_named("tasks", "Tasks")};
    const auto wants = permission_prompt_lines(m, more, "t", heard);
    EXPECT_EQ(wants.title, "P wants more");
    EXPECT_EQ(wants.subtitle, "Version 1.2.0 asks for more than you allowed.");
    EXPECT_EQ(wants.heading, "IT WOULD ALSO BE ABLE TO");
    ASSERT_EQ(wants.lines.size(), 2u);
    EXPECT_EQ(wants.lines[0], (PromptLine{"Also connect to these sites", {"new.example"}, "link", true}));
    EXPECT_EQ(wants.lines[1].text,
              "Hear from Tasks, which can now also: Read your notes and their properties; Connect to the internet, only "
              "to the sites it names");

    PendingApproval sockets{{P::Ipc}, {}, {"run:editor"}, {}, true};
    EXPECT_EQ(permission_prompt_lines(m, sockets, "t", {}).lines.at(0).items, (std::vector<std::string>{"run:editor"}));
}

TEST(PermissionPrompt, TrustLines) {
    InstalledPlugin linked, signed_one, plain;
    linked.path = "/plugins/a";
    linked.link_target = "/src/a";
    linked.installed_signer = "key";
    signed_one.path = "/plugins/b";
    signed_one.installed_signer = "key";
    plain.path = "/plugins/c";
    const std::vector<InstalledPlugin> installed = {linked, signed_one, plain};
    EXPECT_EQ(plugin_trust_line(installed, "a"), "linked from a folder you're working on");
    EXPECT_EQ(plugin_trust_line(installed, "b"), "signed, and only its own keys can sign its updates");
    EXPECT_EQ(plugin_trust_line(installed, "c"), "not signed, so nothing says who made it");
    EXPECT_EQ(plugin_trust_line(installed, "missing"), "not signed, so nothing says who made it");
}

}  // namespace
}  // namespace tavrik
