// Straight alpha, and which files of a folder make icon packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/private_temp_dir.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/looks/icons/pack_listing.h"

namespace tavrik {
namespace {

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
