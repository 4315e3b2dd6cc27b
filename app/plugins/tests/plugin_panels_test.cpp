// A plugin's side panel is drawn for what is in front: its view is asked for with the note in
// front, again after that note is edited, and with no note when a board is in front.

#include <gtest/gtest.h>

#include <algorithm>

#include <imgui_internal.h>

#include "app/notes/documents/note_tabs.h"
#include "app/plugins/host_requests.h"
#include "app/plugins/plugin_surfaces.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/view_pump.h"
#include "app/process/record/app.h"
#include "app/tests/app_fixture.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "app/tests/stood_in_script.h"

namespace tavrik {
namespace {

struct PluginPanelsTest : AppFixture {
    StoodInScript script;
    double now = 100.0;

    void SetUp() override {
        AppFixture::SetUp();
        testing_app::write_file(vault / "Plans.canvas", R"({"nodes":[],"edges":[]})");
        build();
        settle();
        const PluginManifest m = test_plugin_manifest("a.panel", {Permission::Ui, Permission::NotesRead});
        PluginTable& table = plugin_table(*app);
        table.installed_plugins.push_back(InstalledPlugin{.path = homes.root / "plugins" / "a.panel", .loaded = m});
        grant_plugin(table.grants, m);
        script = stand_in_script(table, "a.panel");
        ASSERT_TRUE(handle_host_request(
            *app, "a.panel", script::req::AddSurface{"side", "Side", std::nullopt, false, script::PluginSurfaceKind::Panel},
            now));
    }

    // Draws the panel once, lets the asked-for view go out, and gives the renders its script got.
    std::vector<script::msg::Render> draw_panel() {
        const std::vector<PanelKind>& panels = plugin_panels(*app);
        const auto side = std::find_if(panels.begin(), panels.end(), [](const PanelKind& p) { return p.id == "a.panel/side"; });
        EXPECT_NE(side, panels.end());
        if (side == panels.end()) return {};
        const PanelKind panel = *side;
        h.frame([&] { EXPECT_TRUE(show_plugin_panel(*app, panel, ImRect(0, 0, 300, 400))); });
        now += 1.0;
        pump_plugin_views(*app, now);
        std::vector<script::msg::Render> out;
        for (script::ScriptMessage& message : script.take_messages())
            if (auto* render = std::get_if<script::msg::Render>(&message)) out.push_back(std::move(*render));
        // Answered as the script answers: the view under the key and the note it was drawn for.
        for (const script::msg::Render& render : out) {
            std::optional<std::filesystem::path> item;
            if (render.context) item = render.context->path;
            EXPECT_TRUE(handle_host_request(*app, "a.panel",
                                            script::req::BuiltView{render.ticket, render.key, item, PlainData(ValueList{})},
                                            now));
        }
        return out;
    }
};

TEST_F(PluginPanelsTest, ItsViewIsAskedForWithTheNoteInFrontAndNoneForABoard) {
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, now);
    ASSERT_TRUE(app->current_note);
    OpenNote& note = app->notes[*app->current_note];
    std::vector<script::msg::Render> sent = draw_panel();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, "side");
    ASSERT_TRUE(sent[0].context) << "a panel beside a note is drawn for that note";
    EXPECT_EQ(sent[0].context->path, note.path);
    EXPECT_EQ(sent[0].context->text, "# Welcome\n\nHello #start\n");
    EXPECT_TRUE(draw_panel().empty()) << "drawn again unchanged, nothing is asked again";

    note.editor.doc.insert_text("more ");
    sent = draw_panel();
    ASSERT_EQ(sent.size(), 1u) << "an edit of the note asks for the view again";
    ASSERT_TRUE(sent[0].context);
    EXPECT_EQ(sent[0].context->text, note.editor.doc.rope().to_string());

    open_document(*app, vault / "Plans.canvas", true, OpenOptions{}, now);
    ASSERT_EQ(app->boards.size(), 1u);
    sent = draw_panel();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].context) << "with a board in front no note is";
}

}  // namespace
}  // namespace tavrik
