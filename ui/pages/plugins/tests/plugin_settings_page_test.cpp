#include "ui/pages/plugins/plugin_settings_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shared/private_temp_dir.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/pages/settings/settings.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

PluginSetting setting(std::string key, SettingKind kind, Value fallback, std::string group = {},
                      std::optional<std::string> visible_if = {}) {
    PluginSetting s;
    s.key = key;
    s.label = "Label of " + key;
    s.kind = std::move(kind);
    s.default_value = std::move(fallback);
    s.group = std::move(group);
    s.visible_if = std::move(visible_if);
    return s;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A keychain that can't delete: the system keychain refusing, say.
class StubbornSecrets final : public SecretStore {
public:
    Result<std::optional<std::string>> read(std::string_view key) override { return inner.read(key); }
    Result<void> write(std::string_view key, std::string_view text) override { return inner.write(key, text); }
    Result<void> remove(std::string_view) override { return make_error("the keychain is locked"); }
    MemorySecretStore inner;
};

class PluginSettingsTest : public ::testing::Test {
protected:
    PluginSettingsTest() {
        dir = *private_temp_dir("tavrik-plugin-settings");
        path = dir / "plugin-data" / "org.tasks" / "store.toml";
        manifest.id = "org.tasks";
        manifest.name = "Tasks";
        manifest.settings = {
            setting("on", SwitchSetting{}, Value(false), "Sync"),
            setting("server", TextSetting{}, Value(""), "Sync", "on"),
            setting("token", TextSetting{.secret = true}, Value("")),
            setting("count", NumberSetting{.min = 0, .max = 10, .integer = true}, Value(std::int64_t{3})),
            setting("ratio", NumberSetting{.min = 0, .max = 1, .step = 0.1}, Value(0.5)),
            setting("ghost", TextSetting{}, Value(""), "", "nobody"),
        };
        h.gui().log_painted_text = true;
    }
    ~PluginSettingsTest() override { fs::remove_all(dir); }

    std::unique_ptr<PluginSettingsPage> make(std::shared_ptr<SecretStore> secrets = nullptr) {
        if (!secrets) secrets = keychain;
        return new_plugin_settings_page(manifest, path, secrets, nullptr);
    }
    const PluginSetting& named(const PluginSettingsPage& page, std::string_view key) {
        for (const PluginSetting& s : page.settings)
            if (s.key == key) return s;
        throw std::runtime_error("no setting");
    }
    PageContext context() { return PageContext{settings, actions, theme, face}; }
    void frame(PluginSettingsPage& page) {
        h.frame([&] {
            right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
            PageContext c = context();
            page.ui(c);
        });
    }
    bool shown(std::string_view text) const { return h.painted_rect(text).has_value(); }
    std::vector<std::string> changed_keys() const {
        std::vector<std::string> out;
        for (const SettingsAction& a : actions)
            if (const auto* c = std::get_if<settings_action::PluginSettingChanged>(&a)) out.push_back(c->key);
        return out;
    }

    float right = 0.0f;  // the page's right edge
    fs::path dir;
    fs::path path;
    PluginManifest manifest;
    std::shared_ptr<MemorySecretStore> keychain = std::make_shared<MemorySecretStore>();
    Harness h{HarnessOptions{.screen_size = {900, 1400}}};
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
};

TEST(PluginSettingValues, NumbersChoicesAndToggles) {
    const NumberSetting whole{.integer = true};
    const NumberSetting any{};
    EXPECT_EQ(number_text(whole, 2.5), "3") << "halves away from zero";
    EXPECT_EQ(number_text(whole, -2.5), "-3");
    EXPECT_EQ(number_text(any, 0.25), "0.25");
    EXPECT_EQ(number_text(any, 2.0), "2");
    EXPECT_EQ(number_value(whole, 2.5), Value(std::int64_t{3}));
    EXPECT_EQ(number_value(any, 2.5), Value(2.5));

    const std::vector<SettingOption> options = {{"A", "", Value("a")}, {"B", "", Value("b")}, {"One", "", Value(1)}};
    EXPECT_EQ(chosen_option(options, Value("b")), 1u);
    EXPECT_EQ(chosen_option(options, Value(std::int64_t{1})), 2u);
    EXPECT_EQ(chosen_option(options, Value(1.0)), 0u) << "a float is not the integer option";
    EXPECT_EQ(chosen_option(options, Value("zzz")), 0u);

    EXPECT_EQ(toggled_choice({Value("b")}, Value("a")), (ValueList{Value("b"), Value("a")}));
    EXPECT_EQ(toggled_choice({Value("b")}, Value("b")), ValueList{});
}

TEST_F(PluginSettingsTest, StoredChangesAreCheckedSavedAndAnnounced) {
    auto page = make();
    EXPECT_FALSE(page->load_error) << "a missing store is an empty one";
    PageContext c = context();
    apply_setting_value(*page, c, named(*page, "count"), number_value(std::get<NumberSetting>(named(*page, "count").kind), 7.4));
    EXPECT_EQ(page->notice, std::nullopt);
    EXPECT_EQ(page->store.settings.at("count"), Value(std::int64_t{7}));
    Result<Store> back = parse_store(read_text(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->settings.at("count"), Value(std::int64_t{7}));
    EXPECT_EQ(changed_keys(), std::vector<std::string>{"count"});

    apply_setting_value(*page, c, named(*page, "count"), Value(std::int64_t{99}));
    ASSERT_TRUE(page->notice) << "out of range";
    EXPECT_EQ(page->store.settings.at("count"), Value(std::int64_t{7}));
    EXPECT_EQ(changed_keys().size(), 1u) << "a refused value is not announced";
    frame(*page);
    EXPECT_TRUE(shown(*page->notice));
    EXPECT_TRUE(shown("7")) << "the editor shows the stored value again";
}

TEST_F(PluginSettingsTest, SecretsReachOnlyTheKeychain) {
    auto page = make();
    PageContext c = context();
    apply_setting_value(*page, c, named(*page, "token"), Value("hunter2"));
    EXPECT_EQ(page->notice, std::nullopt);
    EXPECT_TRUE(page->store.secrets.contains("setting.token"));
    EXPECT_EQ(setting_value(*page, named(*page, "token")), Value("saved"));
    const std::string file = read_text(path);
    EXPECT_NE(file.find("setting.token"), std::string::npos);
    EXPECT_EQ(file.find("hunter2"), std::string::npos);
    EXPECT_EQ(*keychain->read("org.tasks/setting.token"), std::optional<std::string>("hunter2"));
    frame(*page);
    EXPECT_TRUE(shown("Saved; type to replace it"));
    EXPECT_FALSE(shown("hunter2"));
}

TEST_F(PluginSettingsTest, ResetKeepsASecretItCouldNotDeleteAndSaysWhy) {
    auto stubborn = std::make_shared<StubbornSecrets>();
    auto page = make(stubborn);
    PageContext c = context();
    apply_setting_value(*page, c, named(*page, "token"), Value("hunter2"));
    apply_setting_value(*page, c, named(*page, "count"), Value(std::int64_t{5}));
    actions.clear();
    reset_plugin_settings(*page, c);
    EXPECT_EQ(page->notice, std::optional<std::string>("the keychain is locked"));
    EXPECT_TRUE(page->store.secrets.contains("setting.token"));
    EXPECT_NE(read_text(path).find("setting.token"), std::string::npos) << "still listed in the file";
    EXPECT_FALSE(page->store.settings.contains("count"));
    EXPECT_EQ(changed_keys(), (std::vector<std::string>{"on", "server", "count", "ratio", "ghost"}));

    auto fine = make();
    apply_setting_value(*fine, c, named(*fine, "token"), Value("x"));
    actions.clear();
    reset_plugin_settings(*fine, c);
    EXPECT_EQ(fine->notice, std::nullopt);
    EXPECT_FALSE(fine->store.secrets.contains("setting.token"));
    EXPECT_EQ(changed_keys().size(), manifest.settings.size());
}

TEST_F(PluginSettingsTest, SaveReplacesTheFileWholeAndReportsFailures) {
    auto page = make();
    page->store.settings["on"] = Value(true);
    EXPECT_EQ(save_plugin_store(*page), std::nullopt) << "missing folders are made";
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename(), "store.toml") << "no temporary left behind";
    Result<Store> back = parse_store(read_text(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->settings.at("on"), Value(true));

    page->store_path = dir / "blocked" / "store.toml";
    write_text(dir / "blocked", "a file where the folder should be");
    EXPECT_TRUE(save_plugin_store(*page)) << "the error's text";
}

TEST_F(PluginSettingsTest, OutsideWritesShowAndBrokenFilesAreIgnored) {
    write_text(path, "[settings]\ncount = 4\n");
    auto page = make();
    EXPECT_EQ(setting_value(*page, named(*page, "count")), Value(std::int64_t{4}));
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(5));
    write_text(path, "[settings]\ncount = 6\n");
    refresh_plugin_store(*page);
    EXPECT_EQ(setting_value(*page, named(*page, "count")), Value(std::int64_t{6}));
    write_text(path, "[settings\nbroken");
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    refresh_plugin_store(*page);
    EXPECT_EQ(setting_value(*page, named(*page, "count")), Value(std::int64_t{6})) << "the last good values stay";
    EXPECT_FALSE(page->load_error);
}

TEST_F(PluginSettingsTest, ABrokenStoreIsNeverWritten) {
    write_text(path, "[settings\nbroken");
    auto page = make();
    ASSERT_TRUE(page->load_error);
    EXPECT_TRUE(page->load_error->starts_with("Its store can't be read ("));
    PageContext c = context();
    apply_setting_value(*page, c, named(*page, "on"), Value(true));
    reset_plugin_settings(*page, c);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(read_text(path), "[settings\nbroken");
    frame(*page);
    EXPECT_TRUE(shown(*page->load_error));
}

TEST_F(PluginSettingsTest, VisibilityAndGroupTitles) {
    auto page = make();
    frame(*page);
    EXPECT_TRUE(shown("SYNC"));
    EXPECT_TRUE(shown("Label of on"));
    EXPECT_FALSE(shown("Label of server")) << "its switch is off";
    EXPECT_FALSE(shown("Label of ghost")) << "visible_if names no setting";
    EXPECT_TRUE(shown("Defaults"));
    PageContext c = context();
    apply_setting_value(*page, c, named(*page, "on"), Value(true));
    frame(*page);
    EXPECT_TRUE(shown("Label of server"));
    EXPECT_EQ(std::count_if(h.painted_text().begin(), h.painted_text().end(),
                            [](const PaintedText& p) { return p.text == "SYNC"; }),
              1);
    EXPECT_FALSE(shown("Label of ghost"));
}

TEST_F(PluginSettingsTest, TurningASwitchStoresItAndShowsWhatItGates) {
    auto page = make();
    frame(*page);
    const std::optional<ImRect> title = h.painted_rect("Label of on");
    ASSERT_TRUE(title);
    const ImVec2 toggle(right - 22.0f, title->GetCenter().y);
    h.pointer_move(toggle);
    frame(*page);
    h.pointer_press(toggle);
    frame(*page);
    h.pointer_release(toggle);
    frame(*page);
    frame(*page);
    EXPECT_EQ(page->store.settings.at("on"), Value(true));
    EXPECT_EQ(changed_keys(), std::vector<std::string>{"on"});
    EXPECT_TRUE(shown("Label of server"));
    Result<Store> back = parse_store(read_text(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->settings.at("on"), Value(true));
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

std::vector<std::string> texts_of(const std::vector<PluginViewQuery>& queries) {
    std::vector<std::string> out;
    for (const PluginViewQuery& q : queries) out.push_back(q.key.plugin + " " + q.key.id + " " + q.target + " " + q.text);
    return out;
}

// A suggesting list field asks its plugin once typing pauses, once per text, and offers only
// what the plugin answered for the text now typed.
TEST(PluginSettingSuggestions, AskOncePerPausedTextAndOfferOnlyTheMatchingAnswer) {
    auto views = std::make_shared<PluginViews>();
    PluginManifest manifest;
    manifest.id = "org.tags";
    manifest.name = "Tags";
    const fs::path dir = *private_temp_dir("tavrik-plugin-suggest");
    std::unique_ptr<PluginSettingsPage> page =
        new_plugin_settings_page(manifest, fs::path(dir) / "store.toml", std::make_shared<MemorySecretStore>(), views);

    EXPECT_TRUE(field_suggestions(*page, "tags", "  wo", 1.0).waiting);
    EXPECT_TRUE(field_suggestions(*page, "tags", "wo ", 1.1).waiting) << "the same text, trimmed: still pausing";
    EXPECT_TRUE(views->queries.empty());
    EXPECT_TRUE(field_suggestions(*page, "tags", "wor", 1.2).waiting) << "typing again starts the pause over";
    FieldSuggestions offers = field_suggestions(*page, "tags", "wor", 1.5);
    EXPECT_FALSE(offers.waiting);
    EXPECT_TRUE(offers.texts.empty());
    (void)field_suggestions(*page, "tags", "wor", 1.9);
    EXPECT_EQ(texts_of(views->queries), (std::vector<std::string>{"org.tags @settings tags wor"}));

    set_view_suggestions(*views, "org.tags", kSettingsViewId, "tags", "wo", {ListItem{.text = "stale"}});
    EXPECT_TRUE(field_suggestions(*page, "tags", "wor", 2.0).texts.empty()) << "an answer for another text";
    set_view_suggestions(*views, "org.tags", kSettingsViewId, "tags", "wor",
                         {ListItem{.text = "work"}, ListItem{.text = "world"}});
    set_view_suggestions(*views, "org.other", kSettingsViewId, "tags", "wor", {ListItem{.text = "theirs"}});
    EXPECT_EQ(field_suggestions(*page, "tags", "wor", 2.1).texts, (std::vector<std::string>{"work", "world"}));
    (void)field_suggestions(*page, "names", "wor", 2.1);
    EXPECT_TRUE(field_suggestions(*page, "names", "wor", 2.5).texts.empty()) << "another field's answer is its own";
    EXPECT_EQ(views->queries.size(), 2u) << "the other field asks for itself";
    EXPECT_TRUE(field_suggestions(*page, "tags", "", 2.2).texts.empty());

    suggestions_used(*page, "tags");
    EXPECT_FALSE(view_suggestions(*views, "org.tags", kSettingsViewId, "tags"));
    fs::remove_all(dir);
}

TEST(PluginSettingSuggestions, APageWithoutTheViewsStoreOffersNothing) {
    PluginManifest manifest;
    manifest.id = "org.tags";
    const fs::path dir = *private_temp_dir("tavrik-plugin-suggest");
    std::unique_ptr<PluginSettingsPage> page =
        new_plugin_settings_page(manifest, fs::path(dir) / "store.toml", std::make_shared<MemorySecretStore>(), nullptr);
    const FieldSuggestions offers = field_suggestions(*page, "tags", "wor", 5.0);
    EXPECT_FALSE(offers.waiting);
    EXPECT_TRUE(offers.texts.empty());
    suggestions_used(*page, "tags");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavrik
