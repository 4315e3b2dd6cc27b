// The application's events: each kind's fixed name, and what emitting one hands the plugins.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/plugins/app_event.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "plugin/events/event_hub.h"

namespace tavrik {
namespace {

namespace ev = app_events;

TEST(AppEvent, EveryKindHasItsOneFixedName) {
    const std::vector<std::pair<AppEvent, std::string>> table = {
        {ev::AppReady{}, "app.ready"},
        {ev::AppSecondInstance{}, "app.second_instance"},
        {ev::VaultOpened{}, "vault.opened"},
        {ev::NoteOpened{}, "note.opened"},
        {ev::NoteClosed{}, "note.closed"},
        {ev::NoteChanged{}, "note.changed"},
        {ev::NoteSaved{}, "note.saved"},
        {ev::NoteCreated{}, "note.created"},
        {ev::NoteRenamed{}, "note.renamed"},
        {ev::NoteDeleted{}, "note.deleted"},
        {ev::DrawingOpened{}, "drawing.opened"},
        {ev::DrawingSaved{}, "drawing.saved"},
        {ev::ThemeChanged{}, "theme.changed"},
        {ev::CommandRan{}, "command.ran"},
        {ev::SidebarItem{}, "sidebar.item"},
        {ev::KeyDown{}, "key.down"},
        {ev::KeyUp{}, "key.up"},
        {ev::HiddenChanged{}, "hidden.changed"},
        {ev::ZoneChanged{}, "zone.changed"},
        {ev::SoundWants{}, "sound.wants"},
        {ev::SoundEnded{}, "sound.ended"},
        {ev::PluginItself{PluginOwnEvent::Loaded}, "plugin.loaded"},
        {ev::PluginItself{PluginOwnEvent::Updated}, "plugin.updated"},
        {ev::PluginItself{PluginOwnEvent::Ready}, "plugin.ready"},
        {ev::PluginItself{PluginOwnEvent::SettingChanged}, "plugin.setting_changed"},
        {ev::PluginItself{PluginOwnEvent::HeldBack}, "plugin.held_back"},
        {ev::PluginItself{PluginOwnEvent::Unloading}, "plugin.unloading"},
    };
    std::set<std::string> names;
    for (const auto& [event, name] : table) {
        EXPECT_EQ(event_name(event), name) << "kind " << event.index();
        names.insert(std::string(event_name(event)));
        // The hub's record keeps the kind and names the event the same way.
        const PluginEvent hub = plugin_event(event);
        EXPECT_EQ(static_cast<std::size_t>(hub.kind), event.index());
        EXPECT_EQ(event_name(hub), name);
    }
    EXPECT_EQ(names.size(), 27u);
}

TEST(AppEvent, PayloadsAsTheObserverAndThePluginsGetThem) {
    struct Case {
        AppEvent event;
        std::string payload;
        std::vector<std::string> texts;
        std::vector<std::string> list;
    };
    const std::vector<Case> cases = {
        {ev::AppReady{}, "", {}, {}},
        {ev::NoteSaved{"a/b.md"}, "a/b.md", {"a/b.md"}, {}},
        {ev::CommandRan{""}, "", {}, {}},
        {ev::VaultOpened{"/v"}, "/v", {"/v"}, {}},
        {ev::NoteRenamed{"/v/a.md", "/v/b.md"}, R"({"from":"/v/a.md","to":"/v/b.md"})", {"/v/a.md", "/v/b.md"}, {}},
        {ev::HiddenChanged{"/v/x", true}, R"({"hidden":true,"path":"/v/x"})", {"/v/x"}, {}},
        {ev::AppSecondInstance{{"--new", "a.md"}}, R"(["--new","a.md"])", {}, {"--new", "a.md"}},
        {ev::ThemeChanged{2, "nord", true}, "2", {"nord"}, {}},
        // Bytes that are not UTF-8 are replaced, never passed to scripts.
        {ev::NoteRenamed{"/v/\xff.md", "/v/b.md"}, "{\"from\":\"/v/\xef\xbf\xbd.md\",\"to\":\"/v/b.md\"}",
         {"/v/\xef\xbf\xbd.md", "/v/b.md"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(event_payload(c.event), c.payload) << event_name(c.event);
        const PluginEvent hub = plugin_event(c.event);
        EXPECT_EQ(hub.texts, c.texts) << event_name(c.event);
        EXPECT_EQ(hub.list, c.list) << event_name(c.event);
    }
}

TEST(AppEvent, EmittingReachesOnlyThePluginsThatHearIt) {
    App app;
    std::vector<std::pair<std::string, std::string>> seen;
    app.event_observer = [&](std::string_view name, std::string_view payload) { seen.emplace_back(name, payload); };
    emit_event(app, ev::NoteSaved{"a.md"});  // no plugin table yet
    PluginTable& table = plugin_table(app);
    PermissionSet held;
    held.insert(Permission::NotesRead);
    ASSERT_TRUE(subscribe_event(table.events, "ann.tools", "note.*", held));
    ASSERT_TRUE(subscribe_event(table.events, "bob.tools", "vault.opened", held));
    emit_event(app, ev::NoteSaved{"b.md"});
    emit_event(app, ev::ThemeChanged{1, "light", false});
    emit_event(app, ev::NoteRenamed{"c.md", "d.md"});

    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"note.saved", "a.md"},
                        {"note.saved", "b.md"},
                        {"theme.changed", "1"},
                        {"note.renamed", R"({"from":"c.md","to":"d.md"})"},
                    }))
        << "the observer sees every event, heard or not";
    const std::deque<PluginEvent>& ann = table.events.inboxes["ann.tools"].events;
    ASSERT_EQ(ann.size(), 2u);
    EXPECT_EQ(event_name(ann[0]), "note.saved");
    EXPECT_EQ(ann[0].texts, std::vector<std::string>{"b.md"});
    EXPECT_EQ(ann[1].texts, (std::vector<std::string>{"c.md", "d.md"}));
    EXPECT_TRUE(table.events.inboxes["bob.tools"].events.empty());
}

