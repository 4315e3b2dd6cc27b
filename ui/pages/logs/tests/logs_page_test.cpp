#include "ui/pages/logs/logs_page.h"
#include "ui/pages/logs/perf_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/textures_held.h"
#include "ui/pages/plugins/plugin_facts.h"
#include "ui/kit/theme/theme.h"
#include "ui/pages/settings/settings.h"

namespace tavrik {
namespace {

LogRecord record(std::uint8_t level, std::string message, std::optional<std::string> plugin = std::nullopt,
                 std::vector<std::pair<std::string, std::string>> fields = {}) {
    LogRecord r;
    r.level = level;
    r.message = std::move(message);
    r.plugin = std::move(plugin);
    r.fields = std::move(fields);
    r.target = "tavrik::test";
    r.time = 86400.0 + 3600.0 + 0.75;  // 1970-01-02 01:00:00 UTC
    return r;
}

class LogsPageTest : public ::testing::Test {
protected:
    LogsPageTest() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        h.gui().log_painted_text = true;
    }
    std::deque<LogRecord> records() {
        std::deque<LogRecord> out;
        log.read([&](const std::deque<LogRecord>& r) { out = r; });
        return out;
    }
    void body(LogsPage& page) {
        right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
        PageContext context{settings, actions, theme, face};
        context.plugins = plugins;
        context.plugin_facts = facts;
        page.ui(context);
    }
    void frame(LogsPage& page) {
        h.frame([&] { body(page); });
    }

    RecentLog log{5000};
    Harness h{HarnessOptions{.screen_size = {900, 1000}}};
    float right = 0.0f;  // the page's right edge
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    std::vector<PluginLabel> plugins = {{"org.tasks", "Tasks"}};
    const PluginFacts* facts = nullptr;
};

TEST_F(LogsPageTest, LineTextsAndSourceNames) {
    EXPECT_EQ(log_line_text(record(2, "Opened"), plugins), "1970-01-02 01:00:00 info tavrik: Opened");
    EXPECT_EQ(log_line_text(record(0, "Failed", "org.tasks", {{"path", "a.md"}, {"code", "7"}}), plugins),
              "1970-01-02 01:00:00 error Tasks: Failed (path a.md, code 7)");
    EXPECT_EQ(log_line_text(record(4, "x", "gone.plugin"), plugins), "1970-01-02 01:00:00 trace gone.plugin: x")
        << "a plugin no longer installed shows its id";
    // Text beyond ASCII is compared in its full lower case.
    const std::deque<LogRecord> few = {record(2, "Gr\u00f6\u00dfe \u00dcBER alles"),
                                       record(2, "plain", std::nullopt, {{"who", "\u00c6SIR"}})};
    EXPECT_EQ(collect_log_lines(few, 0, 0, {}, "\u00fcber").size(), 1u);
    EXPECT_EQ(collect_log_lines(few, 0, 0, {}, " \u00e6sir ").size(), 1u);
    EXPECT_EQ(collect_log_lines(few, 0, 0, {}, "PLAIN").size(), 1u);
}

TEST_F(LogsPageTest, FiltersCountsAndTheNewestFiveHundred) {
    for (int i = 0; i < 800; ++i) log.add(record(i % 4 == 0 ? 0 : 2, "line " + std::to_string(i)));
    log.add(record(1, "Sync slow", "org.tasks", {{"peer", "Laptop"}}));
    log.add(record(2, "zzz", "b.plugin"));
    const std::deque<LogRecord> all = records();
    const std::vector<std::string> sources = log_sources(all);
    EXPECT_EQ(sources, (std::vector<std::string>{"b.plugin", "org.tasks"}));

    EXPECT_EQ(log_counts(all, 1, sources), (LogCounts{800, 200, 200})) << "tavrik's own lines";
    EXPECT_EQ(log_counts(all, 3, sources), (LogCounts{1, 1, 0})) << "org.tasks";
    EXPECT_EQ(log_counts(all, 0, sources).all, 802u);

    const std::vector<LogRecord> shown = collect_log_lines(all, 0, 1, sources, "");
    ASSERT_EQ(shown.size(), kLogLinesShown);
    EXPECT_EQ(shown.front().message, "line 300") << "the newest 500, oldest first";
    EXPECT_EQ(shown.back().message, "line 799");

    const struct {
        const char* name;
        std::size_t show, source;
        const char* filter;
        std::size_t count;
    } cases[] = {
        {"spaces only match everything", 0, 0, "   ", 500},
        {"capitals find the lower-case words", 0, 0, "SYNC", 1},
        {"a field's value is searched", 0, 0, "laptop", 1},
        {"a field's name is not", 0, 0, "peer", 0},
        {"nor the target", 0, 0, "tavrik::test", 0},
        {"nor the source name", 0, 0, "tasks", 0},
        {"problems", 1, 0, "", 201},
        {"errors of one line", 2, 1, "line 8", 4},  // line 8, 80, 84 and 88
    };
    for (const auto& c : cases)
        EXPECT_EQ(collect_log_lines(all, c.show, c.source, sources, c.filter).size(), c.count) << c.name;
}

TEST_F(LogsPageTest, TheStoreKeepsFiveThousand) {
    for (int i = 0; i < 5001; ++i) log.add(record(2, std::to_string(i)));
    const std::deque<LogRecord> all = records();
    ASSERT_EQ(all.size(), 5000u);
    EXPECT_EQ(all.front().message, "1");
    EXPECT_EQ(log_counts(all, 0, {}).all, 5000u);
}

TEST_F(LogsPageTest, EmptyListsSaySoAndThePageCopiesWhatItShows) {
    LogsPage page(false, log);
    frame(page);
    EXPECT_TRUE(h.painted_rect("Nothing recorded yet."));
    EXPECT_FALSE(h.painted_rect("Performance")) << "no view switch outside developer mode";
    page.state.show = 2;
    frame(page);
    EXPECT_TRUE(h.painted_rect("No lines match."));

    log.add(record(2, "first"));
    log.add(record(0, "second", "org.tasks"));
    page.state.show = 0;
    frame(page);
    const std::optional<ImRect> errors = h.painted_rect("Errors 1");
    ASSERT_TRUE(errors);
    EXPECT_TRUE(h.painted_rect("All 2"));
    EXPECT_TRUE(h.painted_rect("Tasks")) << "the source column";

    // The copy button at the control row's right end.
    const ImVec2 copy(right - 15.0f, errors->GetCenter().y);
    h.click(copy, [&] { body(page); });
    ASSERT_FALSE(actions.empty());
    const auto* copied = std::get_if<settings_action::Copy>(&actions.back());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text,
              "1970-01-02 01:00:00 info tavrik: first\n1970-01-02 01:00:00 error Tasks: second");
}

