// The demo's side panels drawn in a headless frame from a note's live text, and the Pinned
// section's items.
#include "app/launch/preview/demo_panels.h"

#include <gtest/gtest.h>

#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class DemoPanels : public KitTest {
protected:
    // Draws the panel over the text (no note without one) and tells whether each text was painted.
    std::vector<bool> painted(void (*panel)(const KitContext&, const DemoPanelContext&), std::optional<std::string> text,
                              const std::vector<std::string>& wanted) {
        DemoPanelContext context;
        if (text) {
            context.note = std::filesystem::path("/nowhere/Projects/Launch plan.md");
            context.text = *text;
        }
        context.vault = std::filesystem::path("/nowhere");
        frame([&] { panel(kit, context); });
        std::vector<bool> out;
        for (const std::string& w : wanted) out.push_back(h.painted_rect(w).has_value());
        return out;
    }
    static std::string words(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "word ";
        return s;
    }
};

TEST_F(DemoPanels, NoNoteShowsTheEmptyState) {
    EXPECT_EQ(painted(note_info_panel, std::nullopt, {"No note open", "Open a note to see its words, links and tags."}),
              (std::vector<bool>{true, true}));
    EXPECT_EQ(painted(writing_goal_panel, std::nullopt, {"No note open"}), (std::vector<bool>{true}));
    EXPECT_EQ(painted(tasks_panel, std::nullopt, {"Open a note to see its tasks."}), (std::vector<bool>{true}));
}

TEST_F(DemoPanels, NoteInfoCountsTheLiveText) {
    // An empty note: 0 words, 1 minute, no heading, no link, no line; never written: "Not yet".
    EXPECT_EQ(painted(note_info_panel, "", {"Launch plan", "Projects", "1 min", "THIS NOTE", "Not yet"}),
              (std::vector<bool>{true, true, true, true, true}));
    // "##" and the two links are words too: 224.
    EXPECT_EQ(painted(note_info_panel, "## Plan\n" + words(220) + "[[a]] [[b]]\n", {"2 min", "224", "2", "Links out"}),
              (std::vector<bool>{true, true, true, true}));
}

TEST_F(DemoPanels, WritingGoalAt499And500And750) {
    EXPECT_EQ(painted(writing_goal_panel, words(499), {"499", "1", "99%", "Today's goal", "500 words in this note",
                                                        "The count follows along as you type, before the note is saved."}),
              (std::vector<bool>(6, true)));
    EXPECT_EQ(painted(writing_goal_panel, words(500), {"0", "100%", "Goal met. Anything more is a head start on tomorrow."}),
              (std::vector<bool>(3, true)));
    EXPECT_EQ(painted(writing_goal_panel, words(750), {"150%"}), (std::vector<bool>{true}));
}

TEST_F(DemoPanels, TasksInTwoGroups) {
    const std::string text = "- [ ] call Wenmo\n  * [X] send the deck   \n- [ ] book the room\n+ [ ] not a task\n";
    EXPECT_EQ(painted(tasks_panel, text, {"TO DO  \u00b7  2", "DONE  \u00b7  1", "call Wenmo", "send the deck",
                                          "book the room", "not a task"}),
              (std::vector<bool>{true, true, true, true, true, false}));
    // Only done tasks: only the DONE group.
    EXPECT_EQ(painted(tasks_panel, "- [x] shipped\n", {"DONE  \u00b7  1", "shipped"}), (std::vector<bool>{true, true}));
    EXPECT_FALSE(h.painted_rect("TO DO  \u00b7  0"));
    EXPECT_EQ(painted(tasks_panel, "plain text\n", {"No tasks here"}), (std::vector<bool>{true}));
}

TEST(PinnedSection, NotesWithTheWrittenFilesAndSettings) {
    const std::vector<commands::SectionItem> items =
        pinned_section_items({"/tmp/p/Notes/Roadmap.md", "/tmp/p/Notes/Launch plan.md"});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].key, "notes");
    EXPECT_EQ(items[0].label, "Notes");
    EXPECT_EQ(items[0].detail, "2");
    ASSERT_TRUE(items[0].children);
    ASSERT_EQ(items[0].children->size(), 2u);
    EXPECT_EQ((*items[0].children)[1].label, "Launch plan");
    EXPECT_EQ((*items[0].children)[1].key, "/tmp/p/Notes/Launch plan.md");
    EXPECT_EQ(items[1].key, "settings");
    EXPECT_EQ(items[1].target.kind, commands::ItemTarget::Kind::Command);
    EXPECT_EQ(items[1].target.text, "settings");
}

TEST(DemoPanelKinds, OfferedInTheirOrderAsDemosPanels) {
    const std::vector<PanelKind> kinds = demo_panel_kinds({"demo.tasks", "demo.info"});
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].id, "demo.info");
    EXPECT_EQ(kinds[0].label, "Note info");
    EXPECT_EQ(kinds[0].command, "panel.toggle.demo.info");
    EXPECT_EQ(kinds[0].plugin, "demo");
    EXPECT_EQ(kinds[1].label, "Tasks");
}

}  // namespace
}  // namespace tavrik
