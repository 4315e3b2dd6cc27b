// What a preview scene puts in place beyond its files: the demo's panels and the sample
// dashboard's view.
#include "app/launch/preview/fill_demo.h"
#include "app/frame/plugin_bridge/plugin_packages.h"
#include "app/plugins/plugin_surfaces.h"
#include "ui/views/view_parts/plugin_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

#include "app/process/area_state/pending_dialog.h"
#include "app/process/area_state/view_context.h"
#include "app/launch/preview/demo_vault.h"
#include "app/launch/preview/sample_dashboard.h"
#include "app/process/record/app.h"
#include "app/launch/preview/preview_vault.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/update_checks.h"
#include "app/notes/update_actions.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/launch/startup/app_new.h"
#include "app/tests/app_test_util.h"
#include "core/vault/state_writer.h"
#include "app/frame/regions/region_layout.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/icon_names.h"
#include "app/process/ui_registry.h"
#include "app/process/status/status_sources.h"
#include "ui/shell/chrome/side_panel.h"
#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_lifecycle.h"
#include "core/markdown/parse.h"
#include "editor/code/code_highlighter.h"
#include "editor/code/language_registry.h"

namespace tavrik {
namespace {

PreviewScene scene(SceneKind kind, std::optional<std::string> text = std::nullopt) {
    PreviewScene s;
    s.kind = kind;
    s.text = std::move(text);
    return s;
}

TEST(FillDemo, PanelsOfferTheDemoPanelsAndShowTheOneAskedFor) {
    struct Case { std::optional<std::string> which; const char* shown; };
    for (const Case& c : {Case{std::nullopt, "demo.info"}, Case{"goals", "demo.goals"}, Case{"tasks", "demo.tasks"},
                          Case{"sync", "wenmo.sync.status"}, Case{"menu", "demo.info"}}) {
        App app;
        fill_demo(app, scene(SceneKind::Panels, c.which), {}, 0.0);
        EXPECT_EQ(app.shown_panel, c.shown);
        std::vector<std::string> ids;
        for (const PanelKind& k : plugin_panels(app)) ids.push_back(k.id);
        EXPECT_EQ(ids, (std::vector<std::string>{"demo.info", "demo.goals", "demo.tasks", "wenmo.sync.status"}));
        // The sample sync plugin's panel is its script's answer in the plugin views.
        ASSERT_TRUE(app.view_store);
        const auto view = app.view_store->views.find(PluginViewKey{"wenmo.sync", "status", std::nullopt});
        ASSERT_NE(view, app.view_store->views.end());
        const auto* entering = std::get_if<view_part::Entering>(&view->second.part->data);
        ASSERT_NE(entering, nullptr) << "its parts come in one after another";
        const auto& parts = std::get<view_part::Column>(entering->inner->data).items;
        EXPECT_EQ(parts.size(), 11u);
        for (const ViewPart& part : parts) EXPECT_FALSE(std::holds_alternative<view_part::Error>(part.data));
        for (const std::string& id : ids) EXPECT_TRUE(has_command(app.registry, "panel.toggle." + id)) << id;
        // The status bar gets the demo's goal source and its "Synced" item.
        StatusContext context{"Roadmap.md", "one two three", 1, 1, 3};
        std::vector<std::string> labels;
        for (const BarStatusItem& item : status_items_for(app.status_bar_items, context)) labels.push_back(item.text);
        EXPECT_EQ(labels.size(), 2u);
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Synced"), labels.end());
        for (const BarStatusItem& item : status_items_for(app.status_bar_items, context))
            if (item.text == "Synced") {
                ASSERT_TRUE(item.card) << "its hover card is a view";
                EXPECT_EQ(item.card_plugin, "demo");
            }
    }
}

TEST(FillDemo, DashboardOpensTheSampleDashboardInATab) {
    App app;
    fill_demo(app, scene(SceneKind::Dashboard), {}, 0.0);
    ASSERT_EQ(app.plugin_view_tabs.size(), 1u);
    EXPECT_EQ(app.plugin_view_tabs[0].view_id, "tavrik.sample.dashboard");
    EXPECT_TRUE(has_command(app.registry, "view.open.tavrik.sample.dashboard"));
    const std::optional<Icon> chart = icon_from_name("demo.chart");
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->is_named());
    // Its tab is titled "Dashboard" under the drawn chart icon, not by the view's id.
    const std::optional<TabLabel> label = tab_label(app, app.plugin_view_tabs[0].tab_id);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->title, "Dashboard");
    EXPECT_EQ(label->icon, *chart);
}

