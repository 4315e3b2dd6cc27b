#include "ui/views/graph/graph_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

std::string view_open_command(std::string_view view_id) {
    return "view.open." + std::string(view_id);
}

GraphView GraphView::from_state(std::string_view state) {
    GraphView view;
    constexpr std::string_view prefix = "around:";
    if (!state.starts_with(prefix)) return view;
    std::string_view digits = state.substr(prefix.size());
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return view;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value > 255) return view;
    view.around = true;
    view.depth = static_cast<std::uint8_t>(std::clamp(value, 1u, 2u));
    return view;
}

std::string GraphView::state() const {
    return around ? "around:" + std::to_string(depth) : std::string();
}

ImVec2 graph_screen_position(const GraphView& view, const ImRect& rect, std::uint32_t node) {
    const GraphPoint p = view.graph.nodes[node].position;
    return rect.GetCenter() + view.pan + ImVec2(p.x, p.y) * view.zoom;
}

float graph_node_radius(const GraphView& view, std::uint32_t node) {
    const float z = std::clamp(view.zoom, 0.5f, 1.6f);
    const double degree = static_cast<double>(view.graph.nodes[node].degree);
    return std::min(3.0f + 1.8f * static_cast<float>(std::sqrt(degree)), 14.0f) * z;
}

namespace {

bool node_visible(const GraphView& view, std::size_t i) {
    return i < view.visible.size() && view.visible[i] != 0;
}

}  // namespace

std::optional<std::uint32_t> node_at(const GraphView& view, const ImRect& rect, ImVec2 pointer) {
    std::optional<std::uint32_t> best;
    float best_value = 4.0f;
    for (std::uint32_t i = 0; i < view.graph.nodes.size(); ++i) {
        if (!node_visible(view, i)) continue;
        const ImVec2 at = graph_screen_position(view, rect, i);
        const ImVec2 d = pointer - at;
        const float value = std::sqrt(d.x * d.x + d.y * d.y) - graph_node_radius(view, i);
        if (value < best_value) {
            best_value = value;
            best = i;
        }
    }
    return best;
}

bool update_visible_set(GraphView& view, std::optional<std::string> current_note) {
    GraphVisibleKey key;
    key.generation = view.graph.generation;
    key.around = view.around;
    key.depth = view.around ? view.depth : 0;
    if (view.around) key.current = std::move(current_note);
    if (view.visible_key && *view.visible_key == key && !view.graph.visible_stale) return false;

    const std::size_t n = view.graph.nodes.size();
    view.visible.assign(n, view.around ? 0 : 1);
    view.current_note = key.current;
    if (view.around && key.current) {
        std::optional<std::uint32_t> start;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (view.graph.nodes[i].path == *key.current) {
                start = i;
                break;
            }
        }
        if (start) {
            // Breadth-first over the neighbour lists, links in both directions.
            std::vector<std::uint8_t> hops(n, 255);
            std::deque<std::uint32_t> queue{*start};
            hops[*start] = 0;
            view.visible[*start] = 1;
            while (!queue.empty()) {
                const std::uint32_t at = queue.front();
                queue.pop_front();
                if (hops[at] >= view.depth) continue;
                for (std::uint32_t next : view.graph.neighbours[at]) {
                    if (hops[next] != 255) continue;
                    hops[next] = static_cast<std::uint8_t>(hops[at] + 1);
                    view.visible[next] = 1;
                    queue.push_back(next);
                }
            }
        }
    }
    view.visible_key = std::move(key);
    view.graph.visible_stale = false;
    view.graph.heat = std::max(view.graph.heat, graph_rebuild_heat);
    view.fit = true;
    return true;
}

void zoom_graph_about(GraphView& view, const ImRect& rect, ImVec2 pointer, float factor) {
    if (factor == 1.0f || !std::isfinite(factor)) return;
    view.fit = false;
    const float old_zoom = view.zoom;
    const float new_zoom = std::clamp(old_zoom * factor, 0.1f, 4.0f);
    const ImVec2 a = pointer - rect.GetCenter();
    view.pan = a - (a - view.pan) / old_zoom * new_zoom;
    view.zoom = new_zoom;
}

