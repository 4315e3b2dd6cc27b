// The sidebar in a real window under a virtual X server, over a vault folder.
//   ui_sidebar_probe --shot VAULT PNG      draws the sidebar, writes a screenshot and checks that
//                                          rows are where the layout put them
//   ui_sidebar_probe --drag VAULT SECONDS  prints "row NAME X Y" for each row and "ready", then
//                                          "action MoveInto DRAGGED FOLDER" for each move asked
//                                          for; ends after one or when the time is up

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"
#include "ui/shell/sidebar/row_look.h"
#include "ui/shell/sidebar/sidebar_panel.h"
#include "ui/shell/sidebar/tree_rows.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

struct Probe {
    explicit Probe(std::filesystem::path root) : fs(root), tree(read_vault_tree(fs)) {
        index_notes(tree.nodes);
        ctx.vault_root = root;
        ctx.fs = &fs;
        ctx.tree = &tree.nodes;
        ctx.index = &index;
        tags = sorted_tags(index);
        ctx.tags = tags;
        ctx.tag_count = ctx.tags.size();
        ctx.theme = &theme;
        ctx.face = &face;
    }
    void index_notes(const std::vector<VaultTreeNode>& nodes) {
        for (const VaultTreeNode& n : nodes) {
            if (n.children) {
                index_notes(*n.children);
            } else if (is_note_path(n.path.native())) {
                std::ifstream in(n.path.fs_path());
                std::stringstream text;
                text << in.rdbuf();
                update_note_entry(index, n.path, text.str());
            }
        }
    }
    void draw(Window& window) {
        const ImVec2 screen = window.gui().screen_size();
        sidebar_panel(ImRect(0, 0, state.width, screen.y), state, ctx, actions);
        sidebar_resize_edge(ImRect(0, 0, state.width, screen.y), state, theme);
    }

    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    DiskFs fs;
    VaultTree tree;
    VaultIndex index;
    std::vector<TagCount> tags;  // what ctx.tags shows
    SidebarState state;
    SidebarContext ctx;
    std::vector<SidebarAction> actions;
};

int colour_gap(std::uint32_t pixel, Color want) {
    const int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF),
              b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
}

std::optional<ImRect> painted(Window& window, std::string_view text) {
    for (const PaintedText& p : window.gui().painted_text())
        if (p.text == text) return p.rect;
    return std::nullopt;
}

int run_shot(Window& window, Probe& probe, const std::string& png) {
    window.set_capture(true);
    window.gui().log_painted_text = true;
    const Color fill = sidebar_fill(probe.theme, nullptr).to_straight();
    window.set_clear_color([] { return std::array<float, 4>{0, 0, 0, 1}; });
    for (int i = 0; i < 4; ++i) window.frame([&] { probe.draw(window); });
    const std::vector<std::string> rows = visible_tree_paths(probe.ctx.items(), nullptr, probe.state, probe.ctx);
    keep_gl_driver_loaded();
    const Screenshot shot = window.screenshot();
    if (auto written = shot.write_png(png); !written) {
        std::fprintf(stderr, "ui_sidebar_probe: %s\n", written.error().c_str());
        return 1;
    }
    const ImVec2 screen = window.gui().screen_size();
    const float sx = static_cast<float>(shot.width) / screen.x;
    const float sy = static_cast<float>(shot.height) / screen.y;
    auto at = [&](float x, float y) { return shot.pixel(static_cast<int>(x * sx), static_cast<int>(y * sy)); };
    int failures = 0;
    if (colour_gap(at(6, 300), fill) > 10) {
        std::fprintf(stderr, "ui_sidebar_probe: no sidebar fill at its left edge (#%08x)\n", at(6, 300));
        ++failures;
    }
    if (colour_gap(at(probe.state.width + 40, 300), fill) <= 10) {
        std::fprintf(stderr, "ui_sidebar_probe: the sidebar's fill reaches past its edge\n");
        ++failures;
    }
    // Each row's label: at the height the layout gives it (below the header and the Notes
    // heading, 28 points a row) and with ink in the screenshot.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const VaultTreeNode* node = find_tree_node(probe.ctx.items(), rows[i]);
        std::string label = node->name;
        if (const VaultTreeNode* note = folder_note_of(*node))
            label = note_title(probe.index, note->path).value_or(label);
        const auto rect = painted(window, label);
        const float want = 50.0f + 26.0f + 28.0f * static_cast<float>(i) + 14.0f;
        if (!rect || std::abs(rect->GetCenter().y - want) > 1.0f) {
            std::fprintf(stderr, "ui_sidebar_probe: row %s at %.1f, the layout says %.1f\n", label.c_str(),
                         rect ? rect->GetCenter().y : -1.0f, want);
            ++failures;
            continue;
        }
        int ink = 0;
        for (float y = rect->Min.y; y < rect->Max.y; y += 1.0f)
            for (float x = rect->Min.x; x < rect->Max.x; x += 1.0f)
                if (colour_gap(at(x, y), fill) > 60) ++ink;
        if (ink < 5) {
            std::fprintf(stderr, "ui_sidebar_probe: no ink in row %s\n", label.c_str());
            ++failures;
        }
        std::printf("row %s %.0f\n", label.c_str(), rect->GetCenter().y);
    }
    if (failures == 0) std::printf("ui_sidebar_probe: %zu rows checked\n", rows.size());
    return failures == 0 ? 0 : 1;
}

int run_drag(Window& window, Probe& probe, double seconds) {
    window.gui().log_painted_text = true;
    window.frame([&] { probe.draw(window); });
    window.frame([&] { probe.draw(window); });
    for (const PaintedText& p : window.gui().painted_text())
        std::printf("row %s %.0f %.0f\n", p.text.c_str(), p.rect.GetCenter().x, p.rect.GetCenter().y);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && !window.should_close()) {
        window.frame([&] { probe.draw(window); });
        for (const SidebarAction& a : probe.actions) {
            if (const auto* move = std::get_if<sidebar_action::MoveInto>(&a)) {
                std::printf("action MoveInto %s %s\n", move->dragged.c_str(), move->folder.c_str());
                std::fflush(stdout);
                return 0;
            }
        }
        probe.actions.clear();
        window.wait(0.02);
    }
    return 1;
}

}  // namespace

int ui_sidebar_probe_main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "--shot" && std::string(argv[1]) != "--drag")) {
        std::fprintf(stderr, "usage: ui_sidebar_probe --shot VAULT PNG | --drag VAULT SECONDS\n");
        return 2;
    }
    const std::string mode = argv[1];
    auto opened = open_tool_window("ui_sidebar_probe", tool_window_options("tavrik sidebar probe", 900, 640));
    if (!opened) return 1;
    Probe probe(std::filesystem::absolute(argv[2]));
    probe.ctx.hidden.insert((probe.ctx.vault_root.value() / "Hidden").string());
    if (mode == "--shot") return run_shot(*opened, probe, argv[3]);
    return run_drag(*opened, probe, std::atof(argv[3]));
}
