#include <gtest/gtest.h>

#include <algorithm>

#include "ui/kit/harness/harness.h"
#include "ui/looks/icons/icon_painter.h"
#include "ui/looks/icons/tests/fake_texture_maker.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {
namespace {

// The textured rectangles the last frame painted: texture id, corners and vertex colour.
struct Textured {
    ImTextureID texture;
    ImRect rect;
    ImU32 color;
};

std::vector<Textured> textured(const ImDrawList* dl) {
    std::vector<Textured> out;
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
        if (cmd.ElemCount == 0 || cmd.TexRef._TexData || reinterpret_cast<std::intptr_t>(cmd.TexRef._TexID) < 100) continue;
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        ImU32 col = 0;
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
            const ImDrawVert& v = dl->VtxBuffer[static_cast<int>(dl->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset)];
            r.Add(v.pos);
            col = v.col;
        }
        out.push_back({cmd.TexRef._TexID, r, col});
    }
    return out;
}

class IconPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        maker = std::make_shared<FakeTextureMaker>();
        set_texture_maker(maker);
        install_icon_painter();
    }
    void TearDown() override {
        set_texture_maker(nullptr);
        set_icon_painter(nullptr);
        set_icon_motion_source({});
    }
    // Paints one icon in a frame and gives the window's draw list's textured rectangles and
    // its vertex count.
    std::pair<std::vector<Textured>, int> paint(const IconPack& pack, Icon icon, ImRect rect, Color32 tint,
                                                float picture = 18, float drawing = 20) {
        std::vector<Textured> got;
        int vertices = 0;
        h.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int before = dl->VtxBuffer.Size;
            paint_icon(pack, dl, icon, rect, tint, picture, drawing);
            got = textured(dl);
            vertices = dl->VtxBuffer.Size - before;
        });
        return {got, vertices};
    }
    IconPack pack_with(Icon icon, bool tint) {
        IconPack pack;
        RgbaPixels px{2, 2, std::vector<std::uint8_t>(16, 255)};
        pack.pictures[icon] = PackPicture{make_icon_texture("icon-test-" + std::string(icon_name(icon)), px), tint};
        return pack;
    }

    Harness h;
    std::shared_ptr<FakeTextureMaker> maker;
};

TEST_F(IconPainterTest, PackPicturesFillTheirSquareInTheAskedColour) {
    const IconPack pack = pack_with(Icon(IconKind::Plus), true);
    const Color32 red_half = Color32::from_straight(255, 0, 0, 128);

    auto [pics, n] = paint(pack, Icon(IconKind::Plus), ImRect(10, 10, 50, 22), red_half);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0].rect.Min.x, 24.0f);  // a 12-point square in the middle of the 40 by 12 rectangle
    EXPECT_EQ(pics[0].rect.Max.x, 36.0f);
    EXPECT_EQ(pics[0].rect.Min.y, 10.0f);
    EXPECT_EQ(pics[0].color, red_half.to_imgui());

    // The theme studio's unbounded sizes: the rectangle's shorter side.
    std::tie(pics, n) = paint(pack, Icon(IconKind::Plus), ImRect(0, 0, 100, 60), red_half, FLT_MAX, FLT_MAX);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0].rect.GetWidth(), 60.0f);

    // Without the tint flag the picture keeps its colours and takes only the opacity.
    const IconPack own = pack_with(Icon(IconKind::Plus), false);
    std::tie(pics, n) = paint(own, Icon(IconKind::Plus), ImRect(0, 0, 20, 20), red_half);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0].color, IM_COL32(255, 255, 255, 128));

    // Other icons, and every icon with a pack without pictures, keep their drawings.
    std::tie(pics, n) = paint(pack, Icon(IconKind::Minus), ImRect(0, 0, 20, 20), red_half);
    EXPECT_TRUE(pics.empty());
    EXPECT_GT(n, 0);
    const auto [none, drawn] = paint(builtin_icon_pack(), Icon(IconKind::Plus), ImRect(0, 0, 20, 20), red_half);
    EXPECT_TRUE(none.empty());
    EXPECT_GT(drawn, 0);
}