void fit_graph(GraphView& view, const ImRect& rect) {
    bool any = false;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (std::size_t i = 0; i < view.graph.nodes.size(); ++i) {
        if (!node_visible(view, i)) continue;
        const GraphPoint p = view.graph.nodes[i].position;
        if (!any) {
            min_x = max_x = p.x;
            min_y = max_y = p.y;
            any = true;
        } else {
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    }
    if (!any) return;
    const float w = std::max(max_x - min_x, 1.0f);
    const float h = std::max(max_y - min_y, 1.0f);
    const float zoom = std::min((rect.GetWidth() - 120.0f) / w, (rect.GetHeight() - 120.0f) / h);
    view.zoom = std::clamp(zoom, 0.15f, 2.0f);
    const ImVec2 centre((min_x + max_x) * 0.5f, (min_y + max_y) * 0.5f);
    view.pan = centre * -view.zoom;
}

std::string graph_status_text(const GraphView& view) {
    if (view.around && !view.current_note) return "Open a note, and this shows the notes around it";
    std::size_t n = 0;
    std::optional<std::uint32_t> only;
    for (std::uint32_t i = 0; i < view.visible.size(); ++i) {
        if (view.visible[i]) {
            ++n;
            only = i;
        }
    }
    if (view.around && n == 1) return view.graph.nodes[*only].label + " links with no other note";
    std::size_t m = 0;
    for (const auto& [a, b] : view.graph.edges) {
        if (node_visible(view, a) && node_visible(view, b)) ++m;
    }
    return std::to_string(n) + (n == 1 ? " note, " : " notes, ") + std::to_string(m) + (m == 1 ? " link" : " links");
}

namespace {

// Every channel, alpha included, at a quarter, to the nearest whole value.
Color32 quarter(Color32 c) {
    auto q = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v / 4.0)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Color32 with_opacity(Color32 c, float opacity) { return c.scaled(opacity); }

bool is_neighbour(const GraphView& view, std::uint32_t of, std::uint32_t node) {
    const auto& list = view.graph.neighbours[of];
    return std::find(list.begin(), list.end(), node) != list.end();
}

float wheel_amount() {
    float amount = 0.0f;
    for (const InputEvent& e : gui().events()) {
        if (e.kind == InputEvent::Kind::Scroll) amount += e.delta.y;
    }
    return amount;
}

}  // namespace

void GraphView::show(ViewContext& context) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    show_in(context, ImRect(min, min + ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f))));
}

