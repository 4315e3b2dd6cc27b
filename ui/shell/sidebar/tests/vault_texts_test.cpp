#include <gtest/gtest.h>

#include "ui/shell/sidebar/vault_row.h"
#include "ui/shell/sidebar/vault_texts.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

TEST(VaultTexts, SyncPhrases) {
    using S = RemoteSyncState;
    EXPECT_EQ(sync_status_line({S::Connecting}, 4), "Connecting");
    EXPECT_EQ(sync_status_line({S::UpToDate}, 4), "Up to date");
    EXPECT_EQ(sync_status_line({S::Sending, 1}, 0), "Sending 1 change");
    EXPECT_EQ(sync_status_line({S::Sending, 0}, 0), "Sending 0 changes");
    EXPECT_EQ(sync_status_line({S::Sending, 12}, 0), "Sending 12 changes");
    EXPECT_EQ(sync_status_line({S::Offline}, 1), "Offline  \u00b7  1 page kept");
    EXPECT_EQ(sync_status_line({S::Offline}, 0), "Offline  \u00b7  0 pages kept");
    EXPECT_EQ(sync_status_line({S::SignedOut}, 0), "Signed out");
    EXPECT_EQ(sync_status_line({S::Unshared}, 0), "No longer shared with you");
    EXPECT_EQ(sync_status_line({S::Deleted}, 0), "Deleted on the server");
    EXPECT_EQ(sync_status_line({S::Fetching, 1}, 0), "Fetching 1 change");
    EXPECT_EQ(sync_status_line({S::Fetching, 3}, 0), "Fetching 3 changes");
    EXPECT_EQ(sync_status_line({S::NotSyncing, 0, "ran out of memory"}, 2), "Not syncing: ran out of memory");
}

TEST(VaultTexts, Labels) {
    EXPECT_EQ(vault_label("/home/ann/Notes"), "Notes");
    EXPECT_EQ(vault_label("/srv/host_8080/work/team.tremote"), "team");
    EXPECT_EQ(vault_label("/srv/x/.tremote"), ".tremote");
    EXPECT_EQ(vault_label("/srv/x/a.tremote.bak"), "a.tremote.bak");
    EXPECT_EQ(vault_label("/"), "/");
    EXPECT_TRUE(is_remote_vault_path("/a/b/c.tremote"));
    EXPECT_FALSE(is_remote_vault_path("/a/b/.tremote"));
}

TEST(VaultTexts, Locations) {
    const struct {
        const char* vault;
        const char* home;
        const char* text;
    } cases[] = {
        {"/home/ann/Notes", "/home/ann", "~"},
        {"/home/ann/Documents/Notes", "/home/ann", "~/Documents"},
        {"/home/ann/Documents/deep/Notes", "/home/ann/", "~/Documents/deep"},
        {"/home/anna/Notes", "/home/ann", "/home/anna"},  // whole components only
        {"/srv/Notes", nullptr, "/srv"},
        {"/srv/Notes", "", "/srv"},
        {"/srv/cache/example.org_8443/team/work.tremote", "/home/ann", "example.org:8443"},
        {"/srv/cache/example.org_port/team/work.tremote", "/home/ann", "example.org_port"},
        {"/srv/cache/example.org_/team/work.tremote", "/home/ann", "example.org_"},
        {"/srv/cache/plain/team/work.tremote", "/home/ann", "plain"},
        {"/team/work.tremote", "/home/ann", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vault_location_text(c.vault, c.home), c.text) << c.vault;
}

TEST(VaultRow, TileColourAndInitial) {
    EXPECT_EQ(vault_tile_hash(""), 5381u);
    EXPECT_EQ(vault_tile_hash("a"), (5381u * 33u) ^ 'a');
    const Theme t = Theme::base_dark();
    EXPECT_EQ(vault_tile_colour(t, "Notes"), vault_tile_colour(t, "Notes"));
    int differing = 0;
    for (char c = 'a'; c <= 'z'; ++c)
        differing += vault_tile_colour(t, std::string("Note") + c) != vault_tile_colour(t, "Notes");
    EXPECT_GT(differing, 15);
    EXPECT_EQ(vault_initial("2024 notes"), "2");
    EXPECT_EQ(vault_initial("\u00e9mile"), "\u00c9");
    EXPECT_EQ(vault_initial("...!!"), "V");
    EXPECT_EQ(vault_initial(""), "V");
    EXPECT_EQ(vault_initial("_\u00dfx"), "SS");  // full upper-casing can give two letters
}

}  // namespace
}  // namespace tavrik
