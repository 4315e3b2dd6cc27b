// Blocks a plugin's script draws: the renderer the registry gets, what it sends the script and
// what the block shows when the script answers, fails or is gone.

#include "app/plugins/plugin_diagrams.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/plugins/plugin_table.h"
#include "app/tests/app_fixture.h"
#include "ui/views/diagrams/diagram_registry.h"

namespace tavrik {
namespace {

DiagramRequest dark_request() {
    DiagramRequest r;
    r.scale = 1.5f;
    r.colors.dark = true;
    r.colors.text = {0x10, 0x20, 0x30};
    r.colors.math = {0xff, 0x00, 0x00};
    return r;
}

TEST(PluginDiagramRenderer, AsksTheScriptWithTheSourceAndTheNotesColours) {
    auto [inbox, script] = make_channel<script::ScriptMessage>();
    std::thread answering([&script = script] {
        Received<script::ScriptMessage> got = script.recv();
        ASSERT_TRUE(got.has_value());
        auto* draw = std::get_if<script::msg::DrawBlock>(&*got.value);
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->language, "chart");
        const ValueMap& theme = *draw->theme.as_map();
        EXPECT_EQ(*theme.at("dark").as_bool(), true);
        EXPECT_DOUBLE_EQ(*theme.at("scale").as_float(), 1.5);
        const ValueMap& colours = *theme.at("colors").as_map();
        EXPECT_EQ(*colours.at("text").as_text(), "#102030");
        EXPECT_FALSE(colours.contains("math"));
        EXPECT_EQ(colours.size(), 9u);
        draw->reply.send(script::DrawReply("<svg>" + draw->source + "</svg>"));
    });
    const PluginDiagramRenderer renderer(inbox, "acme.charts", "chart", nullptr);
    const Result<std::string> svg = renderer.render("a: 1", dark_request());
    answering.join();
    ASSERT_TRUE(svg.ok()) << svg.error();
    EXPECT_EQ(*svg, "<svg>a: 1</svg>");
}

TEST(PluginDiagramRenderer, AScriptThatFailsOrIsGoneGivesItsText) {
    {
        auto [inbox, script] = make_channel<script::ScriptMessage>();
        std::thread failing([&script = script] {
            Received<script::ScriptMessage> got = script.recv();
            ASSERT_TRUE(got.has_value());
            std::get<script::msg::DrawBlock>(*got.value).reply.send(script::DrawReply(make_error("no bars")));
        });
        const PluginDiagramRenderer renderer(inbox, "acme.charts", "chart", nullptr);
        const Result<std::string> svg = renderer.render("x", dark_request());
        failing.join();
        ASSERT_FALSE(svg.ok());
        EXPECT_EQ(svg.error(), "no bars");
    }
    {
        auto [inbox, script] = make_channel<script::ScriptMessage>();
        std::thread dropping([&script = script] { (void)script.recv(); });  // the reply is dropped unanswered
        const PluginDiagramRenderer renderer(inbox, "acme.charts", "chart", nullptr);
        const Result<std::string> svg = renderer.render("x", dark_request());
        dropping.join();
        ASSERT_FALSE(svg.ok());
        EXPECT_EQ(svg.error(), script::kNotRunningText);
    }
    {
        Sender<script::ScriptMessage> inbox;
        {
            auto [tx, rx] = make_channel<script::ScriptMessage>();
            inbox = tx;
        }  // the script's end is gone
        const PluginDiagramRenderer renderer(inbox, "acme.charts", "chart", nullptr);
        EXPECT_EQ(renderer.render("x", dark_request()).error(), script::kNotRunningText);
    }
}

TEST(PluginDiagramRenderer, IsNamedByPluginAndLanguageAndNeverTakesABuiltInsBlock) {
    auto counter = std::make_shared<std::atomic<std::uint64_t>>(4);
    auto renderer = std::make_shared<PluginDiagramRenderer>(Sender<script::ScriptMessage>{}, "acme.charts", "Chart", counter);
    EXPECT_EQ(renderer->name(), "acme.charts/Chart");
    EXPECT_TRUE(renderer->accepts("chart"));
    EXPECT_TRUE(renderer->accepts("CHART"));
    EXPECT_FALSE(renderer->accepts("charts"));
    EXPECT_FALSE(renderer->fits_width());
    EXPECT_EQ(renderer->generation(), 4u);
    counter->fetch_add(1);
    EXPECT_EQ(renderer->generation(), 5u);

    auto registry = new_diagram_registry(nullptr);
    register_diagram_renderer(*registry, renderer);
    EXPECT_EQ(renderer_for(*registry, "chart"), renderer);
    auto mermaid = std::make_shared<PluginDiagramRenderer>(Sender<script::ScriptMessage>{}, "acme.charts", "mermaid", counter);
    register_diagram_renderer(*registry, mermaid);
    EXPECT_NE(renderer_for(*registry, "mermaid"), mermaid);
}

struct PluginBlocks : AppFixture {};

TEST_F(PluginBlocks, AnnouncedLanguagesAreDrawnAgainAndLeaveWithThePlugin) {
    build();
    auto [inbox, script] = make_channel<script::ScriptMessage>();
    RunningScript running;
    running.handle.inbox = inbox;
    plugin_table(*app).running_scripts.insert_or_assign("acme.charts", std::move(running));
    // A block asked for before the plugin drew it failed for want of a renderer; it is dropped
    // so the next request queues it again.
    DiagramEntry failed;
    failed.kind = DiagramEntry::Kind::Failed;
    app->diagrams->cache.emplace(7u, failed);

    add_plugin_block_language(*app, "nobody.here", "chart");  // not running: nothing
    EXPECT_FALSE(has_diagram_renderer(*app->diagrams, "chart"));
    add_plugin_block_language(*app, "acme.charts", "chart");
    auto renderer = renderer_for(*app->diagrams, "chart");
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->name(), "acme.charts/chart");
    EXPECT_FALSE(app->diagrams->cache.contains(7u));

    const std::uint64_t before = renderer->generation();
    refresh_plugin_blocks(*app, "acme.charts", "chart");
    EXPECT_EQ(renderer->generation(), before + 1);

    forget_plugin_block_languages(*app, "acme.charts");
    EXPECT_FALSE(has_diagram_renderer(*app->diagrams, "chart"));
    EXPECT_TRUE(plugin_table(*app).block_generations.empty());
}

}  // namespace
}  // namespace tavrik