TEST(FillDemo, TheSampleDashboardDrawsFortyPointsBelowItsTop) {
    App app;
    const FontFace face = default_ui_face();
    Harness h;
    h.gui().log_painted_text = true;
    SampleDashboard dashboard;
    h.frame([&] {
        AreaViewContext ctx;
        ctx.theme = &app.theme;
        ctx.face = &face;
        dashboard.show(ctx);
    });
    const std::optional<ImRect> heading = h.painted_rect("Dashboard");
    ASSERT_TRUE(heading);
    EXPECT_GE(heading->Min.y, 40.0f);
    EXPECT_LT(heading->Min.y, 60.0f);
    EXPECT_TRUE(h.painted_rect("New note"));
}

TEST(FillDemo, NoSceneDoesNothing) {
    App app;
    fill_demo(app, std::nullopt, {}, 0.0);
    EXPECT_TRUE(app.plugin_view_tabs.empty());
    EXPECT_TRUE(plugin_panels(app).empty());
    EXPECT_FALSE(app.shown_panel);
    EXPECT_TRUE(app.status_bar_items.providers.empty() && app.status_bar_items.plugin_items.empty());
}

// Scenes in an application record built as a preview builds it: its own temporary vault, the
// scene's files written there and `fill_demo` run last.
struct PreviewScenes : ::testing::Test {
    testing_app::TempHomes homes;
    Harness h;
    std::unique_ptr<App> app;

    PreviewScenes() { ::setenv("XDG_RUNTIME_DIR", homes.root.c_str(), 1); }
    ~PreviewScenes() override {
        app.reset();
        wait_for_state_writes();
        remove_preview_folder();
    }
    void build(PreviewScene scene) {
        RunOptions options;
        options.preview = std::move(scene);
        app = make_app(h.gui(), options, false);
    }
    std::optional<std::string> settings_page() {
        if (!app->settings_window_open || !app->regions || !app->regions->settings_window) return std::nullopt;
        return app->regions->settings_window->open_page().id();
    }
};

TEST_F(PreviewScenes, SettingsOpensOnThePageAskedFor) {
    struct Case { std::optional<std::string> page; std::optional<std::string> shown; };
    for (const Case& c : {Case{"keybindings", "keybindings"}, Case{"appearance", "appearance"},
                          Case{"no-such-page", std::nullopt}, Case{std::nullopt, std::nullopt}}) {
        build(scene(SceneKind::Settings, c.page));
        EXPECT_TRUE(app->settings_window_open) << c.page.value_or("-");
        if (c.shown) {
            EXPECT_EQ(settings_page(), c.shown);
        }
    }
    build(scene(SceneKind::Update));
    EXPECT_FALSE(app->settings_window_open);
    PreviewScene with_settings = scene(SceneKind::Update);
    with_settings.settings = true;
    build(with_settings);
    EXPECT_EQ(settings_page(), "general");
}

// The review scene opens the plugins page under an approval prompt: a plugin the preview loads
// (granted in memory, so nothing is pending) is still asked about everything it asks; without
// one, the sample plugins stand in and the sample sync plugin's first run is asked.
TEST_F(PreviewScenes, PluginReviewAsksAboutEverythingThePluginAsks) {
    build(scene(SceneKind::PluginReview));
    EXPECT_EQ(settings_page(), "plugins");
    EXPECT_EQ(plugin_table(*app).installed_plugins.size(), 2u);
    ASSERT_TRUE(app->pending_dialog);
    const auto* sample = std::get_if<dialog_kind::PluginAsks>(&*app->pending_dialog);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->plugin, "wenmo.sync");
    EXPECT_TRUE(sample->body.ends_with(", signed, and only its own keys can sign its updates.")) << sample->body;
    // The samples are not on disk: allowing one runs nothing.
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 1.0));
    EXPECT_TRUE(plugin_table(*app).running_scripts.empty());

    // The folder is named otherwise than the plugin: the scene goes by the plugin's id.
    const std::filesystem::path folder = homes.root / "own" / "words";
    testing_app::write_file(folder / "plugin.toml",
                            "id = \"ada.words\"\nname = \"Words\"\nversion = \"0.2.0\"\nauthor = \"Ada\"\n"
                            "license = \"MIT\"\nmain = \"main.rn\"\npermissions = [\"notes.read\"]\n");
    testing_app::write_file(folder / "main.rn", "pub fn load() {}\n");
    for (const std::optional<std::string>& id : {std::optional<std::string>{}, std::optional<std::string>{"ada.words"}}) {
        RunOptions options;
        options.preview = scene(SceneKind::PluginReview, id);
        options.plugins = {folder};
        app.reset();
        app = make_app(h.gui(), options, false);
        ASSERT_TRUE(app->pending_dialog);
        const auto* prompt = std::get_if<dialog_kind::PluginAsks>(&*app->pending_dialog);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->plugin, "ada.words");
        EXPECT_EQ(prompt->title, "Allow Words to run?");
        EXPECT_EQ(prompt->body, "Words 0.2.0 by Ada, not signed, so nothing says who made it.");
        ASSERT_EQ(prompt->asks.size(), 1u);
        EXPECT_EQ(prompt->asks[0].label, "Your notes: read them");
        EXPECT_EQ(settings_page(), "plugins");
    }
}