TEST_F(IconPainterTest, CustomPicturesAreUploadedOnFirstUseAndReplaceTheFallback) {
    const Icon icon = register_custom_icon("painter.late", Icon(IconKind::Star));
    const Color32 white = Color32::rgb(255, 255, 255);
    auto [before, n0] = paint(builtin_icon_pack(), icon, ImRect(0, 0, 20, 20), white);
    EXPECT_TRUE(before.empty());
    EXPECT_GT(n0, 0);  // the star

    set_custom_icon_picture(icon.custom, StillIconPicture{RgbaPixels{1, 1, {9, 9, 9, 9}}, nullptr, false});
    EXPECT_EQ(maker->find("icon-registered-" + std::to_string(icon.custom)), nullptr);
    auto [after, n1] = paint(builtin_icon_pack(), icon, ImRect(0, 0, 20, 20), white);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].rect.GetWidth(), 18.0f);
    ASSERT_NE(maker->find("icon-registered-" + std::to_string(icon.custom)), nullptr);
    const std::size_t made = maker->made.size();
    paint(builtin_icon_pack(), icon, ImRect(0, 0, 20, 20), white);
    EXPECT_EQ(maker->made.size(), made);  // uploaded once

    // Animations show the frame the media clock picks, each frame uploaded when first shown.
    const Icon moving = register_custom_icon("painter.moving", Icon(IconKind::Star));
    AnimatedIconPicture anim;
    anim.frames = {RgbaPixels{1, 1, {1, 1, 1, 1}}, RgbaPixels{1, 1, {2, 2, 2, 2}}, RgbaPixels{1, 1, {3, 3, 3, 3}}};
    anim.seconds = 1.5;
    set_custom_icon_picture(moving.custom, anim);
    IconMotionSource source;
    source.animation_frame = [](std::uint32_t, const ImRect&, std::size_t, double, bool) -> std::size_t { return 2; };
    set_icon_motion_source(source);
    auto [frame, n2] = paint(builtin_icon_pack(), moving, ImRect(0, 0, 20, 20), white);
    ASSERT_EQ(frame.size(), 1u);
    const auto* made_frame = maker->find("icon-registered-" + std::to_string(moving.custom) + "-2");
    ASSERT_NE(made_frame, nullptr);
    EXPECT_EQ(made_frame->pixels.rgba[0], 3);
    remove_custom_icon_picture(icon.custom);
    remove_custom_icon_picture(moving.custom);
}

class StubDrawing final : public ScriptIconDrawing {
public:
    explicit StubDrawing(bool moves) : moves_(moves) {}
    bool has_motion() const override { return moves_; }
    void paint(ImDrawList*, const ImRect& square, Color32, double seconds) const override {
        last_square = square;
        last_seconds = seconds;
    }
    mutable ImRect last_square;
    mutable double last_seconds = -1;

private:
    bool moves_;
};

TEST_F(IconPainterTest, ScriptDrawingsAskTheClockOnlyWhenTheyMove) {
    std::vector<bool> asked;
    IconMotionSource source;
    source.motion_clock = [&](std::uint32_t, bool over) {
        asked.push_back(over);
        return 2.5;
    };
    set_icon_motion_source(source);

    const Icon still_icon = register_custom_icon("painter.still", Icon(IconKind::Plugin));
    auto still = std::make_shared<StubDrawing>(false);
    set_custom_icon_picture(still_icon.custom, std::shared_ptr<const ScriptIconDrawing>(still));
    h.pointer_move(ImVec2(10, 10));
    paint(builtin_icon_pack(), still_icon, ImRect(0, 0, 30, 30), Color32::rgb(1, 2, 3));
    EXPECT_EQ(still->last_seconds, 0.0);
    EXPECT_EQ(still->last_square.GetWidth(), 20.0f);
    EXPECT_TRUE(asked.empty());

    const Icon moving_icon = register_custom_icon("painter.spins", Icon(IconKind::Plugin));
    auto moving = std::make_shared<StubDrawing>(true);
    set_custom_icon_picture(moving_icon.custom, std::shared_ptr<const ScriptIconDrawing>(moving));
    // The drawing square is (5, 5)-(25, 25): 4 points outside still counts, 4.5 does not.
    for (ImVec2 at : {ImVec2(1, 15), ImVec2(0.5f, 15), ImVec2(29, 29)}) {
        h.pointer_move(at);
        paint(builtin_icon_pack(), moving_icon, ImRect(0, 0, 30, 30), Color32::rgb(1, 2, 3));
    }
    EXPECT_EQ(moving->last_seconds, 2.5);
    EXPECT_EQ(asked, (std::vector<bool>{true, false, true}));
    remove_custom_icon_picture(still_icon.custom);
    remove_custom_icon_picture(moving_icon.custom);
}