TEST_F(LogsPageTest, SubPathsPickAPluginOrThePerformanceView) {
    log.add(record(2, "a", "org.tasks"));
    log.add(record(2, "b", "other"));
    LogsPage page(true, log);
    page.state.filter = "x";
    page.state.show = 2;
    page.open_sub("org.tasks");
    EXPECT_EQ(page.state.show, 0u);
    EXPECT_TRUE(page.state.filter.empty());
    frame(page);
    EXPECT_EQ(page.state.source, 2u) << "after All sources and tavrik, the first plugin id";
    page.open_sub("nobody");
    frame(page);
    EXPECT_EQ(page.state.source, 2u) << "a source with no lines leaves the choice";
    EXPECT_EQ(page.title(), "Logs & performance");

    page.open_sub("performance");
    frame(page);
    EXPECT_TRUE(h.painted_rect("Performance"));
    EXPECT_TRUE(h.painted_rect("a frame, typically"));

    LogsPage plain(false, log);
    plain.open_sub("performance");
    frame(plain);
    EXPECT_FALSE(h.painted_rect("a frame, typically")) << "the Log view without developer mode";
}

TEST_F(LogsPageTest, KeepingDebugStoresItAndSaysSoOnce) {
    LogsPage page(false, log);
    frame(page);
    const std::optional<ImRect> debug = h.painted_rect("Debug");
    ASSERT_TRUE(debug);
    h.click(debug->GetCenter(), [&] { body(page); });
    frame(page);
    EXPECT_EQ(settings.log_detail, LogDetail::Debug);
    EXPECT_EQ(std::count_if(actions.begin(), actions.end(),
                            [](const SettingsAction& a) { return std::holds_alternative<settings_action::Changed>(a); }),
              1);
}

