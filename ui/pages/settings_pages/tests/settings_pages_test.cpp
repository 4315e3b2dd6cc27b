#include <gtest/gtest.h>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/harness/harness.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/page_helpers.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {
namespace {

// A page that records what the registry asked of it.
class RecordingPage final : public SettingsPage {
public:
    explicit RecordingPage(std::string id, std::vector<std::string>* log) : id_(std::move(id)), log_(log) {}
    std::string id() const override { return id_; }
    std::string title() const override { return id_; }
    Icon icon() const override { return Icon{}; }
    void ui(PageContext&) override {}
    void leave() override { log_->push_back(id_ + " leave"); }
    void back() override { log_->push_back(id_ + " reopen"); }
    void open_sub(std::string_view sub) override { log_->push_back(id_ + " sub " + std::string(sub)); }

private:
    std::string id_;
    std::vector<std::string>* log_;
};

std::vector<std::unique_ptr<SettingsPage>> plugin_pages(std::vector<std::string>* log,
                                                        std::initializer_list<const char*> ids) {
    std::vector<std::unique_ptr<SettingsPage>> out;
    for (const char* id : ids) out.push_back(std::make_unique<RecordingPage>(id, log));
    return out;
}

std::vector<std::string> page_ids(const SettingsPages& pages) {
    std::vector<std::string> out;
    for (const auto& p : pages.pages) out.push_back(p->id());
    return out;
}

TEST(SettingsRegistry, BuiltInPagesInOrderOpeningOnGeneral) {
    std::vector<std::string> log;
    SettingsPages pages = build_settings_pages(plugin_pages(&log, {"plugin:a"}));
    EXPECT_EQ(page_ids(pages), (std::vector<std::string>{"general", "appearance", "background", "editor", "properties",
                                                        "daily-notes", "keybindings", "studio", "plugins", "logs",
                                                        "open-source", "plugin:a"}));
    EXPECT_EQ(pages.open_page().id(), "general");
    EXPECT_EQ(pages.builtin_count, 11u);
    std::vector<std::string> secondary;
    for (const auto& p : pages.pages) {
        if (p->pinned()) secondary.push_back(p->id());
    }
    EXPECT_EQ(secondary, std::vector<std::string>{"open-source"});
    EXPECT_EQ(pages.pages[9]->title(), "Logs");
    EXPECT_EQ(build_settings_pages({}, {}, true).pages[9]->title(), "Logs & performance");
    EXPECT_EQ(pages.pages[6]->title(), "Keybindings");
}

TEST(SettingsRegistry, PagePaths) {
    std::vector<std::string> log;
    PageMakers makers;
    makers.plugins = [&] { return std::make_unique<RecordingPage>("plugins", &log); };
    makers.logs = [&](bool) { return std::make_unique<RecordingPage>("logs", &log); };
    SettingsPages pages = build_settings_pages({}, makers);
    EXPECT_TRUE(split_page_path(pages, "plugins/some.plugin"));
    EXPECT_EQ(pages.open_page().id(), "plugins");
    EXPECT_TRUE(split_page_path(pages, "plugins"));
    EXPECT_TRUE(split_page_path(pages, "logs/performance"));
    EXPECT_FALSE(split_page_path(pages, "nothing/here"));
    EXPECT_EQ(pages.open_page().id(), "logs");
    EXPECT_EQ(log, (std::vector<std::string>{"plugins sub some.plugin", "plugins reopen", "plugins leave",
                                             "logs sub performance"}));
}

TEST(SettingsRegistry, PluginPagesReplacedAsABlock) {
    std::vector<std::string> log;
    SettingsPages pages = build_settings_pages(plugin_pages(&log, {"plugin:a", "plugin:b"}));
    ASSERT_TRUE(split_page_path(pages, "plugin:b"));
    update_settings_pages(pages, plugin_pages(&log, {"plugin:c", "plugin:b"}));
    EXPECT_EQ(pages.open_page().id(), "plugin:b");
    EXPECT_EQ(pages.pages.size(), 13u);
    update_settings_pages(pages, plugin_pages(&log, {"plugin:c"}));
    EXPECT_EQ(pages.open_page().id(), "plugins");
    EXPECT_EQ(pages.plugin_count, 1u);
}

TEST(SettingsRegistry, WindowSize) {
    struct Case {
        ImVec2 available;
        std::optional<SettingsSize> wanted;
        ImVec2 size;
        bool fills;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{1920, 1080}, std::nullopt, {800, 580}, false},
             {{1920, 1080}, SettingsSize{2000, 2000}, {1880, 1040}, true},
             {{500, 400}, std::nullopt, {460, 360}, true},
             {{200, 100}, std::nullopt, {320, 240}, true},
             {{1920, 1080}, SettingsSize{100, 100}, {640, 420}, false},
         }) {
        SettingsWindowSize s = settings_window_size(c.available, c.wanted);
        EXPECT_EQ(s.size.x, c.size.x);
        EXPECT_EQ(s.size.y, c.size.y);
        EXPECT_EQ(s.fills_screen, c.fills);
    }
}

