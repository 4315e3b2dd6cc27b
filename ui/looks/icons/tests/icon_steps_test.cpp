// The painter's arc points, straight alpha, and which files of a folder make icon packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "shared/private_temp_dir.h"
#include "ui/looks/icons/icon_arcs.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/looks/icons/pack_listing.h"

namespace tavrik {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void expect_near(ImVec2 a, ImVec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

TEST(IconArcs, CirclePointWhereTriesFortyNineCandidatesFromTheOppositeSide) {
    std::vector<ImVec2> tried;
    const auto none = circle_point_where({10, 10}, 5, 0, [&](ImVec2 p) {
        tried.push_back(p);
        return false;
    });
    EXPECT_FALSE(none);
    ASSERT_EQ(tried.size(), 49u);
    expect_near(tried[0], {5, 10}, "candidate 0 is half a turn from a");
    expect_near(tried[0], tried[48], "candidate 48 is candidate 0");
    expect_near(tried[24], {15, 10}, "candidate 24 is at a");
    const auto below = circle_point_where({10, 10}, 5, 0, [](ImVec2 p) { return p.y > 14.99f; });
    ASSERT_TRUE(below);
    expect_near(*below, {10, 15}, "the first accepted, a quarter turn on");
}

TEST(IconArcs, ArcStepsAppendOnePointPerIndexInOrder) {
    std::vector<ImVec2> pts = {{-1, -1}};
    arc_points_8(pts, {0, 0}, 2, 0, kPi, {4, 4});
    ASSERT_EQ(pts.size(), 2u) << "a single index gives one point, after those already there";
    expect_near(pts[1], {0, 2}, "i = 4 of 8 over half a turn");

    pts.clear();
    arc_points_12(pts, {100, 50}, 2, {3, 4}, 1, 0, kPi / 2, {0, 12});
    ASSERT_EQ(pts.size(), 13u);
    expect_near(pts.front(), {100 + 2 * 4, 50 + 2 * 4}, "origin + (bx + r, by) × scale");
    expect_near(pts.back(), {100 + 2 * 3, 50 + 2 * 5}, "origin + (bx, by + r) × scale");

    pts.clear();
    arc_points_degrees(pts, {0, 0}, 1, 0, 280, {0, 28});
    ASSERT_EQ(pts.size(), 29u);
    expect_near(pts[9], {std::cos(90 * kPi / 180), 1}, "9 of 28 over 280 degrees is 90");

    pts.clear();
    bell_dome_points(pts, {0, 0}, 1, {0, 20});
    ASSERT_EQ(pts.size(), 21u);
    expect_near(pts[0], {-1, 0}, "the left end");
    expect_near(pts[10], {0, -1}, "the top");
    expect_near(pts[20], {1, 0}, "the right end");

    pts.clear();
    question_hook_points(pts, {0, 10}, 2, {0, 10});
    ASSERT_EQ(pts.size(), 11u);
    expect_near(pts[0], {-4.6f, 10 - 3.6f}, "the hook starts at its left end");

    pts.clear();
    arc_points_8(pts, {0, 0}, 1, 0, 1, {3, 2});
    EXPECT_TRUE(pts.empty());
}

TEST(StraightAlpha, BothConversionsAgreeOnTheEdgesAndDifferOnlyInPrecision) {
    const struct {
        const char* name;
        std::array<std::uint8_t, 4> premultiplied, mark, embedded;
    } cases[] = {
        {"transparent stays transparent", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"alpha 128, red 64 becomes red 128", {64, 0, 0, 128}, {128, 0, 0, 128}, {128, 0, 0, 128}},
        {"opaque is copied", {10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {"a colour past its alpha is held at 255", {200, 1, 2, 100}, {255, 3, 5, 100}, {255, 3, 5, 100}},
        {"alpha 1", {1, 0, 0, 1}, {255, 0, 0, 1}, {255, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        RgbaPixels mark{1, 1, std::vector<std::uint8_t>(c.premultiplied.begin(), c.premultiplied.end())};
        unpremultiply_mark(mark);
        EXPECT_TRUE(std::equal(mark.rgba.begin(), mark.rgba.end(), c.mark.begin())) << c.name;
        std::array<std::uint8_t, 4> embedded = c.premultiplied;
        unpremultiply_embedded(embedded);
        EXPECT_EQ(embedded, c.embedded) << c.name;
    }
}

TEST(PackListing, ImagesAndThemesByNameAndFoldersWithoutLinks) {
    for (const auto& [name, image] : std::initializer_list<std::pair<const char*, bool>>{
             {"NOTES.PNG", true}, {"a.Svg", true}, {"x.png", true}, {"a.jpeg", false}, {".png", false},
             {"png", false}, {"a.pngx", false}}) {
        EXPECT_EQ(is_pack_image_name(name), image) << name;
    }
    namespace fs = std::filesystem;
    const fs::path root = private_temp_dir("tavrik-packs").value();
    for (const char* name : {"a.png", "b.SVG", "c.jpeg", ".svg"}) std::ofstream(root / name) << "x";
    fs::create_directory(root / "pack");
    fs::create_directory_symlink(root / "pack", root / "linked");
    std::vector<std::string> images;
    for (const fs::path& p : pack_image_files(root)) images.push_back(p.filename().string());
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"a.png", "b.SVG"}));
    const std::vector<fs::path> folders = pack_folders(root);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].filename(), "pack");
    EXPECT_TRUE(pack_image_files(root / "missing").empty());
    fs::remove_all(root);
}

}  // namespace
}  // namespace tavrik