void GraphView::show_in(ViewContext& context, const ImRect& rect) {
    const Theme& theme = context.theme;
    const KitContext kit{theme, context.face};
    GuiContext& g = gui();

    // 1, 2: rebuild check and visible set.
    rebuild_graph(graph, context.index, context.links);
    update_visible_set(*this, context.current_note);

    // 3: the whole rectangle senses clicks and drags.
    // The toolbar drawn later takes the pointer over its own controls.
    ImGui::SetNextItemAllowOverlap();
    Response response = interact(rect, make_id("tavrik-graph"), Sense::click_and_drag());
    const float top = rect.Min.y + 14.0f;
    const ImRect scope_rect(ImVec2(rect.Min.x + 16.0f, top), ImVec2(rect.Min.x + 16.0f + 240.0f, top + 30.0f));
    const ImRect depth_rect(ImVec2(scope_rect.Min.x + 250.0f, top), ImVec2(scope_rect.Min.x + 250.0f + 150.0f, top + 30.0f));
    const ImRect fit_rect(ImVec2(rect.Max.x - 16.0f - 30.0f, top), ImVec2(rect.Max.x - 16.0f, top + 30.0f));
    const ImVec2 press = ImGui::GetIO().MouseClickedPos[0];
    if (scope_rect.Contains(press) || (around && depth_rect.Contains(press)) || fit_rect.Contains(press)) {
        response.clicked = response.dragged = response.drag_started = false;
    }

    // 4: layout.
    if (graph.heat > 0.0f && graph_layout_step(graph, visible, layout_budget_ms) > 0) g.request_repaint();

    // 5: fit while the layout moves.
    if (fit) {
        fit_graph(*this, rect);
        fit = graph.heat > 0.0f;
    }

    // 6: hover.
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    const bool pointer_inside = rect.Contains(pointer);
    if (graph.dragged) {
        hovered = graph.dragged;
    } else if (pointer_inside) {
        hovered = node_at(*this, rect, pointer);
    } else {
        hovered.reset();
    }

    // 7: pointer actions.
    if (response.drag_started) {
        graph.dragged = node_at(*this, rect, ImGui::GetIO().MouseClickedPos[0]);
        if (graph.dragged) hovered = graph.dragged;
    }
    if (response.dragged) {
        if (graph.dragged) {
            GraphPoint& p = graph.nodes[*graph.dragged].position;
            p.x += response.drag_delta.x / zoom;
            p.y += response.drag_delta.y / zoom;
            graph.heat = std::max(graph.heat, graph_rebuild_heat);
            g.request_repaint();
        } else {
            pan += response.drag_delta;
            fit = false;
        }
    }
    if (response.drag_stopped) graph.dragged.reset();
    if (response.hovered && pointer_inside) {
        const float factor = std::exp(0.002f * wheel_amount());
        zoom_graph_about(*this, rect, pointer, factor);
    }
    if (response.clicked && hovered && !graph.dragged) {
        context.open.push_back({graph.nodes[*hovered].path});
    }
    if (response.dragged) {
        g.set_cursor(CursorIcon::Grabbing);
    } else if (hovered) {
        g.set_cursor(CursorIcon::PointingHand);
    }

    // 8: drawing, clipped to the view.
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->PushClipRect(rect.Min, rect.Max, true);
    const std::size_t n = graph.nodes.size();
    for (const auto& [a, b] : graph.edges) {
        if (!node_visible(*this, a) || !node_visible(*this, b)) continue;
        const bool touches = hovered && (*hovered == a || *hovered == b);
        Color32 colour;
        float width = 1.0f;
        if (touches) {
            colour = with_opacity(theme.accent, 0.8f);
            width = 1.5f;
        } else {
            colour = with_opacity(theme.text_faint, hovered ? 0.12f : 0.45f);
        }
        painter->AddLine(graph_screen_position(*this, rect, a), graph_screen_position(*this, rect, b),
                         colour.to_imgui(), width);
    }
    const ImRect dot_area(rect.Min - ImVec2(20, 20), rect.Max + ImVec2(20, 20));
    std::optional<std::uint32_t> current_node;
    if (around && current_note) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (graph.nodes[i].path == *current_note) current_node = i;
        }
    }
    auto faded = [&](std::uint32_t i) {
        return hovered && *hovered != i && !is_neighbour(*this, *hovered, i);
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!node_visible(*this, i)) continue;
        const ImVec2 at = graph_screen_position(*this, rect, i);
        if (!dot_area.Contains(at)) continue;
        const float r = graph_node_radius(*this, i);
        Color32 colour = hovered && *hovered == i ? theme.accent : graph.nodes[i].colour.value_or(theme.text_muted);
        if (faded(i)) colour = quarter(colour);
        painter->AddCircleFilled(at, r, colour.to_imgui());
        if (current_node && *current_node == i) painter->AddCircle(at, r + 3.0f, theme.accent.to_imgui(), 0, 1.5f);
    }
    std::uint64_t largest_degree = 0;
    for (const GraphNode& node : graph.nodes) largest_degree = std::max(largest_degree, node.degree);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!node_visible(*this, i)) continue;
        const ImVec2 at = graph_screen_position(*this, rect, i);
        if (!rect.Contains(at)) continue;
        bool labelled = false;
        if (hovered) {
            labelled = *hovered == i || is_neighbour(*this, *hovered, i);
        } else if (zoom > 1.1f) {
            labelled = true;
        } else {
            labelled = (current_node && *current_node == i) ||
                       (largest_degree >= 3 && graph.nodes[i].degree * 2 >= largest_degree);
        }
        if (!labelled) continue;
        Color32 colour = hovered && *hovered == i ? theme.heading : theme.text_muted;
        if (faded(i)) colour = quarter(colour);
        GalleyPtr label = layout_face_text(context.face, graph.nodes[i].label, colour, false, 12.0f, 500.0f, 180.0f);
        const float r = graph_node_radius(*this, i);
        paint_galley(painter, ImVec2(at.x - label->size().x * 0.5f, at.y + r + 3.0f), label, colour);
    }
    painter->PopClipRect();

    // 9: toolbar.
    static const std::vector<std::string> scopes = {"Whole vault", "Around a note"};
    if (auto pick = segmented_choice(kit, scope_rect, make_id("around"), scopes, around ? 1 : 0)) {
        around = *pick == 1;
        depth = 1;
    }
    if (around) {
        static const std::vector<std::string> depths = {"1 link", "2 links"};
        if (auto pick = segmented_choice(kit, depth_rect, make_id("depth"), depths, depth == 2 ? 1 : 0)) {
            depth = static_cast<std::uint8_t>(*pick + 1);
        }
    }
    const Response fit_button = icon_button(theme, fit_rect, make_id("fit"), Icon(IconKind::Fit));
    show_tooltip(kit, fit_button, "Fit to the window");
    if (fit_button.clicked) fit_graph(*this, rect);

    // 10: status.
    GalleyPtr status = layout_face_text(context.face, graph_status_text(*this), theme.text_faint, false, 12.0f, 450.0f,
                                        std::max(rect.GetWidth() - 32.0f, 1.0f));
    paint_galley(ImGui::GetWindowDrawList(), ImVec2(rect.Min.x + 16.0f, rect.Max.y - 14.0f - status->size().y), status,
                 theme.text_faint);
}

}  // namespace tavrik
