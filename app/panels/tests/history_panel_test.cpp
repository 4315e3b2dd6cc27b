// The history side panel as a user meets it: the versions of the note in front newest first with
// what each changed, more on request, and a click that opens the compare view on that version.
#include "app/panels/history_panel.h"

#include <gtest/gtest.h>

#include "app/documents/note_tabs.h"
#include "app/documents/tests/temp_vault.h"
#include "app/panels/keep_version.h"
#include "core/dates/dates.h"
#include "ui/harness/harness.h"

namespace tavrik {
namespace {

TEST(HistoryPanel, ChangeLinesAndTimeLabels) {
    const std::vector<ChangedLine> two_one = {{"a", true}, {"b", false}, {"c", true}};
    struct Case {
        std::size_t position;
        std::vector<ChangedLine> changes;
        std::string text;
    };
    const Case cases[] = {
        {0, two_one, "The note as it was first kept"},
        {3, {}, "No lines changed"},
        {1, {{"x", true}}, "1 added line"},
        {2, {{"x", false}, {"y", false}}, "2 removed lines"},
        {4, two_one, "2 added lines, 1 removed line"},
    };
    for (const Case& c : cases) EXPECT_EQ(version_change_text(c.position, c.changes), c.text) << c.position;

    // Same local day: the clock alone; another day: the date too.
    const std::uint64_t now = 1'700'000'000;
    EXPECT_EQ(version_time_label(now, now), format_unix_time(now, "%H:%M"));
    const std::uint64_t week_ago = now - 7 * 86400;
    EXPECT_EQ(version_time_label(week_ago, now), format_unix_time(week_ago, "%b %-d, %H:%M"));
}

struct PanelVault {
    testing_app::TempVault v{"tavrik-history-panel"};
    std::size_t front = 0;
    Harness h{{.screen_size = {360, 2400}}};
    const ImRect region{0, 0, 360, 2400};
    const std::uint64_t now = 2'000'000'000;

    PanelVault(int versions) {
        const std::string text = "# Plan\n";
        v.note("Plan.md", text);
        const HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
        std::string body = text;
        for (int i = 0; i < versions; ++i) {
            body += "step " + std::to_string(i) + "\n";
            EXPECT_TRUE(keep_version(store, "Plan.md", body, now - 86400 * 30 + 400 * i, false, {}));
        }
        open_document(v.app, v.root / "Plan.md", true, {}, 0);
        front = *v.app.current_note;
    }
    void frame() { h.frame([&] { history_panel(v.app, region, front, now); }); }
    void click(std::string_view text) {
        const std::optional<ImRect> at = h.painted_rect(text);
        ASSERT_TRUE(at) << text;
        h.click(at->GetCenter(), [&] { history_panel(v.app, region, front, now); });
    }
};

TEST(HistoryPanel, ListsTheNewestTwentyShowsOlderOnRequestAndOpensTheCompareView) {
    PanelVault p(25);
    p.frame();
    EXPECT_TRUE(p.h.painted_rect("+ step 24"));
    EXPECT_TRUE(p.h.painted_rect("+ step 5"));
    EXPECT_FALSE(p.h.painted_rect("+ step 4"));
    EXPECT_FALSE(p.h.painted_rect("The note as it was first kept"));
    p.click("Show older versions");
    p.frame();
    EXPECT_TRUE(p.h.painted_rect("The note as it was first kept"));
    EXPECT_TRUE(p.h.painted_rect("+ step 1"));
    EXPECT_FALSE(p.h.painted_rect("Show older versions"));

    // A click on a version's row picks that version for the compare view.
    const std::vector<VersionEntry> versions = history_views(p.v.app).notes.begin()->second.view.versions;
    ASSERT_EQ(versions.size(), 25u);
    p.click(version_time_label(versions[3].time, p.now));
    ASSERT_TRUE(p.v.app.version_compare);
    EXPECT_EQ(p.v.app.version_compare->note, p.v.root / "Plan.md");
    EXPECT_EQ(p.v.app.version_compare->object, versions[3].object);
    EXPECT_EQ(p.v.app.version_compare->time, versions[3].time);
    EXPECT_EQ(p.v.app.version_compare->mode, CompareMode::AgainstBefore);
}

TEST(HistoryPanel, ANoteWithoutVersionsAndAVaultWithoutAFolder) {
    PanelVault p(0);
    p.frame();
    EXPECT_TRUE(p.h.painted_rect("No versions yet"));
    p.v.app.vault_path.reset();
    p.frame();
    EXPECT_FALSE(p.h.painted_rect("No versions yet"));
}

}  // namespace
}  // namespace tavrik
