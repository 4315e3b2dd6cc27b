// Openers chosen per kind of file, and plugins' sidebar headers.

#include <gtest/gtest.h>

#include "app/routines/frame_routines.h"

namespace tavrik {
namespace {

TEST(FrameRoutines, OpenersFollowTheSettingsOrTheFirstOption) {
    const std::vector<OpenerGroup> groups = {
        {"pdf", "PDF", {{"Viewer", "viewer"}, {"Reader", "reader"}}},
        {"image", "Pictures", {{"Gallery", "gallery"}}},
        {"audio", "Sound", {}},
        {"video", "Film", {{"Player", "player"}}},
        {"text", "Text", {{"Editor", "editor"}}},
    };
    const std::map<std::string, std::string, std::less<>> open_with = {
        {"pdf", "Reader"}, {"image", "Nothing like it"}, {"video", "app"}, {"audio", "Anything"}};
    const std::map<std::string, std::string> chosen = chosen_openers(groups, open_with);
    EXPECT_EQ(chosen, (std::map<std::string, std::string>{{"pdf", "reader"}, {"image", "gallery"}, {"text", "editor"}}));
    // A later group with the same key replaces an earlier one.
    EXPECT_EQ(chosen_openers({{"k", "A", {{"a", "1"}}}, {"k", "B", {{"b", "2"}}}}, {}).at("k"), "2");
}

TEST(FrameRoutines, HeaderSurfacesNameTheirHeaders) {
    const std::vector<PluginSurface> surfaces = {
        {"ann.tools", "header/own/panel", "t", "d", 3},
        {"ann.tools", "header/panel", "t", "d", 1},
        {"ann.tools", "headers/panel", "t", "d", 1},
        {"ann.tools", "status/x", "t", "d", 1},
    };
    const std::vector<HeaderEntry> got = header_entries(surfaces);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "ann.tools/panel");
    EXPECT_EQ(got[0].order, 3);
    EXPECT_EQ(got[1].name, "panel");
}

}  // namespace
}  // namespace tavrik
