// What a plugin receives of an event, by its grant, and how window keys are named for it.

#include <gtest/gtest.h>

#include "ui/kit/gui/tests/shift_held.h"

#include <string>
#include <vector>

#include "app/plugins/plugin_delivery.h"
#include "script/names.h"
#include "ui/kit/gui/key.h"

namespace tavrik {
namespace {

using script::ScriptEvent;

ScriptEvent event_of(std::uint8_t kind, script::LifecycleStep step = script::LifecycleStep::Load) {
    ScriptEvent e;
    e.kind = kind;
    e.step = step;
    return e;
}

ScriptEvent key_down() {
    ScriptEvent e = event_of(15);
    e.key = script::KeyPress{"a", true};
    return e;
}

EffectiveGrant grant_of(std::initializer_list<Permission> granted, std::initializer_list<Permission> withheld = {}) {
    EffectiveGrant g;
    for (Permission p : granted) g.permissions.insert(p);
    for (Permission p : withheld) g.withheld.insert(p);
    return g;
}

std::vector<std::string> names_heard(const std::optional<EffectiveGrant>& grant) {
    std::vector<std::string> heard;
    for (std::uint8_t kind = 0; kind < 21; ++kind) {
        if (event_for_grant(event_of(kind), grant)) heard.emplace_back(script_event_dotted_name(event_of(kind)));
    }
    for (std::uint8_t step = 0; step < 6; ++step) {
        const ScriptEvent own = event_of(21, static_cast<script::LifecycleStep>(step));
        if (event_for_grant(own, grant)) heard.emplace_back(script_event_dotted_name(own));
    }
    return heard;
}

TEST(PluginDelivery, WithoutAGrantOnlyTheFreeEventsArrive) {
    EXPECT_EQ(names_heard(std::nullopt),
              (std::vector<std::string>{"app.ready", "theme.changed", "command.ran", "sidebar.item", "zone.changed",
                                        "plugin.loaded", "plugin.updated", "plugin.ready", "plugin.setting_changed",
                                        "plugin.held_back", "plugin.unloading"}));
}

TEST(PluginDelivery, EachEventNeedsItsOwnPermissionAndWithheldCountsAsNotHeld) {
    const std::optional<EffectiveGrant> sound = grant_of({Permission::Sound});
    EXPECT_TRUE(event_for_grant(event_of(19), sound));
    EXPECT_TRUE(event_for_grant(event_of(20), sound));
    EXPECT_FALSE(event_for_grant(event_of(5), sound));  // note.changed needs notes.read
    const std::optional<EffectiveGrant> withheld = grant_of({Permission::NotesRead}, {Permission::NotesRead});
    EXPECT_FALSE(event_for_grant(event_of(5), withheld));
    EXPECT_TRUE(event_for_grant(event_of(5), grant_of({Permission::NotesRead})));
}

TEST(PluginDelivery, KeyEventsTellWhichKeyOnlyWithThatPermission) {
    std::optional<ScriptEvent> whole = event_for_grant(key_down(), grant_of({Permission::Keys, Permission::KeysWhich}));
    ASSERT_TRUE(whole);
    ASSERT_TRUE(whole->key);
    EXPECT_EQ(whole->key->key, "a");
    std::optional<ScriptEvent> bare = event_for_grant(key_down(), grant_of({Permission::Keys}));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->key);
    EXPECT_FALSE(event_for_grant(key_down(), grant_of({Permission::KeysWhich})));
}

TEST(PluginDelivery, AListKeepsTheOrderOfWhatRemains) {
    EXPECT_TRUE(events_for_grant({}, std::nullopt).empty());
    EXPECT_TRUE(events_for_grant({event_of(5), event_of(6)}, std::nullopt).empty());
    std::vector<ScriptEvent> left =
        events_for_grant({event_of(12), event_of(5), event_of(13), event_of(21, script::LifecycleStep::Unloading)},
                         std::nullopt);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(script_event_dotted_name(left[0]), "theme.changed");
    EXPECT_EQ(script_event_dotted_name(left[1]), "command.ran");
    EXPECT_EQ(script_event_dotted_name(left[2]), "plugin.unloading");
}

TEST(PluginDelivery, KeyNamesAreLowerCaseWithDashesBetweenWords) {
    const std::vector<std::pair<Key, std::string>> cases = {
        {Key::ArrowDown, "arrow-down"},   {Key::PageUp, "page-up"},   {Key::OpenCurlyBracket, "open-curly-bracket"},
        {Key::Questionmark, "questionmark"}, {Key::F12, "f12"},        {Key::F1, "f1"},
        {Key::A, "a"},                    {Key::BrowserBack, "browser-back"}, {Key::IntlBackslash, "intl-backslash"},
        {Key::Num0, "0"},                 {Key::Num7, "7"},           {Key::Escape, "escape"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(plugin_key_name(key), name) << name;
}

// The script API keeps its own list of keys: a key a plugin hears by name is the script key of
// that name, in the same place of the list, and a modifier on both sides or neither.
TEST(PluginDelivery, EveryWindowKeyNamesTheScriptKeyInItsPlace) {
    ASSERT_EQ(script::name_tables::kKeyNames.size(), static_cast<std::size_t>(key_count));
    for (int i = 0; i < key_count; ++i) {
        const Key key = static_cast<Key>(i);
        SCOPED_TRACE(key_name(key));
        const std::optional<script::Key> scripted = script::key_by_name(plugin_key_name(key));
        ASSERT_TRUE(scripted);
        EXPECT_EQ(static_cast<int>(*scripted), i);
        EXPECT_EQ(script::key_is_modifier(*scripted), is_modifier_key(key));
    }
}

TEST(PluginDelivery, KeyRecordsLeaveOutLoneModifiersAndCommandChords) {
    for (Key k : {Key::ShiftLeft, Key::ShiftRight, Key::ControlLeft, Key::ControlRight, Key::AltLeft, Key::AltRight,
                  Key::SuperLeft, Key::SuperRight}) {
        EXPECT_FALSE(plugin_key_record(InputEvent::key_event(k, true), false));
        EXPECT_FALSE(plugin_key_record(InputEvent::key_event(k, false), false));
    }
    EXPECT_FALSE(plugin_key_record(InputEvent::typed("a"), true));
    std::optional<PluginKey> a = plugin_key_record(InputEvent::key_event(Key::A, true, test_keys::shift_only()), true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "a");
    EXPECT_TRUE(a->shift);
    EXPECT_TRUE(a->pressed);
    EXPECT_TRUE(a->taken);
    std::optional<PluginKey> chord = plugin_key_record(InputEvent::key_event(Key::A, true, Modifiers::ctrl_only()), true);
    ASSERT_TRUE(chord);
    EXPECT_FALSE(chord->taken);
    EXPECT_FALSE(plugin_key_record(InputEvent::key_event(Key::A, true), false)->taken);
}

}  // namespace
}  // namespace tavrik
