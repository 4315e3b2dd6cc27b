// The app mark's animation frames: copies of its painted shapes, each point and clip corner
// scaled and moved, everything else kept, the shapes painted once left as they were.
//
// The window draws no app mark animation yet (the hello greeting writes "hello" instead), so
// the copy step lives here with its tests.
#include <span>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

// One painted shape: a draw command's triangles with the clip rectangle they were painted under.
struct ClippedShape {
    ImRect clip;
    ImTextureID texture = nullptr;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;  // into `vertices`
};

// The shapes copied, every point p of each shape and of its clip rectangle becoming
// p × scale + offset; colours, texture coordinates and indices unchanged.
std::vector<ClippedShape> mark_animation_transform(std::span<const ClippedShape> shapes, float scale, ImVec2 offset) {
    const auto place = [&](ImVec2 p) { return ImVec2(p.x * scale + offset.x, p.y * scale + offset.y); };
    std::vector<ClippedShape> out(shapes.begin(), shapes.end());
    for (ClippedShape& shape : out) {
        shape.clip = ImRect(place(shape.clip.Min), place(shape.clip.Max));
        for (ImDrawVert& v : shape.vertices) v.pos = place(v.pos);
    }
    return out;
}

namespace {

::testing::AssertionResult same(ImVec2 got, ImVec2 want) {
    if (got.x == want.x && got.y == want.y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y
                                         << ")";
}

ImDrawVert vert(float x, float y, ImU32 col, ImVec2 uv = {0.5f, 0.5f}) { return ImDrawVert{{x, y}, uv, col}; }

// A square painted under a clip and a textured triangle under another.
std::vector<ClippedShape> mark() {
    const auto picture = reinterpret_cast<ImTextureID>(7);
    return {
        {ImRect(0, 0, 64, 64), nullptr,
         {vert(8, 8, 0xff'fa'8b'a7), vert(56, 8, 0xff'fa'8b'a7), vert(56, 56, 0xff'fa'8b'a7),
          vert(8, 56, 0xff'fa'8b'a7)},
         {0, 1, 2, 0, 2, 3}},
        {ImRect(10, 20, 30, 40), picture, {vert(10, 20, 0xff1d1919, {0, 0}), vert(30, 20, 0xff1d1919, {1, 0}),
                                           vert(20, 40, 0xff1d1919, {0.5f, 1})},
         {0, 1, 2}},
    };
}

TEST(MarkAnimation, EveryPointAndClipCornerIsScaledAndMoved) {
    const struct {
        const char* what;
        float scale;
        ImVec2 offset;
    } cases[] = {
        {"unchanged", 1.0f, {0, 0}},
        {"moved only", 1.0f, {100, -20}},
        {"grown about the origin", 2.5f, {0, 0}},
        {"shrunk and moved", 0.25f, {300, 200}},
        {"collapsed to the offset", 0.0f, {12, 34}},
    };
    const std::vector<ClippedShape> painted = mark();
    for (const auto& c : cases) {
        const std::vector<ClippedShape> frame = mark_animation_transform(painted, c.scale, c.offset);
        const auto place = [&](ImVec2 p) { return ImVec2(p.x * c.scale + c.offset.x, p.y * c.scale + c.offset.y); };
        ASSERT_EQ(frame.size(), painted.size()) << c.what;
        for (std::size_t i = 0; i < painted.size(); ++i) {
            const ClippedShape& was = painted[i];
            const ClippedShape& now = frame[i];
            EXPECT_TRUE(same(now.clip.Min, place(was.clip.Min))) << c.what << ", shape " << i;
            EXPECT_TRUE(same(now.clip.Max, place(was.clip.Max))) << c.what << ", shape " << i;
            EXPECT_EQ(now.texture, was.texture) << c.what;
            EXPECT_EQ(now.indices, was.indices) << c.what;
            ASSERT_EQ(now.vertices.size(), was.vertices.size()) << c.what;
            for (std::size_t v = 0; v < was.vertices.size(); ++v) {
                EXPECT_TRUE(same(now.vertices[v].pos, place(was.vertices[v].pos))) << c.what << ", vertex " << v;
                EXPECT_TRUE(same(now.vertices[v].uv, was.vertices[v].uv)) << c.what;
                EXPECT_EQ(now.vertices[v].col, was.vertices[v].col) << c.what;
            }
        }
    }
    // Each frame copies: the painted shapes stay as they were for the next one.
    const std::vector<ClippedShape> again = mark();
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_TRUE(same(painted[i].clip.Min, again[i].clip.Min));
        EXPECT_TRUE(same(painted[i].vertices[0].pos, again[i].vertices[0].pos));
    }
    EXPECT_TRUE(mark_animation_transform({}, 2.0f, {1, 1}).empty());
}

}  // namespace
}  // namespace tavrik