TEST(PerfViews, SpanNamesAndFigureTexts) {
    EXPECT_EQ(span_display_name("show_editors"), "Editors");
    EXPECT_EQ(span_display_name("editor: parse"), "Editor: reading the note's markdown");
    EXPECT_EQ(span_display_name("show_titlebar"), "show_titlebar");
    EXPECT_EQ(span_display_name("Autosave"), "Autosave") << "matched with case";

    EXPECT_EQ(span_row_text(SpanRow{"x", 0.5, 1500, 2048}), "0.50 ms \u00b7 1.5k allocs \u00b7 2 KB");
    EXPECT_EQ(perf_count_text(999'999), "1000.0k");
    EXPECT_EQ(perf_count_text(1'000'000), "1.0M");
    EXPECT_EQ(perf_count_text(999), "999");
    EXPECT_EQ(perf_time_text(12.345), "12.3 ms");

    FrameRecord frame;
    frame.ms = 84.2;
    frame.samples = {{"show_editors", 60.0}, {"editor: parse", 15.0}, {"autosave", 4.5}, {"attachments", 1.0}};
    EXPECT_EQ(slowest_frame_text(frame),
              "84.2 ms: Editors 60.0 ms, Editor: reading the note's markdown 15.0 ms, Autosave 4.50 ms");
    frame.samples.clear();
    EXPECT_EQ(slowest_frame_text(frame), "84.2 ms: ");
}

TEST_F(LogsPageTest, ThePerformanceViewListsThePluginsScripts) {
    LogsPage page(true, log);
    page.open_sub("performance");
    frame(page);
    EXPECT_TRUE(h.painted_rect("No plugin's script is running"));

    PluginFacts running;
    PluginManifest m;
    m.id = "org.tasks";
    m.name = "Tasks";
    InstalledPlugin p;
    p.path = "/config/plugins/org.tasks";
    p.loaded = m;
    running.installed = {p};
    PluginScriptStats stats;
    stats.summary.calls = 2;
    stats.summary.total_ms = 4.0;
    stats.timings = {ScriptTiming{"sync", 1, 3.0, 3.0}, ScriptTiming{"parse", 2, 1.5, 1.0}};
    running.scripts["org.tasks"] = stats;
    running.scripts["gone.plugin"] = PluginScriptStats{};
    facts = &running;
    frame(page);
    EXPECT_FALSE(h.painted_rect("No plugin's script is running"));
    EXPECT_TRUE(h.painted_rect("Tasks"));
    EXPECT_TRUE(h.painted_rect(timing_summary(stats.summary)));
    EXPECT_TRUE(h.painted_rect("Tasks: sync"));
    EXPECT_TRUE(h.painted_rect("once \u00b7 3.0 ms in all \u00b7 at most 3.0 ms"));
    EXPECT_TRUE(h.painted_rect("2 times \u00b7 1.5 ms in all \u00b7 at most 1.0 ms"));
    EXPECT_TRUE(h.painted_rect("gone.plugin")) << "a script without an installed plugin goes by its id";
}

TEST_F(LogsPageTest, TheGpuCardCountsTheTexturesHeldNow) {
    LogsPage page(true, log);
    page.open_sub("performance");
    const auto atlas = reinterpret_cast<ImTextureID>(0x51), picture = reinterpret_cast<ImTextureID>(0x52);
    const struct {
        const char* what;
        void (*change)(ImTextureID, ImTextureID);
        const char* label;
        const char* value;
    } cases[] = {
        {"none held", [](ImTextureID, ImTextureID) {}, "0 textures held", "0 B"},
        {"an atlas and a picture",
         [](ImTextureID a, ImTextureID p) {
             note_texture_made(a, 512, 512);
             note_texture_made(p, 512, 256);
         },
         "2 textures held", "1.5 MB"},
        {"the picture let go", [](ImTextureID, ImTextureID p) { note_texture_destroyed(p); }, "1 textures held",
         "1.0 MB"},
        {"the atlas let go too", [](ImTextureID a, ImTextureID) { note_texture_destroyed(a); }, "0 textures held",
         "0 B"},
    };
    // The value painted on the label's row, not another card's "0 B".
    const auto value_beside = [&](std::string_view label, std::string_view value) {
        const std::optional<ImRect> row = h.painted_rect(label);
        if (!row) return false;
        return std::any_of(h.painted_text().begin(), h.painted_text().end(), [&](const PaintedText& t) {
            return t.text == value && t.rect.Min.y < row->Max.y && t.rect.Max.y > row->Min.y;
        });
    };
    for (const auto& c : cases) {
        c.change(atlas, picture);
        frame(page);
        EXPECT_TRUE(value_beside(c.label, c.value)) << c.what;
    }
}

}  // namespace
}  // namespace tavrik
