#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/commands/command_registry.h"

namespace tavrik::commands {
namespace {

ExtraCommand plugin_command(std::string_view id, std::string_view plugin, std::optional<KeyChord> chord = {}) {
    ExtraCommand c = make_command(id, "Plugin", "Title of " + std::string(id));
    c.owner = std::string(plugin);
    c.chord = chord;
    return c;
}

SlashInfo slash(std::string_view description) { return SlashInfo{.description = std::string(description)}; }

std::vector<std::string> ids(const CommandRegistry& r) {
    std::vector<std::string> out;
    for (const ExtraCommand& c : r.commands) out.push_back(c.id);
    return out;
}

KeyChord chord(std::string_view text) { return *parse_chord(text); }

// The built-in commands alone, without the slash menu's entries.
CommandRegistry bare_registry() {
    CommandRegistry r;
    for (int i = 0; i < command_count; ++i) r.commands.push_back(command_record(static_cast<Command>(i)));
    return r;
}

TEST(CommandRegistry, StartsWithTheBuiltInsInCodeOrder) {
    CommandRegistry r = builtin_registry();
    ASSERT_GE(r.commands.size(), static_cast<std::size_t>(command_count));
    for (int i = 0; i < command_count; ++i) EXPECT_EQ(r.commands[i].id, command_id(static_cast<Command>(i)));
}

TEST(CommandRegistry, ApplicationReplacesABuiltInInPlacePluginIsRefused) {
    CommandRegistry r = bare_registry();
    ExtraCommand own = make_command("quick_open", "App", "Go to anything");
    EXPECT_TRUE(register_command(r, own));
    EXPECT_EQ(r.commands.size(), static_cast<std::size_t>(command_count));
    EXPECT_EQ(r.commands[0].label, "Go to anything");

    EXPECT_FALSE(register_command(r, plugin_command("save", "evil")));
    EXPECT_FALSE(register_command(r, plugin_command("quick_open", "evil")));
    EXPECT_EQ(find_command(r, "save")->label, "Save");
    EXPECT_FALSE(find_command(r, "save")->owner);
    EXPECT_EQ(r.commands[0].label, "Go to anything");

    // Not built-in ids: an ordinary plugin id, and a built-in id in other letter case.
    EXPECT_TRUE(register_command(r, plugin_command("Save", "p")));
    EXPECT_TRUE(register_command(r, plugin_command("p.go", "p")));
    EXPECT_EQ(r.commands.size(), static_cast<std::size_t>(command_count) + 2);
}

TEST(CommandRegistry, ReplacementKeepsPlaceAndSlashOrder) {
    CommandRegistry r = bare_registry();
    ExtraCommand a = plugin_command("p.a", "p"), b = plugin_command("p.b", "p"), c = plugin_command("p.c", "p");
    a.slash = slash("A");
    b.slash = slash("B");
    ASSERT_TRUE(register_command(r, a));
    ASSERT_TRUE(register_command(r, b));
    ASSERT_TRUE(register_command(r, c));
    a.label = "again";
    ASSERT_TRUE(register_command(r, a));
    EXPECT_EQ(r.slash_order, (std::vector<std::string>{"p.a", "p.b"}));
    EXPECT_EQ(r.commands[command_count].label, "again");

    a.slash.reset();
    ASSERT_TRUE(register_command(r, a));
    EXPECT_EQ(r.slash_order, (std::vector<std::string>{"p.b"}));

    set_slash_info(r, "p.c", slash("C"));
    set_slash_info(r, "p.b", slash("B2"));
    set_slash_info(r, "nowhere", slash("X"));
    EXPECT_EQ(r.slash_order, (std::vector<std::string>{"p.b", "p.c"}));
    EXPECT_EQ(find_command(r, "p.b")->slash->description, "B2");
    EXPECT_EQ(find_command(r, "nowhere"), nullptr);
    EXPECT_EQ(ids(r).size(), static_cast<std::size_t>(command_count) + 3);
}

TEST(CommandRegistry, SnippetCommand) {
    CommandRegistry r = bare_registry();
    ASSERT_TRUE(register_snippet_command(r, "task", "Task", slash("A task"), "- [ ] $0", true));
    const ExtraCommand* c = find_command(r, "insert.task");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->section, "Insert");
    EXPECT_EQ(c->label, "Task");
    EXPECT_EQ(c->scope, CommandScope::Editor);
    EXPECT_EQ(c->snippet->text, "- [ ] $0");
    EXPECT_TRUE(c->snippet->block);
    EXPECT_FALSE(c->owner || c->chord);
    EXPECT_EQ(r.slash_order, (std::vector<std::string>{"insert.task"}));
}

// Removes every record with the id and the id from the slash order.
void remove_command(CommandRegistry& registry, std::string_view id) {
    std::erase_if(registry.commands, [&](const ExtraCommand& c) { return c.id == id; });
    std::erase_if(registry.slash_order, [&](const std::string& listed) { return listed == id; });
}

// Removes every command the plugin owns.
void remove_commands_of(CommandRegistry& registry, std::string_view plugin_id) {
    std::vector<std::string> ids;
    for (const ExtraCommand& c : registry.commands)
        if (c.owner && *c.owner == plugin_id) ids.push_back(c.id);
    for (const std::string& id : ids) remove_command(registry, id);
}

TEST(CommandRegistry, Removal) {
    CommandRegistry r = bare_registry();
    ExtraCommand a = plugin_command("p.a", "p");
    a.slash = slash("A");
    ASSERT_TRUE(register_command(r, a));
    ASSERT_TRUE(register_command(r, plugin_command("q.x", "q")));
    ASSERT_TRUE(register_command(r, plugin_command("p.b", "p")));
    ASSERT_TRUE(register_command(r, make_command("board.new", "Canvas", "New canvas")));

    CommandRegistry before = r;
    remove_command(r, "not.there");
    EXPECT_EQ(ids(r), ids(before));
    EXPECT_EQ(r.slash_order, before.slash_order);

    remove_commands_of(r, "p");
    std::vector<std::string> all = ids(r);
    std::vector<std::string> tail(all.begin() + command_count, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"q.x", "board.new"}));
    EXPECT_TRUE(r.slash_order.empty());

    remove_command(r, "board.new");
    EXPECT_EQ(find_command(r, "board.new"), nullptr);
}

