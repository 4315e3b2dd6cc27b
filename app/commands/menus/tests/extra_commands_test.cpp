#include "app/commands/menus/extra_commands.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(ExtraCommands, MakersSetOnlyWhatTheyName) {
    ExtraCommand c = extra_command("plugin.demo.sign", "Demo", "Sign the note");
    EXPECT_FALSE(c.plugin || c.snippet || c.chord);
    EXPECT_EQ(c.scope, 0);

    c = extra_command_with_text(extra_command_with_text(std::move(c), "first"), "demo");
    EXPECT_EQ(c.plugin, "demo");

    for (bool block : {false, true}) {
        const ExtraCommand s = extra_command_with_snippet(c, "signed {date}", block);
        EXPECT_EQ(s.snippet, "signed {date}");
        EXPECT_EQ(s.block, block);
        EXPECT_EQ(s.scope, 1);  // the editor's, whatever the block flag says
        EXPECT_EQ(s.plugin, "demo");
    }
}

TEST(ExtraCommands, RegisteringAnIdAgainReplacesIt) {
    UiRegistry registry;
    register_command(registry, extra_command("dev.frame-timings", "Developer", "Show frame timings"));
    register_command(registry, extra_command("board.new", "Canvas", "New canvas"));
    register_command(registry, extra_command("dev.frame-timings", "Developer", "Frame timings"));
    ASSERT_EQ(registry.commands.size(), 2u);
    EXPECT_EQ(registry.commands[0].title, "Frame timings");
}

// A status-bar item with only its id and text.
BarStatusItem status_item(std::string id, std::string text) {
    BarStatusItem item;
    item.id = std::move(id);
    item.text = std::move(text);
    return item;
}

TEST(ExtraCommands, PlainMenuEntriesAndStatusItems) {
    const MenuEntry e = menu_entry("Copy", EditorAction{});
    const MenuItem& item = std::get<MenuItem>(e.entry);
    EXPECT_EQ(item.label, "Copy");
    EXPECT_FALSE(item.second || item.icon || item.danger || item.current || item.strong);

    const BarStatusItem s = status_item("goal", "Words toward today's goal");
    EXPECT_EQ(s.id, "goal");
    EXPECT_FALSE(s.command || s.color || s.icon || s.hint || s.card);
    EXPECT_EQ(s.order, 0);
}

}  // namespace
}  // namespace tavrik
