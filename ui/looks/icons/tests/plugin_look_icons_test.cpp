#include "ui/looks/icons/plugin_look_icons.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ui/looks/icons/plugin_icons.h"
#include "ui/looks/icons/tests/test_pictures.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PluginLookIcons, RegistersFileIconsUnderThePluginIdAndReportsTheRest) {
    const fs::path root = fs::temp_directory_path() / ("tavrik-look-icons-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path folder = root / "plugins" / "look.test";
    write(folder / "icons" / "star.svg", svg16);
    write(folder / "broken.svg", "not a picture");
    write(root / "outside.svg", svg16);
    fs::create_symlink(root / "outside.svg", folder / "linked.svg");

    PluginManifest manifest;
    manifest.id = "look.test";
    manifest.name = "Look Test";
    manifest.icons = {{"star", "icons/star.svg", true},   {"missing", "nope.svg", true}, {"drawn", std::nullopt, true},
                      {"linked", "linked.svg", true},     {"broken", "broken.svg", false}};
    PluginManifest plain;
    plain.id = "look.plain";
    const std::vector<std::string> problems = load_plugin_icons({{folder, manifest}, {root / "plain", plain}});

    const std::optional<Icon> star = icon_from_name("look.test.star");
    ASSERT_TRUE(star);
    EXPECT_TRUE(custom_icon_picture_exists(star->custom));
    EXPECT_EQ(icon_owner_name("look.test.star"), std::optional<std::string>("Look Test"));
    EXPECT_FALSE(icon_from_name("look.test.drawn"));  // its script registers it
    EXPECT_FALSE(icon_from_name("look.test.linked"));  // a link out of the folder is not followed
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_TRUE(problems[0].starts_with("Look Test: icon \u201cmissing\u201d: ")) << problems[0];
    EXPECT_EQ(problems[1], "Look Test: icon \u201clinked\u201d: \u201clinked.svg\u201d isn't a file inside the plugin's folder");
    EXPECT_EQ(problems[2],
              "Look Test: icon \u201cbroken\u201d: the image for \u201clook.test.broken\u201d isn't an SVG or PNG that can be read");
    fs::remove_all(root);
}

TEST(PluginLookIcons, AnIconFileOverTheSizeLimitIsNotRead) {
    const fs::path folder = fs::temp_directory_path() / ("tavrik-look-icon-size-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // An SVG padded with a comment to exactly the limit, and one byte over it.
    const std::string open = svg16.substr(0, svg16.size() - 6);  // without "</svg>"
    const std::string at_limit = open + "<!--" + std::string(kMaxPluginIconBytes - open.size() - 13, 'x') + "--></svg>";
    ASSERT_EQ(at_limit.size(), kMaxPluginIconBytes);
    write(folder / "fits.svg", at_limit);
    write(folder / "big.svg", at_limit + "\n");
    PluginManifest manifest;
    manifest.id = "size.test";
    manifest.name = "Sizes";
    manifest.icons = {{"fits", "fits.svg", true}, {"big", "big.svg", true}};
    const std::vector<std::string> problems = load_plugin_icons({{folder, manifest}});
    EXPECT_TRUE(icon_from_name("size.test.fits"));
    EXPECT_FALSE(icon_from_name("size.test.big"));
    EXPECT_EQ(problems, (std::vector<std::string>{"Sizes: icon \u201cbig\u201d: its image is over 256 KB"}));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tavrik