TEST(PageHelpers, ZoomAndGrip) {
    Harness h;
    Settings s = default_settings();
    h.frame([&] {
        toggle_settings_zoom(h.gui(), s, true, ImVec2(900, 600));
        EXPECT_EQ(s.settings_size, (SettingsSize{800, 580}));  // nothing remembered
        toggle_settings_zoom(h.gui(), s, false, ImVec2(900, 600));
        EXPECT_EQ(s.settings_size, (SettingsSize{100000, 100000}));
        toggle_settings_zoom(h.gui(), s, true, ImVec2(1880, 1040));
        EXPECT_EQ(s.settings_size, (SettingsSize{900, 600}));
    });
    const ImRect window(100, 100, 900, 700);  // 800 by 600, centred at (500, 400)
    const ImVec2 small(640, 420), large(1880, 1040);
    ImVec2 wider = grip_size(GripDirection::Right, window, ImVec2(910, 400), small, large);
    EXPECT_EQ(wider.x, 820.0f);
    EXPECT_EQ(wider.y, 600.0f);
    ImVec2 corner = grip_size(GripDirection::TopLeft, window, ImVec2(50, 50), small, large);
    EXPECT_EQ(corner.x, 900.0f);
    EXPECT_EQ(corner.y, 700.0f);
    EXPECT_EQ(grip_size(GripDirection::Bottom, window, ImVec2(0, 401), small, large).y, 420.0f);
}

TEST(PageHelpers, PropertyNotesAndOptions) {
    std::vector<PropertyTypeOffer> types = builtin_property_type_offers();
    EXPECT_EQ(property_kind_note(PropertySpec{"made", "created", {}}, types), "Filled in with the time a note is made");
    EXPECT_EQ(property_kind_note(PropertySpec{"seen", "updated", {}}, types), "Set to the time of every save");
    EXPECT_EQ(property_kind_note(PropertySpec{"pick", "choice", {}}, types), "No options yet");
    EXPECT_EQ(property_kind_note(PropertySpec{"pick", "choice", {"a"}}, types), "1 option");
    EXPECT_EQ(property_kind_note(PropertySpec{"pick", "choice", {"a", "b"}}, types), "2 options");
    EXPECT_EQ(property_kind_note(PropertySpec{"x", "text", {}}, types), std::nullopt);
    TypeOptions options = property_type_options(types, "tags");
    EXPECT_EQ(options.shown, 6u);
    EXPECT_EQ(options.options[12].detail, "Automatic");
    EXPECT_TRUE(options.options[3].separator_above);
    EXPECT_FALSE(options.options[1].separator_above);
    EXPECT_EQ(property_type_options(types, "Tags").shown, std::nullopt);

    std::vector<PropertySpec> specs = {{"status", "text", {}}};
    EXPECT_FALSE(property_name_allowed(specs, "Status"));
    EXPECT_TRUE(property_name_allowed(specs, "Ärger"));
    EXPECT_FALSE(property_name_allowed(specs, "due:date"));
    EXPECT_FALSE(property_name_allowed(specs, "a,b"));
    EXPECT_FALSE(property_option_allowed({}, "a|b"));
    EXPECT_FALSE(property_option_allowed({}, "a=b"));
    EXPECT_FALSE(property_option_allowed({"x"}, "x"));
    EXPECT_TRUE(property_option_allowed({"x"}, "y"));
}

TEST(PageHelpers, DailyTemplateStaysInTheVault) {
    const std::filesystem::path vault = "/vault";
    EXPECT_EQ(daily_template_path(vault, "Templates/Daily"), std::filesystem::path("/vault/Templates/Daily.md"));
    EXPECT_EQ(daily_template_path(vault, " Templates/Daily.md "), std::filesystem::path("/vault/Templates/Daily.md"));
    EXPECT_EQ(daily_template_path(vault, "/etc/passwd"), std::nullopt);
    EXPECT_EQ(daily_template_path(vault, "../outside.md"), std::nullopt);
    EXPECT_EQ(daily_template_path(vault, "Templates/../../outside.md"), std::nullopt);
    EXPECT_EQ(daily_template_path(vault, "   "), std::nullopt);
}

}  // namespace
}  // namespace tavrik
