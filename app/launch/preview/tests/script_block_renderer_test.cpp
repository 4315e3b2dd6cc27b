#include "app/launch/preview/script_block_renderer.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

class RecordingHost final : public ScriptDrawHost {
public:
    Result<std::string> draw(std::string_view language, std::string_view source, const PlainData& request) override {
        language_ = language;
        source_ = source;
        request_ = request;
        return std::string("<svg/>");
    }
    std::string language_, source_;
    PlainData request_;
};

DiagramRequest dark_request() {
    DiagramRequest r;
    r.scale = 2.0f;
    r.colors = {true,           {1, 2, 3},          {0x10, 0x20, 0x30}, {0xaa, 0xbb, 0xcc}, {0xde, 0xad, 0xbe},
                {0, 0, 0},      {0xff, 0xff, 0xff}, {9, 9, 9},          {0x12, 0x34, 0x56}, {0x65, 0x43, 0x21},
                {0xab, 0xcd, 0xef}};
    return r;
}

TEST(ScriptBlockRenderer, TakesItsLanguageInAnyAsciiCase) {
    ScriptBlockRenderer renderer(std::make_shared<ScriptsNotInBuild>(), "acme.charts", "chart", nullptr);
    EXPECT_EQ(renderer.name(), "acme.charts/chart");
    for (const char* fence : {"chart", "Chart", "CHART"}) EXPECT_TRUE(renderer.accepts(fence)) << fence;
    for (const char* fence : {"charts", "char", "", "ch\u0130rt"}) EXPECT_FALSE(renderer.accepts(fence)) << fence;
}

TEST(ScriptBlockRenderer, HandsTheScriptTheSourceAndTheThemeAsPlainData) {
    auto host = std::make_shared<RecordingHost>();
    ScriptBlockRenderer renderer(host, "acme.charts", "chart", nullptr);
    Result<std::string> drawn = renderer.render("a -> b", dark_request());
    ASSERT_TRUE(drawn.ok());
    EXPECT_EQ(*drawn, "<svg/>");
    EXPECT_EQ(host->language_, "chart");
    EXPECT_EQ(host->source_, "a -> b");
    const ValueMap colours{{"accent", "#abcdef"}, {"border", "#deadbe"}, {"group", "#123456"},
                           {"heading", "#aabbcc"}, {"line", "#000000"},   {"node", "#102030"},
                           {"note", "#654321"},    {"page", "#010203"},   {"text", "#ffffff"}};
    EXPECT_EQ(host->request_, PlainData(ValueMap{{"colors", PlainData(colours)}, {"dark", true}, {"scale", 2.0}}));
    DiagramRequest light = dark_request();
    light.colors.dark = false;
    (void)renderer.render("x", light);
    EXPECT_EQ(*host->request_.as_map()->at("dark").as_bool(), false);
}

TEST(ScriptBlockRenderer, WithoutScriptsTheBlockShowsWhyAndTheGenerationFollowsTheHost) {
    auto counter = std::make_shared<std::atomic<std::uint64_t>>(3);
    ScriptBlockRenderer renderer(std::make_shared<ScriptsNotInBuild>(), "acme.charts", "chart", counter);
    Result<std::string> drawn = renderer.render("x", dark_request());
    ASSERT_FALSE(drawn.ok());
    EXPECT_EQ(drawn.error(), "plugin scripts aren't in this build");
    EXPECT_EQ(renderer.generation(), 3u);
    counter->store(4);
    EXPECT_EQ(renderer.generation(), 4u);
    EXPECT_FALSE(renderer.fits_width());
}

}  // namespace
}  // namespace tavrik
