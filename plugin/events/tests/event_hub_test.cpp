#include "plugin/events/event_hub.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

PluginEvent ev(PluginEventKind kind, std::string text = {}) {
    PluginEvent e;
    e.kind = kind;
    if (!text.empty()) e.texts.push_back(std::move(text));
    return e;
}

PluginEvent own(PluginOwnEvent o) {
    PluginEvent e;
    e.kind = PluginEventKind::Plugin;
    e.own = o;
    return e;
}

PermissionSet with(std::initializer_list<Permission> ps) {
    PermissionSet s;
    for (auto p : ps) s.insert(p);
    return s;
}

}  // namespace

TEST(EventPatterns, MatchNamesAndPrefixes) {
    EXPECT_TRUE(event_pattern_matches("note.*", "note.saved"));
    EXPECT_FALSE(event_pattern_matches("note.*", "notes.x"));
    EXPECT_FALSE(event_pattern_matches("note.*", "note"));
    EXPECT_TRUE(event_pattern_matches("a.b.*", "a.b.c"));
    EXPECT_FALSE(event_pattern_matches(".*", "note.saved"));
    EXPECT_EQ(matching_event_names("key.*"), (std::vector<std::string_view>{"key.down", "key.up"}));
    EXPECT_EQ(event_by_name("plugin.loaded"), std::nullopt);
    EXPECT_EQ(event_by_name(""), std::nullopt);
    EXPECT_EQ(event_by_name("Note.saved"), std::nullopt);
    EXPECT_EQ(event_by_name("sound.ended"), Permission::Sound);
    EXPECT_EQ(event_name(own(PluginOwnEvent::HeldBack)), "plugin.held_back");
}

TEST(EventHub, SubscriptionRules) {
    EventHub hub;
    struct Row { std::string pattern; PermissionSet held; std::string problem; };
    const Row rows[] = {
        {"note.*", {},
         "hearing “note.*” takes the notes.read permission; add it in plugin.toml, `permissions = [\"notes.read\"]`"},
        {"key.*", with({Permission::Ui}),
         "hearing “key.*” takes the keys permission; add it in plugin.toml, `permissions = [\"keys\", \"ui\"]`"},
        {"sound.*", {},
         "hearing “sound.*” takes the sound permission; add it in plugin.toml, `permissions = [\"sound\"]`"},
        {"app.*", {},
         "hearing “app.*” takes the notes.read permission; add it in plugin.toml, `permissions = [\"notes.read\"]`"},
        {"plugin.*", {}, "what happens to a plugin itself comes without subscribing"},
        {"plugin.loaded", {}, "what happens to a plugin itself comes without subscribing"},
        {"plugin.ready", {}, "there's no event “plugin.ready”"},
        {"*", {}, "there's no event “*”"},
        {"note", {}, "there's no event “note”"},
        {"theme.changed", {}, ""}, {"command.ran", {}, ""}, {"sidebar.item", {}, ""}, {"zone.changed", {}, ""},
        {"app.ready", {}, ""},
        {"note.*", with({Permission::NotesRead}), ""},
    };
    for (const auto& r : rows) {
        auto result = subscribe_event(hub, "a.b", r.pattern, r.held);
        EXPECT_EQ(result.ok() ? "" : result.error(), r.problem) << r.pattern;
    }
    ASSERT_TRUE(subscribe_event(hub, "a.b", "note.*", with({Permission::NotesRead})).ok());
    EXPECT_EQ(hub.inboxes["a.b"].patterns.count("note.*"), 1u);
    EXPECT_EQ(hub.inboxes["a.b"].patterns.size(), 6u);
    unsubscribe_event(hub, "a.b", "note.saved");  // does not narrow note.*
    EXPECT_EQ(hub.inboxes["a.b"].patterns.count("note.*"), 1u);
    unsubscribe_event(hub, "nobody", "note.*");
    EXPECT_EQ(hub.inboxes.count("nobody"), 0u);
}

TEST(EventHub, InboxKeepsOwnEventsAndDropsTheOldestOrdinary) {
    PluginInbox inbox;
    push_event(inbox, own(PluginOwnEvent::Loaded));
    for (int i = 0; i < 511; ++i) push_event(inbox, ev(PluginEventKind::NoteSaved, std::to_string(i)));
    EXPECT_EQ(inbox.dropped, 0u);
    push_event(inbox, ev(PluginEventKind::NoteSaved, "last"));
    EXPECT_EQ(inbox.dropped, 1u);
    EXPECT_EQ(inbox.events.size(), 512u);
    EXPECT_TRUE(inbox.events.front().is_own());
    EXPECT_EQ(inbox.events[1].texts[0], "1");
    // All own: nothing to drop, the queue grows.
    PluginInbox owns;
    for (int i = 0; i < 600; ++i) push_event(owns, own(PluginOwnEvent::Ready));
    EXPECT_EQ(owns.events.size(), 600u);
    EXPECT_EQ(owns.dropped, 0u);
}

TEST(EventHub, BroadcastReachesListenersThenInboxesInIdOrder) {
    EventHub hub;
    PermissionSet notes = with({Permission::NotesRead});
    ASSERT_TRUE(subscribe_event(hub, "z.z", "note.saved", notes).ok());
    ASSERT_TRUE(subscribe_event(hub, "a.a", "note.*", notes).ok());
    std::vector<std::string> heard;
    hub.listeners.push_back({"note.*", [&](const PluginEvent& e) { heard.push_back(e.texts[0]); }});
    EXPECT_TRUE(name_matches_patterns(hub, "note.saved"));
    EXPECT_FALSE(name_matches_patterns(hub, "theme.changed"));
    broadcast_event(hub, ev(PluginEventKind::NoteSaved, "x.md"));
    EXPECT_EQ(heard, std::vector<std::string>{"x.md"});
    EXPECT_EQ(hub.inboxes["a.a"].events.size(), 1u);
    EXPECT_EQ(hub.inboxes["z.z"].events.size(), 1u);
    EXPECT_EQ(hub.inboxes["z.z"].events[0].texts[0], "x.md");

    post_event_to_plugin(hub, "z.z", ev(PluginEventKind::NoteOpened, "y"));  // not subscribed: dropped
    EXPECT_EQ(hub.inboxes["z.z"].events.size(), 1u);
    post_plugin_event(hub, "new.one", own(PluginOwnEvent::Loaded));
    EXPECT_EQ(hub.inboxes["new.one"].events.size(), 1u);
}

TEST(EventHub, ListenersMayAddListenersAndBroadcastDuringABroadcast) {
    EventHub hub;
    int inner = 0, added_calls = 0;
    hub.listeners.push_back({"theme.changed", [&](const PluginEvent&) {
                                 for (int i = 0; i < 100; ++i)
                                     hub.listeners.push_back({"theme.changed", [&](const PluginEvent&) { ++added_calls; }});
                             }});
    hub.listeners.push_back({"command.ran", [&](const PluginEvent&) { ++inner; }});
    hub.listeners.push_back({"theme.changed", [&](const PluginEvent&) {
                                 ASSERT_TRUE(subscribe_event(hub, "late.plugin", "theme.changed", {}).ok());
                                 broadcast_event(hub, ev(PluginEventKind::CommandRan, "c"));
                             }});
    broadcast_event(hub, ev(PluginEventKind::ThemeChanged, "dark"));
    EXPECT_EQ(added_calls, 0);  // newcomers hear the next event
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(hub.inboxes["late.plugin"].events.size(), 1u);  // subscribed before the inboxes were reached
    broadcast_event(hub, ev(PluginEventKind::ThemeChanged, "light"));
    EXPECT_EQ(added_calls, 100);
}
