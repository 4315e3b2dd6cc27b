#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/panels/versions_panel.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

constexpr std::uint64_t kNow = 1710072000;  // 2024-03-10 12:00 UTC

class UtcZone : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> saved_;
};

using VersionLabels = UtcZone;

TEST_F(VersionLabels, TodayYesterdayAndOlderDays) {
    const DayLabels days = day_labels(kNow);
    EXPECT_EQ(days.today, "2024-03-10");
    EXPECT_EQ(days.yesterday, "2024-03-09");
    const struct {
        std::uint64_t time;
        const char* label;
    } cases[] = {
        {1710030600, "Today, 00:30"},
        {1710028740, "Yesterday, 23:59"},
        {1709629620, "Mar 5, 09:07"},
        {kNow, "Today, 12:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(version_time_label(c.time, days), c.label) << c.time;
}

TEST_F(VersionLabels, YesterdayOfTheFirstDayIsTheEpochDay) {
    EXPECT_EQ(day_labels(100).yesterday, "1970-01-01");
    EXPECT_EQ(day_labels(86400 + 5).yesterday, "1970-01-01");
    EXPECT_EQ(day_labels(2 * 86400).yesterday, "1970-01-02");
}

TEST(VersionDetail, FirstMatchWinsAndAuthorGoesInFront) {
    const std::vector<DiffLine> some = {{DiffLineKind::Added, "x"}};
    const struct {
        const char* name;
        HistoryRow row;
        const char* detail;
    } cases[] = {
        {"fetching", {.changes = some, .time = kNow, .readable = false, .needs_text = true},
         "Fetching it from the server\u2026"},
        {"unreadable", {.changes = some, .time = kNow, .first = true, .readable = false},
         "This version couldn't be read"},
        {"first", {.changes = some, .time = kNow - 7200, .first = true}, "The note as it was first kept"},
        {"another program's, even first", {.changes = some, .time = kNow - 7200, .first = true, .outside = true},
         "Changed by another program, 2 hours ago"},
        {"changed", {.changes = some, .time = kNow - 7200}, "2 hours ago"},
        {"blank lines only", {.time = kNow - 7200}, "2 hours ago \u00b7 only blank lines changed"},
        {"with author", {.changes = some, .time = kNow - 30, .author = std::string("Ana")}, "Ana \u00b7 just now"},
    };
    for (const auto& c : cases) EXPECT_EQ(version_detail(c.row, kNow), c.detail) << c.name;
}

class VersionsPanelTest : public UtcZone {
protected:
    VersionsPanelTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    std::vector<VersionsAction> frame() {
        std::vector<VersionsAction> out;
        h.frame([&] { versions_panel(kit, total, rows, source, kNow, selected, out); });
        return out;
    }
    std::vector<VersionsAction> click(ImVec2 at) {
        std::vector<VersionsAction> all;
        h.pointer_move(at);
        for (auto& a : frame()) all.push_back(a);
        h.pointer_press(at);
        for (auto& a : frame()) all.push_back(a);
        h.pointer_release(at);
        for (auto& a : frame()) all.push_back(a);
        return all;
    }

    Harness h{HarnessOptions{.screen_size = {400, 1400}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    std::size_t total = 0;
    std::vector<HistoryRow> rows;
    VersionSource source = VersionSource::LocalHistory;
    std::optional<std::uint64_t> selected;
};

TEST_F(VersionsPanelTest, NewestOnTopThenShowOlder) {
    total = 30;
    for (std::uint64_t i = 0; i < 10; ++i)
        rows.push_back({.changes = {{DiffLineKind::Added, "a"}}, .id = 100 + i, .time = kNow - 3600 + 60 * i});
    frame();
    EXPECT_TRUE(h.painted_rect("VERSIONS  \u00b7  30"));
    const auto oldest = h.painted_rect("Today, 11:00");
    const auto newest = h.painted_rect("Today, 11:09");
    ASSERT_TRUE(oldest && newest);
    EXPECT_LT(newest->Min.y, oldest->Min.y);
    const auto more = h.painted_rect("Show older versions");
    ASSERT_TRUE(more);
    EXPECT_GT(more->Min.y, oldest->Max.y);
    EXPECT_TRUE(h.painted_rect("20 more"));

    const auto select = click(newest->GetCenter());
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0], VersionsAction(versions_action::Select{109}));
    const auto older = click(more->GetCenter());
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0], VersionsAction(versions_action::ShowOlder{}));

    total = 10;
    frame();
    EXPECT_FALSE(h.painted_rect("Show older versions"));
}

TEST_F(VersionsPanelTest, BadgesCountAddedAndRemovedLines) {
    total = 3;
    rows.push_back({.changes = {{DiffLineKind::Added, "kept anyway"}}, .id = 1, .time = kNow - 500, .first = true});
    rows.push_back({.changes = {{DiffLineKind::Added, "a"}, {DiffLineKind::Added, "b"}, {DiffLineKind::Removed, "c"}},
                    .id = 2,
                    .time = kNow - 400});
    rows.push_back({.id = 3, .time = kNow - 300, .same_as_now = true});
    frame();
    EXPECT_TRUE(h.painted_rect("+2"));
    EXPECT_TRUE(h.painted_rect("\u22121"));
    EXPECT_FALSE(h.painted_rect("+1")) << "the first version shows no badges";
    EXPECT_TRUE(h.painted_rect("Now"));
    EXPECT_TRUE(h.painted_rect("5 minutes ago \u00b7 only blank lines changed"));
    EXPECT_TRUE(h.painted_rect("The note as it was first kept"));
}

TEST_F(VersionsPanelTest, EmptyListSaysWhereVersionsComeFrom) {
    const struct {
        VersionSource source;
        const char* title;
        const char* text;
    } cases[] = {
        {VersionSource::ServerFetched, "No versions yet", "The server keeps one for each person's run of writing in the note."},
        {VersionSource::ServerFetching, "Fetching its history", "From the server, with who wrote each version."},
        {VersionSource::LocalHistory, "No versions yet",
         "tavrik keeps one each time you leave the note, and every few minutes while you write."},
        {VersionSource::OutsideVault, "No history for this file",
         "It is outside the vault: tavrik keeps versions only of the vault's own notes."},
    };
    for (const auto& c : cases) {
        source = c.source;
        frame();
        EXPECT_TRUE(h.painted_rect(c.title)) << c.title;
        EXPECT_TRUE(h.painted_rect(c.text)) << c.text;
        EXPECT_TRUE(h.painted_rect("VERSIONS  \u00b7  0"));
    }
}

}  // namespace
}  // namespace tavrik