TEST_F(IconPainterTest, WithoutATextureMakerPicturesWaitAndTheFallbackShows) {
    set_texture_maker(nullptr);
    const Icon icon = register_custom_icon("painter.headless", Icon(IconKind::Bell));
    set_custom_icon_picture(icon.custom, StillIconPicture{RgbaPixels{1, 1, {9, 9, 9, 9}}, nullptr, true});
    auto [pics, n] = paint(builtin_icon_pack(), icon, ImRect(0, 0, 20, 20), Color32::rgb(255, 255, 255));
    EXPECT_TRUE(pics.empty());
    EXPECT_GT(n, 0);
    remove_custom_icon_picture(icon.custom);
}

// The coverage of one icon painted into a 24-point square, rasterised at four samples a
// pixel side from the triangles the draw list got, glyphs read from the font atlas.
using Coverage = std::vector<std::uint8_t>;
constexpr int raster_side = 24;

int atlas_alpha(const ImFontAtlas* atlas, ImVec2 uv) {
    const ImTextureData* tex = atlas->TexData;
    if (!tex || !tex->Pixels) return 255;
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(tex->Width)), 0, tex->Width - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(tex->Height)), 0, tex->Height - 1);
    const unsigned char* px = tex->Pixels + (static_cast<std::size_t>(y) * tex->Width + x) * tex->BytesPerPixel;
    return tex->BytesPerPixel == 1 ? px[0] : px[3];
}

Coverage rasterise(const ImDrawList* dl, int first_index) {
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    std::vector<int> sum(static_cast<std::size_t>(raster_side * raster_side), 0);
    auto vertex = [&](int i) -> const ImDrawVert& { return dl->VtxBuffer[static_cast<int>(dl->IdxBuffer[i])]; };
    for (int i = first_index; i + 2 < dl->IdxBuffer.Size; i += 3) {
        const ImDrawVert &a = vertex(i), &b = vertex(i + 1), &c = vertex(i + 2);
        const float area = (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (b.pos.y - a.pos.y) * (c.pos.x - a.pos.x);
        if (area == 0.0f) continue;
        const int alpha = static_cast<int>((a.col >> IM_COL32_A_SHIFT) & 0xFF);
        for (int sy = 0; sy < raster_side * 4; ++sy) {
            for (int sx = 0; sx < raster_side * 4; ++sx) {
                const ImVec2 p((static_cast<float>(sx) + 0.5f) / 4.0f, (static_cast<float>(sy) + 0.5f) / 4.0f);
                auto edge = [&](const ImVec2& u, const ImVec2& v) {
                    return ((v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x)) / area;
                };
                const float wa = edge(b.pos, c.pos), wb = edge(c.pos, a.pos), wc = edge(a.pos, b.pos);
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const ImVec2 uv(wa * a.uv.x + wb * b.uv.x + wc * c.uv.x, wa * a.uv.y + wb * b.uv.y + wc * c.uv.y);
                sum[static_cast<std::size_t>((sy / 4) * raster_side + sx / 4)] += alpha * atlas_alpha(atlas, uv) / 255;
            }
        }
    }
    Coverage out(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<std::uint8_t>(std::min(255, sum[i] / 16));
    return out;
}

Coverage painted(Harness& h, Icon icon) {
    Coverage got;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int first = dl->IdxBuffer.Size;
        paint_icon(builtin_icon_pack(), dl, icon, ImRect(0, 0, raster_side, raster_side), Color32::rgb(255, 255, 255),
                   18, 20);
        got = rasterise(dl, first);
    });
    return got;
}

TEST(BuiltinIconPixels, EveryIconDrawsItsOwnPictureAndNoneThePlaceholder) {
    Harness h;
    set_icon_painter(nullptr);
    // The kit's interim painter draws a ring for every icon it has no shape of.
    const Coverage placeholder = painted(h, Icon(IconKind::Sun));
    install_icon_painter();
    std::vector<Coverage> drawn;
    for (std::int32_t n = 0; n < builtin_icon_count; ++n) {
        const Icon icon(n);
        drawn.push_back(painted(h, icon));
        const Coverage& mine = drawn.back();
        EXPECT_TRUE(std::any_of(mine.begin(), mine.end(), [](std::uint8_t v) { return v > 0; })) << icon_name(icon);
        EXPECT_NE(mine, placeholder) << icon_name(icon) << " is drawn as the placeholder ring";
        for (std::int32_t m = 0; m < n; ++m)
            EXPECT_NE(mine, drawn[static_cast<std::size_t>(m)]) << icon_name(icon) << " and " << icon_name(Icon(m));
    }
    set_icon_painter(nullptr);
}

}  // namespace
}  // namespace tavrik
