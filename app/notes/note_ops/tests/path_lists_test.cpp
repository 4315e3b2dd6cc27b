// Routines over notes, links and paths: link edits after a move, daily notes, dropped files,
// selections, outline titles and split shares.

#include <gtest/gtest.h>

#include <map>

#include "app/notes/documents/auto_properties.h"
#include "app/notes/note_ops/path_lists.h"
#include "app/tests/app_fixture.h"
#include "core/markdown/parse.h"
#include "core/markdown/tags.h"
#include "core/text/rope.h"
#include "core/vault/vault_tree.h"
#include "editor/find/find_match.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

TEST(NoteRoutines, DroppedPathsSplitByThePackageExtensionExactly) {
    auto [packages, others] = split_dropped_paths(
        {"/d/a.tavrik-plugin", "/d/b.md", "/d/C.TAVRIK-PLUGIN", "/d/.tavrik-plugin", "/d/x.tar.tavrik-plugin", "/d/.."});
    EXPECT_EQ(packages, (std::vector<fs::path>{"/d/a.tavrik-plugin", "/d/x.tar.tavrik-plugin"}));
    EXPECT_EQ(others, (std::vector<fs::path>{"/d/b.md", "/d/C.TAVRIK-PLUGIN", "/d/.tavrik-plugin", "/d/.."}));
}

TEST(NoteRoutines, ASelectedFoldersContentsAreNotHandledAgain) {
    const std::vector<std::pair<std::vector<fs::path>, std::vector<fs::path>>> cases = {
        {{"/v/Notes", "/v/Notes/Sub/x.md"}, {"/v/Notes"}},
        {{"/v/Notes/Sub/x.md", "/v/Notes"}, {"/v/Notes"}},
        // A name that only starts the same is not a parent.
        {{"/v/Notes", "/v/Notes2/x.md"}, {"/v/Notes", "/v/Notes2/x.md"}},
        {{"/v/A/b.md", "/v/A/c.md"}, {"/v/A/b.md", "/v/A/c.md"}},
        // Components are compared, so a trailing separator is the same folder.
        {{"/v/A/", "/v/A/b.md"}, {"/v/A/"}},
        {{}, {}},
    };
    for (const auto& [selected, kept] : cases) EXPECT_EQ(outermost_selected(selected), kept) << selected.size();
}

TEST(NoteRoutines, OutlineTitlesAreTheHeadingsAsShown) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"## Title ##", "Title"},
        {"#", ""},
        {"  ### Deep  ", "Deep"},
        {"# C# notes", "C# notes"},
        {"## My ***heading***", "My heading"},
        {"# A [link](https://example.com) and `code`", "A link and code"},
        {"# See [[Target|the target]] or [[Plain]]", "See the target or Plain"},
        {"# ~~old~~ ==new==", "old new"},
    };
    for (const auto& [line, title] : cases) {
        const std::vector<ParsedLine> parsed = parse_markdown(line, default_parse_options());
        ASSERT_FALSE(parsed.empty()) << line;
        EXPECT_EQ(outline_title(line, parsed[0]), title) << line;
    }
    const std::string text = "# One\nbody\n## *Two* ##\n";
    const std::vector<ParsedLine> parsed = parse_markdown(text, default_parse_options());
    EXPECT_EQ(outline_titles(Rope(text), parsed, {{LineIdx(0), 1}, {LineIdx(2), 2}, {LineIdx(99), 1}}),
              (std::vector<OutlineHeading>{{"One", 0, 1}, {"Two", 2, 2}}));
}

TEST(NoteRoutines, DailyNotesOutsideTheFolderOrPatternAreLeftOut) {
    const std::vector<DailyEntry> got =
        daily_note_entries({{"Daily/2024-03-05.md", 1}, {"Other/2024-03-06.md", 0}, {"Daily/notes.md", 0},
                            {"Daily/2024-03-07.md", 2}},
                           "Daily", "YYYY-MM-DD");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].path, "Daily/2024-03-05.md");
    EXPECT_EQ(got[0].date.day, 5);
    EXPECT_EQ(got[0].flag, 1);  // copied as it came
    EXPECT_EQ(got[1].path, "Daily/2024-03-07.md");
    EXPECT_EQ(got[1].flag, 2);
}

TEST_F(AppFixture, NotesForRenameTakeTheOpenTabsText) {
    build();
    ASSERT_TRUE(app->current_note);
    OpenNote& open = app->notes[*app->current_note];
    Document& doc = open.editor.doc;
    ASSERT_TRUE(doc.replace_range(CharIdx(0), CharIdx(0), "unsaved "));
    const std::vector<NoteText> texts = notes_for_rename(*app, {open.path, vault / "Missing.md"});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].text.starts_with("unsaved ")) << texts[0].text;
}

TEST(NoteRoutines, ReplaceHitsAreEveryMatchLeftToRight) {
    struct Case {
        const char* query;
        bool match_case, regex;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
    };
    const std::string text = "aaa Aa a";
    const Case cases[] = {
        {"aa", false, false, {{0, 2}, {4, 6}}},  // "aaa": one match, no overlap
        {"aa", true, false, {{0, 2}}},
        {"a+", false, true, {{0, 3}, {4, 6}, {7, 8}}},
        {"zz", false, false, {}},
    };
    for (const Case& c : cases) {
        Result<Replacer> replacer = prepare_replacement(c.query, "x", c.match_case, c.regex);
        ASSERT_TRUE(replacer) << c.query;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (const ReplaceEdit& edit : replacement_edits(*replacer, text)) ranges.emplace_back(edit.start.value, edit.end.value);
        EXPECT_EQ(ranges, c.ranges) << c.query;
    }
}

TEST_F(AppFixture, AutomaticPropertiesComeFromTheTypeOfTheWantedKind) {
    build();
    app->settings.timestamp_format = "stamp";
    const PropertySpec made{"made", "created", {}};
    const PropertySpec changed{"changed", "updated", {}};
    const PropertySpec plain{"mood", "text", {}};
    const PropertySpec unknown{"odd", "no-such-type", {}};
    EXPECT_EQ(automatic_property(made, AutoKind::Created, *app), std::make_pair(std::string("made"), std::string("stamp")));
    EXPECT_FALSE(automatic_property(made, AutoKind::Updated, *app));
    EXPECT_EQ(automatic_property(changed, AutoKind::Updated, *app),
              std::make_pair(std::string("changed"), std::string("stamp")));
    EXPECT_FALSE(automatic_property(plain, AutoKind::Created, *app));
    EXPECT_FALSE(automatic_property(unknown, AutoKind::Created, *app));
    // Created ones first, then updated ones, each in the settings' order.
    app->settings.suggested_properties = {changed, plain, made};
    EXPECT_EQ(auto_property_specs(*app), (std::vector<std::pair<std::string, std::string>>{{"made", "stamp"},
                                                                                          {"changed", "stamp"}}));
}

}  // namespace
}  // namespace tavrik
