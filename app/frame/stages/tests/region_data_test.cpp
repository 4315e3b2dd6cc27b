// Openers chosen per kind of file, plugins' sidebar headers, and the link-title worker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/stages/region_data.h"
#include "app/notes/documents/link_titles.h"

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

TEST(FrameRoutines, TheTitleWorkerFetchesOnlyWebPagesAndAlwaysAnswers) {
    struct Case {
        const char* url;
        bool fetched;
    };
    const Case cases[] = {
        {"https://example.com/a", true},  {"http://example.com", true},   {"HTTPS://Example.com", true},
        {"file:///etc/passwd", false},     {"ftp://example.com/x", false}, {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false}, {"https:example.com", false}, {"example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        const PageTitleFetch fetch = [&](std::string_view url) -> Result<std::optional<std::string>> {
            asked.emplace_back(url);
            return std::optional<std::string>("A page");
        };
        auto [sender, receiver] = make_channel<LinkTitleAnswer>();
        fetch_link_title_worker(LinkTitleRequest{c.url, 7, CharIdx(3), true}, std::move(sender), nullptr, fetch);
        Received<LinkTitleAnswer> got = receiver.try_recv();
        ASSERT_TRUE(got.value) << c.url << ": every request is answered";
        EXPECT_EQ(got.value->request, (LinkTitleRequest{c.url, 7, CharIdx(3), true})) << c.url;
        EXPECT_EQ(asked.size(), c.fetched ? 1u : 0u) << c.url;
        EXPECT_EQ(got.value->title.has_value(), c.fetched) << c.url;
        EXPECT_EQ(got.value->error.has_value(), !c.fetched) << c.url << ": a refused address says why";
        EXPECT_TRUE(receiver.try_recv().disconnected()) << c.url << ": one answer, then the worker is gone";
    }
}

TEST(FrameRoutines, AFailedTitleFetchIsAnsweredWithItsError) {
    auto [sender, receiver] = make_channel<LinkTitleAnswer>();
    fetch_link_title_worker(LinkTitleRequest{"https://example.com", 1, CharIdx(0), false}, std::move(sender), nullptr,
                            [](std::string_view) -> Result<std::optional<std::string>> { return make_error("timed out"); });
    Received<LinkTitleAnswer> got = receiver.try_recv();
    ASSERT_TRUE(got.value);
    EXPECT_FALSE(got.value->title);
    EXPECT_EQ(got.value->error, "timed out");
}

}  // namespace
}  // namespace tavrik
