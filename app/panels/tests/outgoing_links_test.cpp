// The links panel's outgoing rows over a small vault: titles, file names, colours and the rows
// of links that point at nothing.
#include "app/panels/outgoing_links.h"

#include <gtest/gtest.h>

#include "app/notes/note_ops/tests/ops_vault.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

NoteLink wiki(std::string target) { return NoteLink{std::move(target), 0, 0, false, LinkKind::Wiki}; }
NoteLink markdown(std::string target) { return NoteLink{std::move(target), 0, 0, false, LinkKind::Markdown}; }
NoteLink embed(std::string target) { return NoteLink{std::move(target), 0, 0, true, LinkKind::Wiki}; }

TEST(OutgoingLinkRows, EachLinkWithItsLabelTargetColourAndKind) {
    OpsVault v(Files{{"Dir/Here.md", "x\n"},
                     {"Dir/Plain note.md", "no title\n"},
                     {"Titled.md", "---\ntitle: A Better Name\ncolor: red\n---\n"},
                     {"Hexed.md", "---\ncolor: \"#00ff00\"\n---\n"},
                     {"Odd.md", "---\ncolor: sparkly\n---\n"},
                     {"Pictures/cat.png", "png"}});
    const std::filesystem::path here = v.root / "Dir/Here.md";
    const std::vector<NoteLink> links = {wiki("Plain note"), wiki("Titled"),       wiki("Hexed"),
                                         wiki("Odd"),        wiki("cat.png"),      wiki("Not yet"),
                                         markdown("Gone%20away.pdf"), wiki("titled"), embed("missing.png")};
    const std::vector<OutgoingLinkRow> rows = outgoing_link_rows(v.app, here, links);
    ASSERT_EQ(rows.size(), links.size());

    struct Want { std::string label; std::optional<std::string> target; bool is_file; };
    const std::vector<Want> want = {
        {"Plain note", "Dir/Plain note.md", false},
        {"A Better Name", "Titled.md", false},
        {"Hexed", "Hexed.md", false},
        {"Odd", "Odd.md", false},
        {"cat.png", "Pictures/cat.png", true},
        {"Not yet", std::nullopt, false},             // "Not created", with "Create"
        {"Gone away.pdf", std::nullopt, true},        // "Not found"
        {"A Better Name", "Titled.md", false},        // another text reaching the same note: its own row
        {"missing.png", std::nullopt, true},          // a missing embed is "Not found", never "Create"
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(links[i].target);
        EXPECT_EQ(rows[i].label, want[i].label);
        EXPECT_EQ(rows[i].link, links[i]);
        EXPECT_EQ(rows[i].is_file, want[i].is_file);
        if (want[i].target) {
            ASSERT_TRUE(rows[i].target);
            EXPECT_EQ(*rows[i].target, v.root / *want[i].target);
        } else {
            EXPECT_FALSE(rows[i].target);
        }
    }
    EXPECT_EQ(rows[1].color, color_from_name("red"));
    EXPECT_EQ(rows[2].color, color_from_name_or_hex("#00ff00"));
    EXPECT_FALSE(rows[3].color);  // neither a colour word nor a hex colour
    EXPECT_FALSE(rows[0].color);
    EXPECT_FALSE(rows[4].color);
}

}  // namespace
}  // namespace tavrik
