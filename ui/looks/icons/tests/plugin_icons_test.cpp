#include <gtest/gtest.h>

#include "ui/looks/icons/plugin_icons.h"
#include "ui/looks/icons/drawn_icons.h"
#include "ui/looks/icons/tests/test_pictures.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

TEST(PluginIcons, NamesArePluginStyleAndNeverBuiltIn) {
    for (std::string_view bad : {"Kanban.card", "kanban card", "kanban/card", "", "k\u00e9"}) {
        Result<std::uint32_t> r = register_icon_name(bad, Icon(IconKind::Plugin));
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error(), "\u201c" + std::string(bad) + "\u201d can't name an icon: use lowercase letters, digits, dots and dashes");
    }
    Result<std::uint32_t> builtin = register_icon_name("plus", Icon(IconKind::Plugin));
    ASSERT_FALSE(builtin);
    EXPECT_EQ(builtin.error(), "\u201cplus\u201d is a built-in icon; icon packs are what replace those");
    Result<std::uint32_t> ok = register_icon_name("my_plugin.icon.2", Icon(IconKind::Plugin));
    ASSERT_TRUE(ok);
    EXPECT_EQ(register_icon_name("my_plugin.icon.2", Icon(IconKind::List)).value(), *ok);
    EXPECT_EQ(custom_icon_fallback(*ok), Icon(IconKind::List));
}

TEST(PluginIcons, PicturesBySniffingTheirFirstByte) {
    Result<Icon> blank_lines = load_icon_image("demo.lead", "\n\n  \t\r\n" + svg16, false, Icon(IconKind::Plugin));
    ASSERT_TRUE(blank_lines) << blank_lines.error();
    EXPECT_TRUE(custom_icon_picture_exists(blank_lines->custom));

    Result<Icon> bom = load_icon_image("demo.bom", "\xEF\xBB\xBF" + svg16, false, Icon(IconKind::Plugin));
    ASSERT_FALSE(bom);
    EXPECT_EQ(bom.error(), "the image for \u201cdemo.bom\u201d isn't an SVG or PNG that can be read");
    // The name stays registered with its fallback.
    const std::optional<Icon> kept = icon_from_name("demo.bom");
    ASSERT_TRUE(kept);
    EXPECT_FALSE(custom_icon_picture_exists(kept->custom));

    EXPECT_FALSE(load_icon_image("demo.huge", std::string(9u << 20, '<'), false, Icon(IconKind::Plugin)));
    EXPECT_FALSE(load_icon_image("Demo", svg16, false, Icon(IconKind::Plugin)));
}

TEST(PluginIcons, TintedPicturesBecomeMasksAndReplacementsKeepTheNumber) {
    // Registering makes a texture only once the painter draws it; read the stored pixels back
    // through a maker that keeps them.
    struct Keep final : TextureMaker {
        RgbaPixels last;
        ImTextureID make(std::string_view, const RgbaPixels& px) override {
            last = px;
            return reinterpret_cast<ImTextureID>(std::intptr_t{200});
        }
        void release(ImTextureID) override {}
    };
    auto keep = std::make_shared<Keep>();
    set_texture_maker(keep);
    Result<Icon> first = load_icon_image("demo.mask", png_bytes(64, 64, {200, 40, 10, 128}), true, Icon(IconKind::Plugin));
    ASSERT_TRUE(first);
    ASSERT_TRUE(custom_icon_texture(first->custom, {}));
    EXPECT_EQ(keep->last.rgba[0], 128);
    EXPECT_EQ(keep->last.rgba[1], 128);
    EXPECT_EQ(keep->last.rgba[3], 128);

    Result<Icon> second = load_icon_image("demo.mask", png_bytes(8, 8, {0, 0, 255, 255}), false, Icon(IconKind::Plugin));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    ASSERT_TRUE(custom_icon_texture(first->custom, {}));
    EXPECT_EQ(keep->last.rgba[2], 255);
    EXPECT_EQ(keep->last.rgba[0], 0);

    forget_icon_picture("demo.mask");
    EXPECT_FALSE(custom_icon_picture_exists(first->custom));
    EXPECT_EQ(icon_from_name("demo.mask"), *first);
    set_texture_maker(nullptr);
}