// A plugin's panel, tab or own preview waits for the plugin: the panel or tab until its script
// adds it (by key or slash id), the preview's name until its script is ready.
TEST(FillDemo, APluginsScreensWaitForThePlugin) {
    using Kind = script::PluginSurfaceKind;
    struct Case {
        SceneKind kind;
        std::optional<std::pair<Kind, std::string>> pending;
    };
    for (const Case& c : {Case{SceneKind::Panel, std::pair{Kind::Panel, std::string("side")}},
                          Case{SceneKind::View, std::pair{Kind::Tab, std::string("side")}}}) {
        App app;
        fill_demo(app, scene(c.kind, "side"), {}, 0.0);
        EXPECT_EQ(plugin_table(app).pending_surface_open, c.pending);
        EXPECT_FALSE(app.shown_panel);
        EXPECT_FALSE(plugin_table(app).demo_handover);
    }
    App app;
    PreviewScene own = scene(SceneKind::Plugin);
    own.plugin = "ada.words";
    own.name = "tour";
    fill_demo(app, own, {}, 0.0);
    EXPECT_EQ(plugin_table(app).demo_handover, (std::pair<std::string, std::string>{"ada.words", "tour"}));
    EXPECT_FALSE(plugin_table(app).pending_surface_open);
}

// `preview panel KEY --plugin DIR` and `preview view KEY --plugin DIR` run DIR's script, which
// keeps its data in the preview's own folder; the panel or tab opens once the script adds it, and
// a key the script never adds opens nothing.
TEST_F(PreviewScenes, APluginsPanelOrViewOpensOnceItsScriptAddsIt) {
    const std::filesystem::path folder = homes.root / "own" / "side";
    testing_app::write_file(folder / "plugin.toml",
                            "id = \"test.side\"\nname = \"Side\"\nversion = \"1.0.0\"\nauthor = \"Tests\"\n"
                            "license = \"MIT\"\nmain = \"main.rn\"\npermissions = [\"ui\"]\n");
    testing_app::write_file(folder / "main.rn",
                            "use tavrik::views;\n\npub fn load() {\n"
                            "    views::panel(\"side\", \"Side\", |_context| []);\n"
                            "    views::tab(\"board\", \"Board\", |_context| []);\n}\n");
    struct Case {
        SceneKind kind;
        std::string key;
        std::optional<std::string> panel;  // the panel shown
        std::size_t tabs;                  // plugin-view tabs opened
    };
    for (const Case& c : {Case{SceneKind::Panel, "side", "test.side/side", 0},
                          Case{SceneKind::Panel, "test.side/side", "test.side/side", 0},
                          Case{SceneKind::View, "board", std::nullopt, 1}, Case{SceneKind::Panel, "elsewhere", std::nullopt, 0}}) {
        RunOptions options;
        options.preview = scene(c.kind, c.key);
        options.plugins = {folder};
        app.reset();
        app = make_app(h.gui(), options, false);
        ASSERT_TRUE(plugin_table(*app).running_scripts.contains("test.side")) << c.key;
        ASSERT_TRUE(app->preview_data_dir) << c.key;
        EXPECT_TRUE(std::filesystem::exists(*app->preview_data_dir / "plugin-data" / "test.side" / "store.toml")) << c.key;
        EXPECT_FALSE(std::filesystem::exists(homes.config / "tavrik" / "plugin-data")) << c.key;
        for (int i = 0; i < 300 && plugin_table(*app).plugin_surfaces["test.side"].size() < 2; ++i) {
            pump_scripts(*app, 1.0 + i);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(app->shown_panel, c.panel) << c.key;
        EXPECT_EQ(app->plugin_view_tabs.size(), c.tabs) << c.key;
        EXPECT_EQ(plugin_table(*app).pending_surface_open.has_value(), c.key == "elsewhere") << c.key;
    }
}

// `preview plugin ID/NAME`: the plugin's script is told to show that preview once it is ready.
TEST_F(PreviewScenes, APluginsOwnPreviewIsShownByItsScript) {
    const std::filesystem::path folder = homes.root / "own" / "tour";
    testing_app::write_file(folder / "plugin.toml",
                            "id = \"test.tour\"\nname = \"Tour\"\nversion = \"1.0.0\"\nauthor = \"Tests\"\n"
                            "license = \"MIT\"\nmain = \"main.rn\"\npermissions = [\"files.write\"]\n\n"
                            "[[previews]]\nname = \"first\"\n");
    testing_app::write_file(folder / "main.rn",
                            "use tavrik::files;\nuse tavrik::preview;\n\npub fn load() {\n"
                            "    preview::on(\"first\", || { files::write(\"shown.txt\", \"first\"); });\n}\n");
    RunOptions options;
    PreviewScene own = scene(SceneKind::Plugin);
    own.plugin = "test.tour";
    own.name = "first";
    options.preview = own;
    options.plugins = {folder};
    app = make_app(h.gui(), options, false);
    ASSERT_TRUE(app->preview_data_dir);
    const std::filesystem::path shown = *app->preview_data_dir / "plugin-data" / "test.tour" / "files" / "shown.txt";
    for (int i = 0; i < 300 && !std::filesystem::exists(shown); ++i) {
        pump_scripts(*app, 1.0 + i);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(testing_app::read_file(shown), "first");
    EXPECT_FALSE(plugin_table(*app).demo_handover);
}

// The sample update is announced as a real one and the card shows it with the three channels,
// but a preview never looks for or installs a build.
TEST_F(PreviewScenes, TheUpdateSceneShowsASampleReadyBuild) {
    build(scene(SceneKind::Update));
    const std::vector<Notice> notices = testing_app::shown_notices(*app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].heading, "Update ready");
    EXPECT_EQ(notices[0].text,
              "tavrik 0.2.0 is downloaded. It goes in when tavrik restarts, and its release notes open then.");
    const UpdateCardInfo card = update_card_info(regions_state(*app).update_checks, app->updater.get(), app->settings);
    EXPECT_EQ(card.status_line, "tavrik 0.2.0 is ready. It goes in when tavrik restarts.");
    EXPECT_EQ(card.action, UpdateCardAction::RestartToUpdate);
    EXPECT_TRUE(card.controls);
    EXPECT_EQ(card.source_channel, "stable");
    ASSERT_EQ(card.channels.size(), 3u);
    EXPECT_EQ(card.channels[2].name, "bleeding");
    EXPECT_EQ(card.channels[2].line_one, std::optional<std::string>("0.2.1-bleeding.4"));
    EXPECT_EQ(card.channels[2].line_two, std::optional<std::string>("Every change, as it lands"));
    // Every channel of the demo's data, in its order.
    for (std::size_t i = 0; i < demo_data().update_channels.size(); ++i) {
        const DemoChannel& channel = demo_data().update_channels[i];
        EXPECT_EQ(card.channels[i].name, channel.name);
        EXPECT_EQ(card.channels[i].line_one, std::optional<std::string>(channel.newest));
        EXPECT_EQ(card.channels[i].line_two, std::optional<std::string>(channel.description));
    }

    check_for_updates_now(*app, 0);
    install_update_now(*app, 0);
    EXPECT_EQ(app->updater->state().looks_started, 1u);
    EXPECT_FALSE(app->restart_to_update);
}

TEST_F(PreviewScenes, ConnectShowsTheSampleServerAtSigningInOrWithItsVaults) {
    for (bool vaults : {false, true}) {
        PreviewScene s = scene(SceneKind::Connect);
        s.vaults = vaults;
        build(s);
        ASSERT_TRUE(app->pending_dialog);
        const auto* connect = std::get_if<dialog_kind::Connect>(&*app->pending_dialog);
        ASSERT_TRUE(connect);
        const ConnectForm& form = *connect->form;
        EXPECT_TRUE(form.address.starts_with("https://"));
        ASSERT_TRUE(form.info);
        EXPECT_FALSE(form.name.empty());
        if (!vaults) {
            EXPECT_EQ(form.step, ConnectStep::Who);
            EXPECT_TRUE(form.vaults.empty());
            continue;
        }
        EXPECT_EQ(form.step, ConnectStep::Vaults);
        EXPECT_EQ(form.vaults, (std::vector<RemoteVaultInfo>{{"eng", "Engineering", "editor", 1204, "Specs and runbooks"},
                                                             {"hb", "Handbook", "admin", 86, "How we work"},
                                                             {"hr", "People", "reader", 88, ""}}));
    }
    EXPECT_EQ(sample_vault_entry("x", "X", VaultRole::Commenter, 0, std::nullopt).role, "commenter");
}

TEST(PreviewRecords, TitleBarEntryIsTheDemoPluginsWithABuiltInIconAndNoColour) {
    EXPECT_EQ(title_bar_entry("titlebar/right", "sync", "Sync now", "clock"),
              (ZoneEntry{"demo", "sync", "Sync now", "titlebar/right", std::nullopt, "clock"}));
}

TEST_F(PreviewScenes, TemplatePutsTheMeetingTemplateIntoStandupAndAsksItsQuestions) {
    build(scene(SceneKind::Template));
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->notes[*app->current_note].path.filename(), "Standup.md");
    ASSERT_EQ(app->template_jobs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<template_target::OpenTab>(app->template_jobs[0].target));
    ASSERT_TRUE(app->pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::TemplateAsk>(*app->pending_dialog));
}