TEST(AppEvent, ScriptsGetTheThemeAndTheKeysFacts) {
    const auto script = [](ev::ThemeChanged theme) { return script_event_of(plugin_event(theme), std::nullopt); };
    const script::ScriptEvent dark = script(ev::ThemeChanged{0, "nord", true});
    EXPECT_EQ(dark.id, "nord");
    EXPECT_TRUE(dark.dark);
    const PluginEvent hub = plugin_event(ev::ThemeChanged{1, "light", false});
    ASSERT_TRUE(hub.fields.contains("mode"));
    EXPECT_EQ(*hub.fields.at("mode").as_integer(), 1);
    EXPECT_FALSE(script(ev::ThemeChanged{1, "light", false}).dark);

    ev::KeyPressed facts{"editor", "g", true, false, false, false, true, true};
    EXPECT_EQ(event_payload(ev::KeyDown{facts}), "g");
    const script::ScriptEvent down = script_event_of(plugin_event(ev::KeyDown{facts}), std::nullopt);
    EXPECT_EQ(down.kind, static_cast<std::uint8_t>(PluginEventKind::KeyDown));
    EXPECT_EQ(down.place, "editor");
    EXPECT_TRUE(down.repeat);
    ASSERT_TRUE(down.key);
    EXPECT_EQ(down.key->key, "g");
    EXPECT_TRUE(down.key->shift);
    EXPECT_FALSE(down.key->ctrl);
    EXPECT_TRUE(down.key->taken);
    // A hidden path reaches scripts as the path and the flag, not as the observer's JSON.
    const script::ScriptEvent hidden = script_event_of(plugin_event(ev::HiddenChanged{"/v/x", true}), std::nullopt);
    EXPECT_EQ(hidden.path, "/v/x");
    EXPECT_TRUE(hidden.hidden);
    facts.repeat = false;
    const script::ScriptEvent up = script_event_of(plugin_event(ev::KeyUp{facts}), std::nullopt);
    EXPECT_EQ(up.kind, static_cast<std::uint8_t>(PluginEventKind::KeyUp));
    EXPECT_FALSE(up.repeat);
}

}  // namespace
}  // namespace tavrik
