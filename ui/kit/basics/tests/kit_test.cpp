#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ui/kit/harness/harness.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/plugin_card_request.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/basics/row_name.h"
#include "ui/kit/basics/see_through.h"

namespace tavrik {
namespace {

constexpr float unlimited = std::numeric_limits<float>::infinity();

struct KitFixture : ::testing::Test {
    Harness h;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
};

TEST_F(KitFixture, FaceTextIsSharedWithinAPassAndKeyedByColour) {
    h.frame([&] {
        GalleyPtr a = layout_face_text(face, "Label", theme.text, false, 13.0f, 500.0f, 200.0f);
        GalleyPtr b = layout_face_text(face, "Label", theme.text, false, 13.0f, 500.0f, 200.0f);
        GalleyPtr c = layout_face_text(face, "Label", theme.accent, false, 13.0f, 500.0f, 200.0f);
        EXPECT_EQ(a.get(), b.get());
        EXPECT_NE(a.get(), c.get());
    });
}

TEST_F(KitFixture, FontChangesClearTheCachesAtTheNextPass) {
    GalleyPtr before;
    h.frame([&] {
        before = layout_face_text(face, "Label", theme.text, false, 13.0f, 400.0f, 200.0f);
        text_width(kit, "Label", 13.0f, 400.0f);
    });
    // A family replaced: the fonts change before the next pass.
    ASSERT_TRUE(h.fonts().set_family("extra", h.fonts().family_faces(family_proportional).front(), {}).ok());
    h.frame([&] {
        GalleyPtr after = layout_face_text(face, "Label", theme.text, false, 13.0f, 400.0f, 200.0f);
        EXPECT_NE(after.get(), before.get());
        EXPECT_EQ(kit_text_cache_size(), 1u);
        text_width(kit, "Other", 13.0f, 400.0f);
        EXPECT_EQ(kit_width_cache_size(), 1u);
    });
}

TEST_F(KitFixture, AnOverfullCacheIsKeptUntilTheNextPass) {
    h.frame([&] {
        for (int i = 0; i < 4200; ++i) layout_plain_text(std::to_string(i), theme.text, 13.0f, 100.0f);
        EXPECT_EQ(kit_text_cache_size(), 4200u);
    });
    h.frame([&] {
        layout_plain_text("first of the pass", theme.text, 13.0f, 100.0f);
        EXPECT_EQ(kit_text_cache_size(), 1u);
    });
}

TEST_F(KitFixture, FaceTextIsOneCutRowWhilePlainTextWraps) {
    const std::string text = "a rather long label that cannot fit in the space given";
    h.frame([&] {
        GalleyPtr face_text = layout_face_text(face, text, theme.text, false, 13.0f, 400.0f, 120.0f);
        ASSERT_EQ(face_text->rows.size(), 1u);
        EXPECT_TRUE(face_text->elided);
        EXPECT_EQ(face_text->glyphs.back().codepoint, U'\u2026');
        EXPECT_LE(face_text->rect.GetWidth(), 120.0f);
        GalleyPtr plain = layout_plain_text(text, theme.text, 13.0f, 120.0f);
        EXPECT_GT(plain->rows.size(), 2u);
        EXPECT_FALSE(plain->elided);
        // A negative or NaN wrap width counts as zero: one character per row.
        EXPECT_EQ(layout_plain_text("ab", theme.text, 13.0f, NAN)->rows.size(), 2u);
        EXPECT_EQ(layout_face_text(face, "ab", theme.text, false, 13.0f, 400.0f, -3.0f)->rows.size(), 1u);
    });
}

TEST_F(KitFixture, ItalicWithoutAnItalicFamilyIsDrawnSlanted) {
    FontFace upright;
    upright.regular = std::string(family_proportional);
    h.frame([&] {
        GalleyPtr slanted = layout_face_text(upright, "Tilt", theme.text, true, 13.0f, 400.0f, unlimited);
        EXPECT_TRUE(slanted->job->sections[0].format.slanted);
        GalleyPtr italic = layout_face_text(face, "Tilt", theme.text, true, 13.0f, 400.0f, unlimited);
        EXPECT_FALSE(italic->job->sections[0].format.slanted);
        EXPECT_EQ(italic->job->sections[0].format.family, family_proportional_italic);
    });
}

TEST_F(KitFixture, TextWidthMeasuresOncePerPass) {
    h.frame([&] {
        float a = text_width(kit, "Measure me", 13.0f, 500.0f);
        EXPECT_EQ(kit_width_cache_size(), 1u);
        std::size_t laid_out = kit_text_cache_size();
        float b = text_width(kit, "Measure me", 13.0f, 500.0f);
        EXPECT_EQ(a, b);
        EXPECT_EQ(kit_width_cache_size(), 1u);
        EXPECT_EQ(kit_text_cache_size(), laid_out);
        EXPECT_GT(text_width(kit, "Measure me more", 13.0f, 500.0f), a);
        EXPECT_GT(a, 0.0f);
    });
}

TEST_F(KitFixture, RichTextWrapsOrBreaksByRowLimit) {
    std::vector<TextSpan> spans(3);
    spans[0].text = "first words ";
    spans[0].color = theme.text;
    spans[1].text = "code";
    spans[1].color = theme.code_text;
    spans[1].monospace = true;
    spans[2].text = " more words to wrap";
    spans[2].color = theme.text;
    spans[2].weight = 700.0f;
    h.frame([&] {
        GalleyPtr one = text_galley(kit, spans, 1, 13.0f, 60.0f);
        EXPECT_TRUE(one->job->wrap.break_anywhere);
        ASSERT_EQ(one->rows.size(), 1u);
        GalleyPtr all = text_galley(kit, spans, unlimited_rows, 13.0f, 60.0f);
        EXPECT_FALSE(all->job->wrap.break_anywhere);
        EXPECT_GT(all->rows.size(), 2u);
        EXPECT_EQ(all->job->sections[1].format.family, family_monospace);
        EXPECT_EQ(all->job->sections[2].format.family, family_proportional_bold);
        EXPECT_EQ(text_galley(kit, spans, 3, 13.0f, 0.0f)->job->wrap.max_width, 1.0f);
    });
}

TEST(TextFormat, StrikeNeedsVisibleText) {
    FontFace face = default_ui_face();
    Color32 ink = Color32::rgb(200, 100, 50);
    TextSpan span;
    span.color = ink;
    span.strike = true;
    span.text = " gone ";
    TextFormat struck = text_format(face, span, 14.0f);
    EXPECT_EQ(struck.strikethrough.width, 1.0f);
    EXPECT_EQ(struck.strikethrough.color, ink.scaled(0.8f));
    span.text = "   ";
    TextFormat blank = text_format(face, span, 14.0f);
    EXPECT_FALSE(blank.strikethrough.visible());
    TextSpan italic_span;
    italic_span.text = "x";
    italic_span.weight = 650.0f;
    italic_span.italic = true;
    TextFormat variable =
        text_format(FontFace{"v", std::nullopt, std::nullopt, std::nullopt, true, true}, italic_span, 15.0f);
    EXPECT_EQ(variable.weight, 650.0f);
    EXPECT_EQ(variable.opsz, 15.0f);
    EXPECT_FALSE(variable.slanted);
}

TEST(PickFontFamily, FollowsWeightAxisAndFallbacks) {
    const FontFace full = default_ui_face();
    const FontFace bare{"R", std::nullopt, std::nullopt, std::nullopt, false, false};
    const FontFace bold_only{"R", std::nullopt, "B", std::nullopt, false, false};
    const FontFace italic_only{"R", "I", std::nullopt, std::nullopt, false, false};
    const FontFace variable{"R", "I", "B", std::nullopt, true, false};
    struct Case {
        const FontFace& face;
        float weight;
        bool italic;
        FamilyChoice want;
    };
    const Case cases[] = {
        {full, 400, false, {std::string(family_proportional), false}},
        {full, 400, true, {std::string(family_proportional_italic), false}},
        {full, 700, false, {std::string(family_proportional_bold), false}},
        {full, 700, true, {std::string(family_proportional_bold_italic), false}},
        {bare, 400, true, {"R", true}},
        {bare, 700, false, {"R", false}},
        {bold_only, 700, true, {"B", true}},
        {italic_only, 700, true, {"I", false}},
        {variable, 700, false, {"R", false}},
        {variable, 700, true, {"I", false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick_font_family(c.face, c.weight, c.italic), c.want) << c.weight << ' ' << c.italic;
    }
}

TEST(Raised, ElevationShadowsByLevel) {
    Theme theme = Theme::base_dark();
    EXPECT_EQ(card_shadow(theme, 0), (Shadow{0, 6, 18, 0, theme.shadow.scaled(0.73f)}));
    EXPECT_EQ(card_shadow(theme, 1), (Shadow{0, 10, 28, 0, theme.shadow.scaled(0.87f)}));
    EXPECT_EQ(card_shadow(theme, 2), (Shadow{0, 16, 48, 0, theme.shadow}));
    EXPECT_EQ(card_shadow(theme, 5), card_shadow(theme, 2));

    Color32 fill = Color32::from_straight(40, 40, 40, 128);
    Frame frame = card_frame(theme, 1, fill, 10.0f, 12.0f);
    EXPECT_EQ(frame.fill.a, 255);
    EXPECT_EQ(frame.inner_margin, Margin::same(12.0f));
    EXPECT_EQ(frame.corner_radii, CornerRadii::same(10.0f));
    EXPECT_EQ(frame.stroke_width, 1.0f);
    EXPECT_EQ(frame.stroke_color, theme.border);
    EXPECT_EQ(frame.shadow, card_shadow(theme, 1));
    EXPECT_EQ(card_frame_corners(theme, 0, fill, {1, 2, 3, 4}, 5).corner_radii, (CornerRadii{1, 2, 3, 4}));
}

TEST_F(KitFixture, IconTilesRoundTheirCornersAndHalveTheIconBox) {
    EXPECT_EQ(icon_tile_radius(40.0f), 11.0f);
    EXPECT_EQ(icon_tile_radius(34.0f), 9.0f);
    EXPECT_EQ(icon_tile_radius(2000.0f), 255.0f);
    ImRect seen;
    Color32 seen_tint;
    set_icon_painter([&](const IconPack&, ImDrawList*, Icon, const ImRect& rect, Color32 tint, float, float) {
        seen = rect;
        seen_tint = tint;
    });
    h.frame([&] {
        icon_tile(kit, ImGui::GetWindowDrawList(), ImRect(0, 0, 40, 40), Icon{icon_alert}, std::nullopt);
    });
    EXPECT_EQ(seen.GetWidth(), 20.0f);  // half the tile; each drawing sizes itself in it
    EXPECT_EQ(seen.GetCenter().x, 20.0f);
    h.frame([&] {
        icon_tile(kit, ImGui::GetWindowDrawList(), ImRect(0, 0, 24, 24), Icon{icon_alert}, std::nullopt);
    });
    EXPECT_EQ(seen.GetWidth(), 12.0f);
    EXPECT_EQ(seen_tint, theme.text_muted);
    Color32 tint = Color32::rgb(10, 200, 90);
    h.frame([&] { icon_tile(kit, ImGui::GetWindowDrawList(), ImRect(0, 0, 60, 60), Icon{icon_plus}, tint); });
    EXPECT_EQ(seen.GetWidth(), 30.0f);
    EXPECT_EQ(seen_tint, tint);
    set_icon_painter(nullptr);
}

TEST_F(KitFixture, IconButtonClicksHoversAndReportsItself) {
    const Id id = make_id("close-button");
    const ImRect rect(10, 10, 34, 34);
    Response r;
    PlatformOutput out = h.click(ImVec2(20, 20), [&] { r = icon_button(theme, rect, id, Icon{icon_minus}); });
    EXPECT_TRUE(r.clicked);
    EXPECT_TRUE(r.hovered);
    EXPECT_EQ(out.cursor, CursorIcon::PointingHand);
    const AccessNode* node = h.gui().access_tree().find(id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, AccessRole::Button);
    EXPECT_FALSE(node->label.has_value());

    h.pointer_move(ImVec2(300, 300));
    out = h.frame([&] { r = icon_button(theme, rect, id, Icon{icon_minus}); });
    EXPECT_FALSE(r.hovered);
    EXPECT_FALSE(r.clicked);
    EXPECT_EQ(out.cursor, CursorIcon::Default);
}

// A control that reports a node with the given role and label, then asks for the row name.
Response named_control(Id id, const ImRect& rect, AccessRole role, std::optional<std::string> label) {
    Response r = interact(rect, id, Sense::clicks());
    if (AccessNode* node = gui().access_tree().node(id, role)) node->label = std::move(label);
    row_name_for(r);
    return r;
}

TEST_F(KitFixture, RowNamesGoToTheFirstOverlappingControlOfTheSamePass) {
    const ImRect area(200, 0, 300, 30);
    const Id a = make_id("a"), b = make_id("b"), c = make_id("c"), d = make_id("d");
    h.frame([&] {
        EXPECT_TRUE(accessibility_active());
        set_row_name(area, "Spell check", "Underline misspelt words");
        named_control(a, ImRect(0, 0, 50, 30), AccessRole::Switch, std::nullopt);  // outside: record stays
        named_control(b, ImRect(210, 5, 260, 25), AccessRole::Switch, std::nullopt);
        named_control(c, ImRect(210, 5, 260, 25), AccessRole::Switch, std::nullopt);  // already taken
    });
    const AccessTree& tree = h.gui().access_tree();
    EXPECT_FALSE(tree.find(a)->label.has_value());
    EXPECT_EQ(tree.find(b)->label, "Spell check");
    EXPECT_EQ(tree.find(b)->description, "Underline misspelt words");
    EXPECT_FALSE(tree.find(c)->label.has_value());

    h.frame([&] {
        set_row_name(area, "Language", "");
        named_control(c, ImRect(210, 5, 260, 25), AccessRole::ComboBox, "English");
        set_row_name(area, "Font", "The text face");
        named_control(d, ImRect(210, 5, 260, 25), AccessRole::Button, "Choose…");
    });
    EXPECT_EQ(tree.find(c)->label, "Language");
    EXPECT_EQ(tree.find(c)->value, "English");
    EXPECT_EQ(tree.find(d)->label, "Choose…");
    EXPECT_EQ(tree.find(d)->description, "Font. The text face");

    // A record left over from an earlier pass is dropped, not applied.
    h.frame([&] { set_row_name(area, "Stale", ""); });
    h.frame([&] { named_control(a, ImRect(210, 5, 260, 25), AccessRole::Switch, std::nullopt); });
    EXPECT_FALSE(tree.find(a)->label.has_value());
}

TEST(RowName, NothingIsKeptWithoutAnAccessibilityTree) {
    Harness h(HarnessOptions{.accessibility = false});
    h.frame([&] {
        EXPECT_FALSE(accessibility_active());
        set_row_name(ImRect(0, 0, 10, 10), "Title", "");
        EXPECT_EQ(gui().memory().get<RowName>(make_id("row-name")), nullptr);
    });
}

TEST(SeeThrough, FactorsNeverCompoundAndKeysAnswerSolidColours) {
    Theme theme = Theme::base_dark();
    const Color32 raised = theme.raised, hover = theme.hover, code = theme.code_bg;
    set_theme_opacities(theme, 0.85f, 0.9f, 0.85f);
    EXPECT_EQ(theme.raised, raised.scaled(0.85f));
    set_theme_opacities(theme, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(theme.raised, raised.scaled(0.5f));
    EXPECT_EQ(theme.hover, hover.scaled(0.5f));
    EXPECT_EQ(theme.code_bg, code.scaled(0.5f));
    EXPECT_EQ(theme_color_by_key(theme, "raised"), raised);
    EXPECT_EQ(theme_color_by_key(theme, "code_bg"), code);
    EXPECT_EQ(theme_color_by_key(theme, "accent"), theme.accent);
    EXPECT_FALSE(theme_color_by_key(theme, "no_such_key").has_value());
}

TEST(Color32, ScaleOpaqueAndStraightConversions) {
    EXPECT_EQ((Color32{100, 50, 201, 255}.scaled(0.5f)), (Color32{50, 25, 101, 128}));
    EXPECT_EQ((Color32{200, 200, 200, 200}.scaled(2.0f)), (Color32{255, 255, 255, 255}));
    EXPECT_EQ((Color32{10, 20, 30, 0}.opaque()), (Color32{10, 20, 30, 255}));
    EXPECT_EQ((Color32{40, 40, 40, 255}.opaque()), (Color32{40, 40, 40, 255}));
    // Un-premultiplied in linear light: 64 at alpha 128 gives 90, not 128.
    EXPECT_EQ((Color32{64, 64, 64, 128}.opaque()), (Color32{90, 90, 90, 255}));
    EXPECT_EQ(Color32::from_straight(255, 0, 0, 128).to_straight(), (Color{255, 0, 0, 128}));
    EXPECT_EQ(Color32::transparent().to_imgui(), 0u);
}

TEST_F(KitFixture, SoftShadowFadesDownwardAlongRoundedTopCorners) {
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        int vtx = dl->VtxBuffer.Size, idx = dl->IdxBuffer.Size;
        const Color32 color = Color32::rgb(0, 0, 0);
        paint_soft_shadow(dl, ImRect(100, 100, 300, 148), color, 12.0f);
        ASSERT_EQ(dl->VtxBuffer.Size - vtx, 50);
        EXPECT_EQ(dl->IdxBuffer.Size - idx, 24 * 6);
        const ImDrawVert& top_left = dl->VtxBuffer[vtx];
        const ImDrawVert& bottom_left = dl->VtxBuffer[vtx + 48];
        EXPECT_EQ(top_left.pos.x, 100.0f + 12.0f + 1.0f);  // the corner's inset at the top
        EXPECT_EQ(top_left.pos.y, 101.0f);
        EXPECT_EQ(bottom_left.pos.x, 101.0f);
        EXPECT_EQ(top_left.col >> IM_COL32_A_SHIFT, color.scaled(0.22f).a);
        EXPECT_EQ(bottom_left.col >> IM_COL32_A_SHIFT, 0u);
    });
}

TEST_F(KitFixture, FramesWrapTheirContentWithMargins) {
    ImRect outline;
    h.frame([&] {
        ImGui::SetCursorScreenPos(ImVec2(10, 20));
        outline = card_frame(theme, 0, theme.raised, 9.0f, 8.0f).show([] { ImGui::Dummy(ImVec2(100, 40)); });
    });
    EXPECT_EQ(outline.Min.x, 10.0f);
    EXPECT_EQ(outline.Min.y, 20.0f);
    EXPECT_EQ(outline.Max.x, 10.0f + 8 + 100 + 8);
    EXPECT_EQ(outline.Max.y, 20.0f + 8 + 40 + 8);
}

TEST(PluginCardRequest, BuildsTheCardViewKey) {
    PluginCardRequest r = plugin_card_request(CardContribution{"acme.cards", "summary"}, "notes/a.md");
    EXPECT_EQ(r.plugin_id, "acme.cards");
    EXPECT_EQ(r.view_key, "card/summary");
    EXPECT_EQ(r.item_path, "notes/a.md");
    EXPECT_FALSE(r.drawn);
}

}  // namespace
}  // namespace tavrik
