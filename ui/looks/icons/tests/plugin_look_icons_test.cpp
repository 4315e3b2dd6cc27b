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
    manifest.icons.push_back({"up", "../../outside.svg", true});
    PluginManifest plain;
    plain.id = "look.plain";
    plain.name = "Plain";
    const PluginIconsLoaded first = load_plugin_icons({{folder, manifest}, {root / "plain", plain}}, {});

    const std::optional<Icon> star = icon_from_name("look.test.star");
    ASSERT_TRUE(star);
    EXPECT_TRUE(custom_icon_picture_exists(star->custom));
    EXPECT_EQ(icon_owner_name("look.test.star"), std::optional<std::string>("Look Test"));
    EXPECT_EQ(icon_owner_name("look.plain.any"), std::optional<std::string>("Plain"));
    // An icon without a file is a name showing the plugin icon until its script draws it.
    const std::optional<Icon> drawn = icon_from_name("look.test.drawn");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(custom_icon_fallback(drawn->custom), builtin_icon("plugin"));
    EXPECT_FALSE(custom_icon_picture_exists(drawn->custom));
    EXPECT_FALSE(icon_from_name("look.test.linked"));  // a link out of the folder is not followed
    EXPECT_FALSE(icon_from_name("look.test.up"));
    EXPECT_EQ(first.names, std::vector<std::string>{"look.test.star"});
    EXPECT_EQ(first.problems,
              (std::vector<std::string>{
                  "Look Test: icon \u201cmissing\u201d: there's no nope.svg",
                  "Look Test: icon \u201clinked\u201d: linked.svg isn't in its folder",
                  "Look Test: icon \u201cbroken\u201d: the image for \u201clook.test.broken\u201d isn't an SVG or PNG that can be read",
                  "Look Test: icon \u201cup\u201d: ../../outside.svg isn't in its folder"}));

    // The next load drops what the last one registered: a plugin gone leaves no picture behind.
    const PluginIconsLoaded second = load_plugin_icons({}, first.names);
    EXPECT_TRUE(second.names.empty());
    EXPECT_FALSE(custom_icon_picture_exists(star->custom));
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
    const PluginIconsLoaded loaded = load_plugin_icons({{folder, manifest}}, {});
    EXPECT_TRUE(icon_from_name("size.test.fits"));
    EXPECT_FALSE(icon_from_name("size.test.big"));
    EXPECT_EQ(loaded.names, std::vector<std::string>{"size.test.fits"});
    EXPECT_EQ(loaded.problems, (std::vector<std::string>{"Sizes: icon \u201cbig\u201d: its image is over 256 KB"}));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tavrik