// The Markdown scene adds the demo's syntaxes and language the way a plugin would, and its
// Pinned section lists the files it wrote, shown open.
TEST_F(PreviewScenes, MarkdownAddsTheDemoSyntaxesItsLanguageAndThePinnedSection) {
    build(scene(SceneKind::Markdown));
    ASSERT_TRUE(app->plugins);
    std::vector<std::string> rules;
    for (const SyntaxEntry& entry : app->plugins->looks.parse_options.syntax_rules) rules.push_back(*entry.name);
    EXPECT_EQ(rules, (std::vector<std::string>{"demo/mention", "demo/today"}));
    const std::vector<ParsedLine> parsed = parse_markdown("Lent by @[Mira] on {{today}}", app->plugins->looks.parse_options);
    ASSERT_EQ(parsed.size(), 1u);
    std::vector<std::tuple<std::string, std::size_t, std::size_t>> marked;
    for (const InlineMark& mark : parsed[0].inline_marks)
        if (mark.target) marked.emplace_back(*mark.target, mark.start, mark.end);
    EXPECT_EQ(marked, (std::vector<std::tuple<std::string, std::size_t, std::size_t>>{{"demo/mention", 8, 15},
                                                                                    {"demo/today", 19, 28}}));

    ASSERT_TRUE(app->highlighter);
    EXPECT_TRUE(resolve_language(app->highlighter->registry(), "ledger"));

    const std::vector<commands::PluginSection>& sections = plugin_sidebar_sections(*app);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].id, "demo.pinned");
    EXPECT_EQ(sections[0].title, "Pinned");
    ASSERT_EQ(sections[0].items.size(), 2u);
    const commands::SectionItem& notes = sections[0].items[0];
    ASSERT_TRUE(notes.children);
    EXPECT_FALSE(notes.children->empty());
    EXPECT_EQ(notes.detail, std::to_string(notes.children->size()));
    EXPECT_EQ(notes.children->size(), app->notes.size());
    for (const commands::SectionItem& child : *notes.children)
        EXPECT_TRUE(std::filesystem::exists(child.key)) << child.key;
    EXPECT_EQ(sections[0].items[1].target.text, "settings");
    ASSERT_TRUE(app->regions);
    EXPECT_TRUE(app->regions->sidebar.expanded_groups.contains("demo.pinned/notes"));
    EXPECT_EQ(app->shown_panel, "demo.info");
}

TEST_F(PreviewScenes, ReleaseNotesOpenAsAPageAndDrawingOpensBothFiles) {
    build(scene(SceneKind::ReleaseNotes));
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->notes[*app->current_note].path.filename(), "Release notes.md");

    // The drawing opens beside the note, each in its own group.
    build(scene(SceneKind::Drawing));
    ASSERT_EQ(app->notes.size(), 1u);
    EXPECT_EQ(app->notes[0].path.filename(), "Ideas.md");
    ASSERT_EQ(app->drawings.size(), 1u);
    EXPECT_EQ(app->drawings[0].path.filename(), "Sketch.excalidraw");
    EXPECT_EQ(app->groups.groups.size(), 2u);
}

}  // namespace
}  // namespace tavrik