TEST(KeyBindings, SetBinding) {
    KeyBindings b;
    set_binding(b, "save", "Alt+S");
    EXPECT_EQ(b.at("save"), chord("Alt+S"));
    set_binding(b, "save", "Alt+");  // unreadable: kept as it was
    EXPECT_EQ(b.at("save"), chord("Alt+S"));
    set_binding(b, "undo", "nonsense");
    EXPECT_FALSE(b.contains("undo"));
    set_binding(b, "save", "");
    ASSERT_TRUE(b.contains("save"));
    EXPECT_FALSE(b.at("save"));
}

TEST(KeyBindings, EffectiveChord) {
    CommandRegistry r = bare_registry();
    KeyBindings b;
    EXPECT_EQ(effective_chord(b, r, "save"), chord("Cmd+S"));
    EXPECT_EQ(effective_chord(b, r, "replace_in_notes"), std::nullopt);
    EXPECT_EQ(effective_chord(b, r, "no.such"), std::nullopt);

    set_binding(b, "save", "");
    EXPECT_EQ(effective_chord(b, r, "save"), std::nullopt);
    set_binding(b, "replace_in_notes", "Cmd+Shift+R");
    EXPECT_EQ(effective_chord(b, r, "replace_in_notes"), chord("Cmd+Shift+R"));
}

TEST(KeyBindings, PluginChordYieldsToOthers) {
    CommandRegistry r = bare_registry();
    KeyBindings b;
    ASSERT_TRUE(register_command(r, plugin_command("p.save", "p", chord("Cmd+S"))));
    EXPECT_EQ(effective_chord(b, r, "p.save"), std::nullopt);
    EXPECT_EQ(effective_chord(b, r, "save"), chord("Cmd+S"));
    EXPECT_EQ(chord_owner(b, r, "p.save", chord("Cmd+S")), "save");

    set_binding(b, "save", "Cmd+Alt+S");
    EXPECT_EQ(effective_chord(b, r, "p.save"), chord("Cmd+S"));

    // Of two plugin commands with one chord, the first registered keeps it.
    ASSERT_TRUE(register_command(r, plugin_command("q.one", "q", chord("Alt+J"))));
    ASSERT_TRUE(register_command(r, plugin_command("r.two", "r", chord("Alt+J"))));
    EXPECT_EQ(effective_chord(b, r, "q.one"), chord("Alt+J"));
    EXPECT_EQ(effective_chord(b, r, "r.two"), std::nullopt);
    // A user binding of the same keys takes it from both.
    set_binding(b, "insert_date", "Alt+J");
    EXPECT_EQ(effective_chord(b, r, "q.one"), std::nullopt);
    EXPECT_EQ(chord_owner(b, r, "q.one", chord("Alt+J")), "insert_date");
    // An application command ignores later holders.
    ASSERT_TRUE(register_command(r, make_command("board.new", "Canvas", "New canvas")));
    ExtraCommand own = make_command("board.new", "Canvas", "New canvas");
    own.chord = chord("Cmd+P");
    ASSERT_TRUE(register_command(r, own));
    EXPECT_EQ(effective_chord(b, r, "board.new"), chord("Cmd+P"));
}

TEST(KeyBindings, CtrlAndCmdCollide) {
    CommandRegistry r = bare_registry();
    KeyBindings b;
    set_binding(b, "close_tab", "Ctrl+Tab");
    EXPECT_EQ(chord_owner(b, r, "close_tab", *b.at("close_tab")), "next_tab");
    EXPECT_EQ(chord_owner(b, r, "close_tab", chord("Ctrl+Shift+Tab")), "prev_tab");
    // The command itself never counts.
    EXPECT_EQ(chord_owner({}, r, "next_tab", KeyChord{.ctrl = true, .key = Key::Tab}), std::nullopt);
    // A user binding is found before a registry default, and in id order.
    set_binding(b, "undo", "Cmd+P");
    set_binding(b, "bold", "Ctrl+P");
    EXPECT_EQ(chord_owner(b, r, "save", chord("Cmd+P")), "bold");
    // A bound command's own default no longer counts (the board's undo, never in force beside
    // an editor command, doesn't either).
    EXPECT_EQ(chord_owner(b, r, "bold", chord("Cmd+Z")), std::nullopt);
    EXPECT_EQ(chord_owner(b, r, "save", chord("Cmd+Z")), "board.undo");
    // A plugin command with Ctrl+Tab gets no chord.
    ASSERT_TRUE(register_command(r, plugin_command("p.tab", "p", KeyChord{.command = true, .key = Key::Tab})));
    EXPECT_EQ(effective_chord(b, r, "p.tab"), std::nullopt);
}

}  // namespace
}  // namespace tavrik::commands