TEST(PluginIcons, AnimatedSvgsComeFromTheSamplerWhenOneIsInstalled) {
    // In this build the sampler answers nothing: an animated SVG is a still picture.
    EXPECT_EQ(sample_animated_svg("<svg><animate/></svg>", 96, 24), std::nullopt);
    set_animated_svg_sampler([](std::string_view, int max_frames, int fps) -> std::optional<SampledSvgAnimation> {
        EXPECT_EQ(max_frames, 96);
        EXPECT_EQ(fps, 24);
        return SampledSvgAnimation{{svg16, svg16}, 0.5, false};
    });
    Result<Icon> moving = load_icon_image("demo.moving", svg16, true, Icon(IconKind::Plugin));
    ASSERT_TRUE(moving);
    set_animated_svg_sampler(nullptr);
    bool asked = false;
    custom_icon_texture(moving->custom, [&](std::size_t count, double seconds, bool loop) -> std::size_t {
        asked = true;
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(seconds, 0.5);
        EXPECT_FALSE(loop);
        return 1;
    });
    EXPECT_TRUE(asked);
}

class Scribble final : public ScriptIconDrawing {
public:
    bool has_motion() const override { return false; }
    void paint(ImDrawList*, const ImRect&, Color32, double) const override {}
};

TEST(PluginIcons, ScriptDrawingsAreCheckedThenStored) {
    const PlainData outside = ValueList{ValueMap{{"kind", "line"}, {"from", ValueList{2, 2}}, {"to", ValueList{30, 14}}}};
    Result<Icon> refused = register_drawn_icon("demo.outside", outside, Icon(IconKind::Plugin));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "a shape is outside the icon's 16 by 16 box, or isn't numbers: line");
    EXPECT_EQ(icon_from_name("demo.outside"), std::nullopt);  // nothing registered

    const PlainData spinning = ValueList{ValueMap{{"kind", "circle"},
                                                  {"center", ValueList{8, 8}},
                                                  {"radius", 5},
                                                  {"motion", ValueMap{{"kind", "spin"}, {"origin", ValueList{8, 8}}, {"period", 2}}}}};
    Result<Icon> chart = register_drawn_icon("demo.chart", spinning, Icon(IconKind::List));
    ASSERT_TRUE(chart);
    ASSERT_NE(custom_icon_drawing(chart->custom), nullptr);
    EXPECT_TRUE(custom_icon_drawing(chart->custom)->has_motion());
    EXPECT_EQ(custom_icon_fallback(chart->custom), Icon(IconKind::List));
    EXPECT_FALSE(register_script_icon("Demo.Chart", std::make_shared<Scribble>(), Icon(IconKind::List)));
}

TEST(PluginIcons, OwnersByTheLongestPluginIdPrefix) {
    note_icon_owner("acme", "Acme tools");
    note_icon_owner("acme.boards", "Acme boards");
    EXPECT_EQ(icon_owner_name("acme.boards.card"), "Acme boards");
    EXPECT_EQ(icon_owner_name("acme.other.card"), "Acme tools");
    EXPECT_EQ(icon_owner_name("acme.card"), "Acme tools");
    EXPECT_EQ(icon_owner_name("elsewhere.card"), std::nullopt);
    EXPECT_EQ(icon_owner_name("acme"), std::nullopt);
    EXPECT_EQ(icon_owner_name(".acme"), std::nullopt);
    note_icon_owner("acme", "Acme renamed");
    EXPECT_EQ(icon_owner_name("acme.card"), "Acme renamed");
}

}  // namespace
}  // namespace tavrik
