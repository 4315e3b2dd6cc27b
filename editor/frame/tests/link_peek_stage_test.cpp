#include <gtest/gtest.h>

#include "core/vault/link_lookup.h"
#include "core/vault/vault_tree.h"
#include "editor/embeds/embed_cache.h"
#include "editor/frame/tests/frame_fixture.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

using test::FrameFixture;

// Moves the pointer along the first line until resting there shows the footnote's card.
std::optional<ImVec2> rest_until_card(FrameFixture& f, const ImRect& line) {
    for (float x = line.Min.x + 2.0f; x < line.Max.x + 40.0f; x += 4.0f) {
        const ImVec2 at(x, line.GetCenter().y);
        f.harness.pointer_move(at);
        f.frame();
        f.harness.advance(0.7);
        f.frame();
        if (f.harness.painted_rect("First.")) return at;
    }
    return std::nullopt;
}

TEST(LinkPeekStage, FootnoteCardAfterAPauseAndItsClick) {
    FrameFixture f("Text here[^n1] and more.\n\n[^n1]: First.\n");
    f.harness.set_time(100.0);
    f.frame();
    const auto line = f.harness.painted_rect("Text heren1 and more.");
    ASSERT_TRUE(line);
    auto at = rest_until_card(f, *line);
    ASSERT_TRUE(at);
    const ImRect card = *f.harness.painted_rect("First.");
    EXPECT_GT(card.Min.y, at->y + 20.0f);  // below the pointer

    // Onto the card and click: the caret goes to the definition's text.
    const ImVec2 on_card(card.GetCenter().x, card.GetCenter().y);
    f.click(on_card);
    EXPECT_EQ(f.marks(), "Text here[^n1] and more.\n\n[^n1]: \u2038First.\n");
    f.frame();
    EXPECT_FALSE(f.harness.painted_rect("Footnote n1"));  // the click closed the card
}

TEST(LinkPeekStage, FootnoteCardsShowTheTextAsAnEmbeddedNote) {
    // The definition's marks are laid out, not shown: the card paints "bold" without its stars.
    FrameFixture f("Text here[^n1] and more.\n\n[^n1]: First.\n    Then **bold** words.\n");
    f.harness.set_time(100.0);
    f.frame();
    const auto line = f.harness.painted_rect("Text heren1 and more.");
    ASSERT_TRUE(line);
    ASSERT_TRUE(rest_until_card(f, *line));
    EXPECT_TRUE(f.harness.painted_rect("Footnote n1"));
    EXPECT_TRUE(f.harness.painted_rect("Then bold words."));
    EXPECT_FALSE(f.harness.painted_rect("Then **bold** words."));
}

TEST(LinkPeekStage, FootnoteWithoutTextSaysSo) {
    FrameFixture f("Text here[^n2] and more.\n\n[^n2]:\n");
    f.harness.set_time(100.0);
    f.frame();
    const auto line = f.harness.painted_rect("Text heren2 and more.");
    ASSERT_TRUE(line);
    bool shown = false;
    for (float x = line->Min.x + 2.0f; x < line->Max.x && !shown; x += 4.0f) {
        f.harness.pointer_move(ImVec2(x, line->GetCenter().y));
        f.frame();
        f.harness.advance(0.7);
        f.frame();
        shown = f.harness.painted_rect("There's no [^n2]: under the note to say what this is").has_value();
    }
    EXPECT_TRUE(shown);
}

TEST(LinkPeekStage, ReadOnlyNotesShowNoPeek) {
    FrameFixture f("Text here[^n1] and more.\n\n[^n1]: First.\n");
    f.params.read_only = true;
    f.harness.set_time(100.0);
    f.frame();
    const auto line = f.harness.painted_rect("Text heren1 and more.");
    ASSERT_TRUE(line);
    EXPECT_FALSE(rest_until_card(f, *line));
}

// Rests the pointer along a line until a card painting `text` shows.
std::optional<ImVec2> rest_until(FrameFixture& f, const ImRect& line, std::string_view text) {
    for (float x = line.Min.x + 2.0f; x < line.Max.x; x += 4.0f) {
        const ImVec2 at(x, line.GetCenter().y);
        f.harness.pointer_move(at);
        f.frame();
        f.harness.advance(0.7);
        f.frame();
        if (f.harness.painted_rect(text)) return at;
    }
    return std::nullopt;
}

TEST(LinkPeekStage, LinkCardsShowTheLinkedNoteAsAnEmbed) {
    MemFs vault("/vault");
    ASSERT_TRUE(vault.write("Other.md", "# Other\nBody of the other note.\n").ok());
    const VaultTree tree = read_vault_tree(vault);
    const LinkLookup links = build_link_lookup("/vault", tree.nodes);
    EmbedCache embeds;
    FrameFixture f("See [[Other]] there.\n");
    f.params.link_lookup = &links;
    f.params.vault_fs = &vault;
    f.params.embed_cache = &embeds;
    f.params.note_folder = "/vault";
    f.harness.set_time(100.0);
    f.frame();
    f.frame();
    std::optional<ImRect> line;
    for (const auto& p : f.harness.painted_text())
        if (p.text.find("Other") != std::string::npos && p.text.find("See") != std::string::npos) line = p.rect;
    ASSERT_TRUE(line);
    const auto at = rest_until(f, *line, "Body of the other note.");
    ASSERT_TRUE(at);
    const ImRect body = *f.harness.painted_rect("Body of the other note.");
    EXPECT_GT(body.Min.y, at->y + 20.0f);  // the card opens below the pointer

    // A click on the card follows the link and closes it.
    f.click(body.GetCenter());
    ASSERT_TRUE(f.pressed.link || f.response.link);
    const FollowLink link = f.pressed.link ? *f.pressed.link : *f.response.link;
    EXPECT_EQ(link, (FollowLink{FollowLink::Kind::Vault, "Other"}));
    f.frame();
    EXPECT_FALSE(f.harness.painted_rect("Body of the other note."));
}

}  // namespace
}  // namespace tavrik
