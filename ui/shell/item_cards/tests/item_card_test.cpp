#include <gtest/gtest.h>

#include "plugin/manifest/file_kind.h"
#include "ui/shell/item_cards/item_card.h"
#include "ui/shell/item_cards/preview_lines.h"
#include "ui/kit/widgets/tests/kit_fixture.h"
#include "ui/views/images/image_store.h"

namespace tavrik {
namespace {

class ItemCardTest : public KitTest {
protected:
    ItemCardTest() {
        ctx.vault_root = "/v";
        ctx.theme = &theme;
        ctx.face = &face;
    }
    std::optional<std::filesystem::path> draw(const VaultTreeNode& item, const CardFacts* facts) {
        std::optional<std::filesystem::path> got;
        frame([&] { got = item_card({item, std::nullopt, std::nullopt}, ctx, facts, 0.0); });
        return got;
    }
    bool painted(std::string_view text) { return h.painted_rect(text).has_value(); }
    SidebarContext ctx;
};

TEST_F(ItemCardTest, FolderCardCountsAndDescription) {
    VaultTreeNode folder{"Projects", "/v/Projects", std::vector<VaultTreeNode>{}};
    CardFacts facts;
    facts.path = folder.path;
    facts.size = 1024;
    facts.description = "Hello world";
    facts.folder = FolderSummary{1, 1, 1, {}, {{"work", 2}}};
    draw(folder, &facts);
    EXPECT_TRUE(painted("Projects"));
    EXPECT_TRUE(painted("Hello world"));
    EXPECT_TRUE(painted("note"));
    EXPECT_TRUE(painted("folder"));
    EXPECT_TRUE(painted("file"));
    EXPECT_TRUE(painted("1.0 KB"));
    EXPECT_FALSE(painted("Updated"));  // no recent note
    // Before the facts arrive: the header alone.
    draw(folder, nullptr);
    EXPECT_TRUE(painted("Projects"));
    EXPECT_FALSE(painted("Size"));
}

TEST_F(ItemCardTest, NoteCardAndHiddenFolder) {
    VaultTreeNode note{"plan", "/v/Hidden/plan.md", std::nullopt};
    CardFacts facts;
    facts.path = note.path;
    facts.size = 1023;
    facts.note = NoteDates{};
    facts.note->words = 230;
    ctx.hidden.insert("/v/Hidden");
    draw(note, &facts);
    EXPECT_TRUE(painted("1023 B"));
    EXPECT_TRUE(painted("1 min"));
    EXPECT_TRUE(painted("In a hidden folder. Search still finds it."));
    std::optional<ImRect> button = h.painted_rect("Show in sidebar");
    ASSERT_TRUE(button);
    std::optional<std::filesystem::path> got;
    click(button->GetCenter(), [&] { got = item_card({note, std::nullopt, std::nullopt}, ctx, &facts, 0.0); });
    EXPECT_EQ(got, std::filesystem::path("/v/Hidden"));

    ctx.hidden = {"/v/Hidden/plan.md"};
    facts.read = false;
    draw(note, &facts);
    EXPECT_TRUE(painted("Couldn't read this note."));
    EXPECT_TRUE(painted("Hidden from the sidebar. Search still finds it."));
}

TEST_F(ItemCardTest, PictureCardShowsTheStoreFailureAndDimensions) {
    VaultTreeNode picture{"wide.png", "/v/wide.png", std::nullopt};
    CardFacts facts;
    facts.path = picture.path;
    facts.note = NoteDates{};
    facts.dimensions = std::make_pair(400u, 200u);
    ImageStore store;
    ctx.pictures = &store;
    draw(picture, &facts);
    EXPECT_TRUE(painted("Image not found"));
    EXPECT_TRUE(painted("PNG image"));
    EXPECT_TRUE(painted("400 × 200"));
    EXPECT_TRUE(painted("Click to view it larger."));
}

TEST_F(ItemCardTest, FileCardNamesThePluginThatOpensIt) {
    VaultTreeNode file{"run.sh", "/v/run.sh", std::nullopt};
    CardFacts facts;
    facts.path = file.path;
    facts.note = NoteDates{};
    draw(file, &facts);
    EXPECT_TRUE(painted("Click to open it in its own app."));
    ctx.openers[file_kind_name("run.sh")] = "Terminal";
    draw(file, &facts);
    EXPECT_TRUE(painted("Click to open it here, in Terminal."));
    // Boards and drawings open in this window's own editors.
    for (const char* name : {"plan.canvas", "sketch.excalidraw"}) {
        VaultTreeNode here{name, std::string("/v/") + name, std::nullopt};
        facts.path = here.path;
        draw(here, &facts);
        EXPECT_TRUE(painted("Click to open it here.")) << name;
        EXPECT_FALSE(painted("Click to open it in its own app.")) << name;
    }
}

TEST_F(ItemCardTest, PluginCardsShowOnTheKindsOfItemTheirPluginNamed) {
    std::vector<std::string> drawn;
    ctx.plugin_cards = {{"a.one", {"note"}, "words"}, {"b.two", {"file", "folder"}, "size"}};
    ctx.draw_plugin_card = [&](const PluginCardContribution& card, const std::filesystem::path& path) {
        drawn.push_back(card.plugin + "/" + card.key + " " + path.generic_string());
    };
    VaultTreeNode note{"Plan", "/v/Plan.md", std::nullopt};
    VaultTreeNode file{"run.sh", "/v/run.sh", std::nullopt};
    VaultTreeNode folder{"Projects", "/v/Projects", std::vector<VaultTreeNode>{}};
    CardFacts facts;
    facts.note = NoteDates{};
    for (const VaultTreeNode* item : {&note, &file, &folder}) {
        facts.path = item->path;
        draw(*item, &facts);
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"a.one/words /v/Plan.md", "b.two/size /v/run.sh", "b.two/size /v/Projects"}));
}

TEST(PicturePreview, KeepsAspectWithin170) {
    auto size = [](ImVec2 v) { return std::make_pair(v.x, v.y); };
    EXPECT_EQ(size(picture_preview_size(200.0f, 400, 200)), std::make_pair(200.0f, 100.0f));
    EXPECT_EQ(size(picture_preview_size(200.0f, 100, 200)), std::make_pair(85.0f, 170.0f));
    EXPECT_EQ(size(picture_preview_size(200.0f, 0, 0)), std::make_pair(200.0f, 0.0f));
}

TEST(PreviewLines, StartAtTheFirstLineOfText) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        const char* body;
        Lines lines;
    } cases[] = {
        {"an empty line and a heading are skipped, a later heading kept", "\n# Title\nFirst words\n\n## Part\nmore",
         {"First words", "", "## Part", "more"}},
        {"CR LF lines are trimmed", "  \r\n  text  \r\nnext\r\n", {"text", "next"}},
        {"only headings", "# a\n## b\n", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(preview_lines(c.body), c.lines) << c.name;
}

}  // namespace
}  // namespace tavrik
