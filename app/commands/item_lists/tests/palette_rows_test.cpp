// The palette's command rows: never the palette command itself, and each command's effective
// chord.
#include "app/commands/item_lists/palette_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/process/record/app.h"
#include "ui/shell/commands/binding_edit.h"
#include "ui/shell/commands/command_table.h"

namespace tavrik {
namespace {

const PaletteCommandRow* row_of(const std::vector<PaletteCommandRow>& rows, std::string_view id) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const PaletteCommandRow& r) { return r.id == id; });
    return it == rows.end() ? nullptr : &*it;
}

TEST(PaletteRows, CommandChordPrefersTheUsersBinding) {
    const commands::KeyChord ctrl_k = *commands::parse_chord("Ctrl+K");
    const commands::KeyChord ctrl_j = *commands::parse_chord("Ctrl+J");
    commands::KeyBindings bindings;
    bindings["bound"] = ctrl_j;
    bindings["unbound"] = std::nullopt;
    EXPECT_EQ(command_chord(bindings, "bound", ctrl_k), ctrl_j);
    EXPECT_EQ(command_chord(bindings, "unbound", ctrl_k), std::nullopt);
    EXPECT_EQ(command_chord(bindings, "free", ctrl_k), ctrl_k);
    EXPECT_EQ(command_chord(bindings, "free", std::nullopt), std::nullopt);
}

TEST(PaletteRows, EveryCommandButThePalettesWithItsChord) {
    App app;
    ExtraCommand extra;
    extra.id = "demo/hello";
    extra.group = "Demo";
    extra.title = "Say hello";
    Modifiers ctrl_alt;
    ctrl_alt.ctrl = true;
    ctrl_alt.alt = true;
    extra.chord = KeyChord{ctrl_alt, Key::H};
    app.registry.commands.push_back(extra);
    ExtraCommand bare = extra;
    bare.id = "demo/bare";
    bare.chord.reset();
    app.registry.commands.push_back(bare);
    const commands::KeyChord ctrl_j = *commands::parse_chord("Ctrl+J");
    app.settings.bindings["command_palette"] = ctrl_j;
    app.settings.bindings["demo/hello"] = ctrl_j;

    const std::vector<PaletteCommandRow> rows = palette_command_rows(app);
    EXPECT_EQ(row_of(rows, "command_palette"), nullptr);
    // Restarting to update is not offered without an update ready.
    EXPECT_EQ(row_of(rows, "app.update"), nullptr);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(commands::command_count) - 2 + 2);
    // Built-in commands first, in the table's order, then the added ones.
    EXPECT_EQ(rows.front().id, commands::command_id(static_cast<commands::Command>(0)));
    EXPECT_EQ(rows[rows.size() - 2].id, "demo/hello");
    const PaletteCommandRow* hello = row_of(rows, "demo/hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->label, "Say hello");
    EXPECT_EQ(hello->section, "Demo");
    EXPECT_EQ(hello->chord, commands::shortcut_text(ctrl_j));
    EXPECT_EQ(row_of(rows, "demo/bare")->chord, std::nullopt);
    // Unbound, an added command shows its own default chord.
    app.settings.bindings.erase("demo/hello");
    const commands::KeyChord ctrl_alt_h{true, true, false, false, false, Key::H};
    EXPECT_EQ(row_of(palette_command_rows(app), "demo/hello")->chord, commands::shortcut_text(ctrl_alt_h));
    // A built-in command with a default chord and no binding shows the default.
    for (int i = 0; i < commands::command_count; ++i) {
        const auto c = static_cast<commands::Command>(i);
        if (commands::command_id(c) == "command_palette" || commands::command_id(c) == "app.update") continue;
        const PaletteCommandRow* row = row_of(rows, commands::command_id(c));
        ASSERT_NE(row, nullptr);
        const std::optional<commands::KeyChord> chord = commands::default_chord(c);
        EXPECT_EQ(row->chord, chord ? std::optional(commands::shortcut_text(*chord)) : std::nullopt) << row->id;
    }
}

TEST(PaletteRows, PanelKeyTextsComeOnlyFromBuiltInCommands) {
    const auto chord = [](std::string_view id) {
        return commands::shortcut_text(*commands::default_chord(commands::command_by_id(id)));
    };
    ASSERT_TRUE(commands::default_chord(commands::command_by_id("toggle_outline")));
    const commands::KeyChord ctrl_j = *commands::parse_chord("Ctrl+J");
    PanelKind outline = builtin_panel_kinds()[2];
    PanelKind history = builtin_panel_kinds()[3];
    PanelKind links = builtin_panel_kinds()[1];
    PanelKind plugin{"tasks.board", "Tasks", Icon{}, "panel.toggle.tasks.board", std::string("tasks")};
    PanelKind unknown{"odd", "Odd", Icon{}, "", std::nullopt};
    commands::KeyBindings bindings;
    bindings[history.command] = ctrl_j;
    bindings[links.command] = std::nullopt;
    // A binding the user made for a plugin's command still gives its panel no key text.
    bindings[plugin.command] = ctrl_j;
    const std::vector<std::optional<std::string>> texts =
        panel_key_texts({outline, history, links, plugin, unknown}, bindings);
    const std::vector<std::optional<std::string>> expected = {chord("toggle_outline"), commands::shortcut_text(ctrl_j),
                                                              std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(panel_key_texts({}, bindings).empty());
}

}  // namespace
}  // namespace tavrik
