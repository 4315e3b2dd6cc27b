#pragma once
// The graph view: a built-in view in an editor tab that draws the vault's notes as dots and
// their links as lines, for the whole vault or around the current note. Pans by dragging empty
// space, zooms with the wheel about the pointer, drags dots, and asks its host to open the note
// of a clicked dot.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/vault/link_lookup.h"
#include "core/vault/vault_index.h"
#include "ui/views/graph/graph_model.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

// A note a view asks its host to open after the frame.
struct OpenRequest {
    std::string path;
    friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
};

// What the host hands a built-in view every frame.
struct ViewContext {
    const Theme& theme;
    const FontFace& face;
    const VaultIndex& index;
    const LinkLookup& links;
    std::optional<std::string> current_note;  // the current note's path as the index keys it
    std::vector<OpenRequest>& open;
};

// What the application registers for a built-in view kind.
struct BuiltinViewKind {
    std::string_view id;
    std::string_view title;
    std::string_view icon;
    std::string_view group;
};
inline constexpr BuiltinViewKind graph_view_kind{"tavrik.graph", "Graph", "graph", "Open"};
// The palette command that opens a view kind: "view.open." and the view id.
std::string view_open_command(std::string_view view_id);

struct GraphVisibleKey {
    std::uint64_t generation = 0;
    bool around = false;
    std::uint8_t depth = 1;
    std::optional<std::string> current;
    friend bool operator==(const GraphVisibleKey&, const GraphVisibleKey&) = default;
};

struct GraphView {
    GraphModel graph;
    bool around = false;
    std::uint8_t depth = 1;  // 1 or 2
    std::vector<std::uint8_t> visible;
    std::optional<GraphVisibleKey> visible_key;
    std::optional<std::string> current_note;
    ImVec2 pan{0, 0};
    float zoom = 1.0f;
    bool fit = true;
    std::optional<std::uint32_t> hovered;
    // Wall time a frame's layout may use; 0 lets every frame run its three iterations.
    double layout_budget_ms = graph_frame_budget_ms;

    // "around:" with an optional "+" and decimal digits worth 0…255 starts around a note at
    // that depth clamped to 1…2; any other text starts on the whole vault.
    static GraphView from_state(std::string_view state);
    std::string state() const;
    std::string title() const { return "Graph"; }

    // One frame over the rest of the current window's content region.
    void show(ViewContext& context);
    // One frame in the given rectangle.
    void show_in(ViewContext& context, const ImRect& rect);
};

// Where a node is drawn, and its dot's radius, in a view rectangle.
ImVec2 graph_screen_position(const GraphView& view, const ImRect& rect, std::uint32_t node);
float graph_node_radius(const GraphView& view, std::uint32_t node);
// The visible node nearest the pointer by (distance - radius) below 4 points; lower index wins
// ties.
std::optional<std::uint32_t> node_at(const GraphView& view, const ImRect& rect, ImVec2 pointer);
// Recomputes the visible set when its key changed or the graph was rebuilt; true when it did.
bool update_visible_set(GraphView& view, std::optional<std::string> current_note);
// Zooms by factor about the pointer: the world point under it stays under it.
void zoom_graph_about(GraphView& view, const ImRect& rect, ImVec2 pointer, float factor);
// Frames the visible nodes in the rectangle; nothing changes with no visible node.
void fit_graph(GraphView& view, const ImRect& rect);
// "n notes, m links" or the around scope's sentences.
std::string graph_status_text(const GraphView& view);

}  // namespace tavrik
