#include <gtest/gtest.h>

#include "ui/shell/commands/binding_edit.h"
#include "ui/kit/harness/harness.h"
#include "ui/pages/settings/settings_file.h"
#include "ui/pages/settings_pages/keybindings_page.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {
namespace {

using commands::CommandRegistry;
using commands::KeyChord;
using commands::parse_chord;

Modifiers ctrl_mods(bool shift = false, bool alt = false) {
    Modifiers m;
    m.ctrl = true;
    m.command = true;
    m.shift = shift;
    m.alt = alt;
    return m;
}

CommandRegistry registry_with_plugin() {
    CommandRegistry r = commands::builtin_registry();
    commands::ExtraCommand plugin = commands::make_command("plugin.demo.open", "Demo", "Open the demo");
    plugin.owner = "demo";
    plugin.chord = parse_chord("Cmd+P");  // quick_open's default
    commands::register_command(r, plugin);
    commands::register_command(r, commands::make_command("plugin.demo.plain", "Demo", "Plain demo"));
    return r;
}

std::size_t changed_count(const std::vector<SettingsAction>& actions) {
    return static_cast<std::size_t>(std::count_if(actions.begin(), actions.end(), [](const SettingsAction& a) {
        return std::holds_alternative<settings_action::Changed>(a);
    }));
}

TEST(KeybindingsLogic, CaughtKeys) {
    struct Case {
        std::string_view name;
        std::string command;
        RawKey key;
        std::optional<std::string> message;  // after handling
        bool still_capturing;
        std::size_t changes;
        std::function<void(const commands::KeyBindings&)> check;
    };
    const CommandRegistry registry = registry_with_plugin();
    const std::vector<Case> cases = {
        {"backspace unbinds a default", "bold", {Key::Backspace, {}}, "\u201cBold\u201d is now unbound.", false, 1,
         [](const commands::KeyBindings& b) { ASSERT_TRUE(b.contains("bold")); EXPECT_EQ(b.at("bold"), std::nullopt); }},
        {"delete on a command without default stores nothing", "plugin.demo.plain", {Key::Delete, {}},
         "\u201cPlain demo\u201d is now unbound.", false, 1, [](const commands::KeyBindings& b) { EXPECT_TRUE(b.empty()); }},
        {"escape cancels", "bold", {Key::Escape, {}}, std::nullopt, false, 0,
         [](const commands::KeyBindings& b) { EXPECT_TRUE(b.empty()); }},
        {"shift escape binds", "bold", {Key::Escape, Modifiers{.shift = true}}, std::nullopt, false, 1,
         [](const commands::KeyBindings& b) { EXPECT_EQ(b.at("bold"), parse_chord("Shift+Escape")); }},
        {"A refused for an editor command", "bold", {Key::A, {}},
         "A types, or moves about, as it is: hold Ctrl or Alt with it.", true, 0,
         [](const commands::KeyBindings& b) { EXPECT_TRUE(b.empty()); }},
        {"A bound for a board command", "board.tool.hand", {Key::A, {}}, "A was taken from \u201cArrow tool\u201d.",
         false, 1,
         [](const commands::KeyBindings& b) {
             EXPECT_EQ(b.at("board.tool.hand"), parse_chord("A"));
             EXPECT_EQ(b.at("board.tool.arrow"), std::nullopt);
         }},
        {"F5 needs no modifier", "bold", {Key::F5, {}}, std::nullopt, false, 1,
         [](const commands::KeyBindings& b) { EXPECT_EQ(b.at("bold"), parse_chord("F5")); }},
        {"backspace with ctrl binds", "plugin.demo.plain", {Key::Backspace, ctrl_mods()}, std::nullopt, false, 1,
         [](const commands::KeyBindings& b) { EXPECT_EQ(b.at("plugin.demo.plain"), parse_chord("Cmd+Backspace")); }},
        {"a default chord is never stored", "bold", {Key::B, ctrl_mods()}, std::nullopt, false, 1,
         [](const commands::KeyBindings& b) { EXPECT_TRUE(b.empty()); }},
        {"a chord taken from another", "plugin.demo.plain", {Key::P, ctrl_mods()},
         "Ctrl+P was taken from \u201cQuick open\u201d.", false, 1,
         [](const commands::KeyBindings& b) {
             EXPECT_EQ(b.at("quick_open"), std::nullopt);
             EXPECT_EQ(b.at("plugin.demo.plain"), parse_chord("Cmd+P"));
         }},
        {"an unknown id takes no plain chord", "gone.plugin.cmd", {Key::Q, {}},
         "Q types, or moves about, as it is: hold Ctrl or Alt with it.", true, 0,
         [](const commands::KeyBindings& b) { EXPECT_TRUE(b.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeybindingsState state;
        state.capturing = c.command;
        commands::KeyBindings bindings;
        std::vector<SettingsAction> actions;
        handle_caught_key(state, bindings, registry, c.key, actions);
        EXPECT_EQ(state.message, c.message);
        EXPECT_EQ(state.capturing.has_value(), c.still_capturing);
        EXPECT_EQ(changed_count(actions), c.changes);
        c.check(bindings);
    }
}

TEST(KeybindingsLogic, RefusalOnAppleSystemsNamesTheirKeys) {
    KeybindingsState state;
    state.capturing = "bold";
    commands::KeyBindings bindings;
    std::vector<SettingsAction> actions;
    handle_caught_key(state, bindings, commands::builtin_registry(), RawKey{Key::Tab, {}}, actions, true);
    EXPECT_EQ(state.message, "Tab types, or moves about, as it is: hold \u2318, \u2303 or \u2325 with it.");
}

TEST(KeybindingsLogic, SuperKeyAndPendingKeys) {
    KeybindingsState state;
    take_caught_key(state, RawKeyRead{RawKey{Key::K, ctrl_mods()}, false});
    EXPECT_FALSE(state.pending);  // nothing is caught while no capture runs
    state.capturing = "bold";
    take_caught_key(state, RawKeyRead{RawKey{Key::K, ctrl_mods()}, true});
    EXPECT_FALSE(state.pending);
    EXPECT_EQ(state.message, std::string(kSuperRefusal));
    take_caught_key(state, RawKeyRead{RawKey{Key::K, ctrl_mods()}, false});
    take_caught_key(state, RawKeyRead{RawKey{Key::J, ctrl_mods()}, false});
    EXPECT_EQ(state.pending, (RawKey{Key::K, ctrl_mods()}));
}

TEST(KeybindingsLogic, FilterAndGroups) {
    const CommandRegistry registry = registry_with_plugin();
    commands::KeyBindings bindings;
    std::size_t all = 0;
    for (const KeyGroup& g : filter_key_commands(bindings, registry, "   ")) all += g.commands.size();
    EXPECT_EQ(all, registry.commands.size());
    std::vector<KeyGroup> groups = filter_key_commands(bindings, registry, "ctrl+SHIFT");
    ASSERT_FALSE(groups.empty());
    for (const KeyGroup& g : groups) {
        for (std::size_t i : g.commands) {
            std::optional<KeyChord> chord = commands::effective_chord(bindings, registry, registry.commands[i].id);
            ASSERT_TRUE(chord);
            EXPECT_NE(commands::shortcut_text(*chord).find("Ctrl+Shift"), std::string::npos);
        }
    }
    EXPECT_TRUE(filter_key_commands(bindings, registry, "no command is called this").empty());
    std::vector<KeyGroup> demo = filter_key_commands(bindings, registry, "demo");
    ASSERT_EQ(demo.size(), 1u);
    EXPECT_EQ(demo[0].section, "Demo");
    EXPECT_EQ(demo[0].commands.size(), 2u);
}

TEST(KeybindingsLogic, PluginChordTakenNote) {
    const CommandRegistry registry = registry_with_plugin();
    commands::KeyBindings bindings;
    const commands::ExtraCommand& plugin = *commands::find_command(registry, "plugin.demo.open");
    EXPECT_EQ(commands::effective_chord(bindings, registry, plugin.id), std::nullopt);
    EXPECT_EQ(chord_taken_note(bindings, registry, plugin), "Ctrl+P is taken by \u201cQuick open\u201d");
    bindings["plugin.demo.open"] = parse_chord("Cmd+Alt+D");
    EXPECT_EQ(chord_taken_note(bindings, registry, plugin), std::nullopt);
}

struct PageFixture : ::testing::Test {
    Harness h{HarnessOptions{.screen_size = {900, 4000}}};
    CommandRegistry registry = registry_with_plugin();
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    KeybindingsPage page;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();

    void frame() {
        h.frame([&] {
            PageContext context{settings, actions, theme, face};
            context.commands = &registry;
            page.take_key(h.gui());
            page.ui(context);
        });
    }
    ImVec2 row_of(std::string_view label) {
        std::optional<ImRect> r = h.painted_rect(label);
        EXPECT_TRUE(r) << label;
        return r ? ImVec2(r->Min.x + 2, r->GetCenter().y) : ImVec2(0, 0);
    }
    void click_row(std::string_view label) {
        frame();
        h.click(row_of(label), [&] {
            PageContext context{settings, actions, theme, face};
            context.commands = &registry;
            page.take_key(h.gui());
            page.ui(context);
        });
    }
};

TEST_F(PageFixture, ClickPressAndTheBindLine) {
    h.gui().log_painted_text = true;
    click_row("Quick open");
    ASSERT_EQ(page.state().capturing, "quick_open");
    EXPECT_TRUE(page.capturing_keys());
    h.key(Key::K, ctrl_mods(true));
    frame();  // take_key catches it; ui handles it in the same pass
    EXPECT_FALSE(page.capturing_keys());
    EXPECT_EQ(settings.bindings.at("quick_open"), parse_chord("Cmd+Shift+K"));
    EXPECT_EQ(settings.bindings.at("delete_line"), std::nullopt);
    EXPECT_EQ(page.state().message, "Ctrl+Shift+K was taken from \u201cDelete line\u201d.");
    EXPECT_EQ(changed_count(actions), 1u);
    const std::string text = settings_text(settings);
    EXPECT_NE(text.find("\nbind\tdelete_line\t\nbind\tquick_open\tCmd+Shift+K\n"), std::string::npos);
}

TEST_F(PageFixture, CtrlCIsReadAsCAndNothingIsCopied) {
    h.gui().log_painted_text = true;
    click_row("Quick open");
    h.push(InputEvent::key_event(Key::ControlLeft, true, ctrl_mods()));
    h.push(InputEvent::copy());
    PlatformOutput out = h.frame([&] {
        PageContext context{settings, actions, theme, face};
        context.commands = &registry;
        page.take_key(h.gui());
        EXPECT_TRUE(h.gui().events().empty() ||
                    std::none_of(h.gui().events().begin(), h.gui().events().end(),
                                 [](const InputEvent& e) { return e.kind == InputEvent::Kind::Copy; }));
        page.ui(context);
    });
    EXPECT_EQ(settings.bindings.at("quick_open"), parse_chord("Cmd+C"));
    EXPECT_FALSE(out.copied_text);
}

TEST_F(PageFixture, ModifiersAloneKeepWaitingAndEscapeCancels) {
    h.gui().log_painted_text = true;
    click_row("Save");
    h.push(InputEvent::key_event(Key::ShiftLeft, true, Modifiers{.shift = true}));
    frame();
    EXPECT_TRUE(page.capturing_keys());
    h.push(InputEvent::key_event(Key::ControlLeft, true, ctrl_mods()));
    frame();
    EXPECT_TRUE(page.capturing_keys());
    EXPECT_TRUE(h.painted_rect("\u2026")) << "the held Ctrl is shown as Ctrl+…";
    h.key(Key::Escape);
    frame();
    EXPECT_FALSE(page.capturing_keys());
    EXPECT_TRUE(settings.bindings.empty());
    EXPECT_FALSE(page.state().message);
}

TEST_F(PageFixture, ResetAllAndLeaving) {
    h.gui().log_painted_text = true;
    frame();
    std::optional<ImRect> reset = h.painted_rect("Reset all");
    ASSERT_TRUE(reset);
    h.click(reset->GetCenter(), [&] {
        PageContext context{settings, actions, theme, face};
        context.commands = &registry;
        page.ui(context);
    });
    EXPECT_EQ(page.state().message, std::string(kResetAllMessage));
    EXPECT_EQ(changed_count(actions), 1u);
    page.state().filter = "bold";
    page.state().capturing = "bold";
    page.leave();
    EXPECT_FALSE(page.state().capturing);
    EXPECT_FALSE(page.state().message);
    EXPECT_EQ(page.state().filter, "bold");
}

TEST(SettingsWindow, EscapeClosesUnlessThePageCaptures) {
    Harness h;
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    CommandRegistry registry = commands::builtin_registry();
    SettingsPages pages = build_settings_pages({});
    ASSERT_TRUE(split_page_path(pages, "keybindings"));
    auto run = [&] {
        std::vector<SettingsAction> got;
        h.frame([&] {
            PageContext context{settings, actions, theme, face};
            context.commands = &registry;
            pages.open_page().take_key(h.gui());
            got = show_settings(pages, context, h.gui(), ImVec2(1200, 900));
        });
        return got;
    };
    static_cast<KeybindingsPage&>(pages.open_page()).state().capturing = "bold";
    h.key(Key::Escape);
    std::vector<SettingsAction> got = run();
    EXPECT_FALSE(pages.open_page().capturing_keys());
    EXPECT_TRUE(std::none_of(got.begin(), got.end(),
                             [](const SettingsAction& a) { return std::holds_alternative<settings_action::Close>(a); }));
    h.key(Key::Escape);
    got = run();
    EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                            [](const SettingsAction& a) { return std::holds_alternative<settings_action::Close>(a); }));
}

}  // namespace
}  // namespace tavrik
