#include "editor/board/board_paint.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "editor/board/board_geometry.h"
#include "editor/board/board_ui.h"
#include "editor/drawing/dashed_lines.h"
#include "editor/layout/line_figures.h"
#include "editor/queries/board_queries.h"
#include "fs/fs.h"
#include "fs/vault_path.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

void paint_placeholder_lines(ImDrawList* dl, const ImRect& r, std::size_t count, const Theme& theme) {
    const float f = std::clamp(0.08f * r.GetHeight(), 1.0f, 6.0f);
    const float g = std::min(0.08f * r.GetWidth(), 12.0f);
    const float w = r.GetWidth() - 2 * g;
    const float widths[] = {0.9f, 0.7f, 0.8f, 0.5f};
    const std::size_t bars = std::clamp<std::size_t>(count, 1, 4);
    for (std::size_t k = 0; k < bars; ++k) {
        const float top = r.Min.y + g + static_cast<float>(k) * 2.2f * f;
        if (top + f > r.Max.y - g) break;
        // A bar under 3 pixels tall can't show its rounding: it is painted square.
        fill(dl, ImRect(r.Min.x + g, top, r.Min.x + g + widths[k] * w, top + f), f < 3.0f ? 0.0f : std::round(f / 2),
             theme.text_faint.scaled(0.35f));
    }
}

void paint_card_header(const Paint& p, const ImRect& r, Icon icon, std::string_view title, std::string_view subtitle) {
    if (p.t < 7) {
        paint_placeholder_lines(p.dl, r, 2, p.theme);
        return;
    }
    const float u = p.t / 16.0f, pad = 14.0f * u;
    const float side = 16.0f * std::max(u, 0.8f);
    const ImRect box(ImVec2(r.Min.x + pad, r.Min.y + pad), ImVec2(r.Min.x + pad + side, r.Min.y + pad + side));
    kit_icon(p.theme, p.dl, icon, box, p.theme.accent);
    const float x = box.Max.x + 10.0f * u;
    GalleyPtr head = face_text(p.kit, title, std::max(std::round(15.0f * u), 8.0f), 600.0f, p.theme.heading,
                               std::max(r.Max.x - pad - x, 10.0f));
    draw_text(p.dl, head, ImVec2(x, box.GetCenter().y - height_of(head) / 2), p.theme.heading);
    GalleyPtr sub = face_text(p.kit, subtitle, std::max(std::round(12.0f * u), 7.0f), 400.0f, p.theme.text_faint,
                              std::max(r.GetWidth() - 2 * pad, 10.0f));
    const float y = box.GetCenter().y + height_of(head) / 2 + 6.0f * u;
    if (y + height_of(sub) < r.Max.y - 4) draw_text(p.dl, sub, ImVec2(r.Min.x + pad, y), p.theme.text_faint);
}

// A picture file's card: the picture fitted and centred in `r`, the placeholder colour while it
// loads, or a header with the store's failure text.
void paint_picture_card(const Paint& p, const ImRect& r, note_layout::PictureSource* pictures, std::string_view path,
                        Color32 placeholder) {
    const auto radius = [](float v) { return std::min(std::round(std::max(v, 0.0f)), 255.0f); };
    note_layout::PictureState look;
    if (pictures) look = pictures->picture(path, std::nullopt);
    else look = {note_layout::PictureState::Kind::Failed, 0, 0, std::string(note_layout::no_picture_store), nullptr};
    if (look.kind == note_layout::PictureState::Kind::Failed) {
        const std::size_t slash = path.rfind('/');
        paint_card_header(p, r, Icon(IconKind::Image), slash == std::string_view::npos ? path : path.substr(slash + 1),
                          look.error);
        return;
    }
    if (look.kind != note_layout::PictureState::Kind::Ready || !look.texture) {
        fill(p.dl, r, radius(p.r), placeholder);
        return;
    }
    const float k = std::min(r.GetWidth() / std::max(look.width, 1.0f), r.GetHeight() / std::max(look.height, 1.0f));
    const ImVec2 size(look.width * k, look.height * k);
    const ImVec2 at = r.GetCenter() - size * 0.5f;
    p.dl->AddImageRounded(look.texture->id(), at, at + size, ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE,
                          radius(p.r - 1.0f));
}

std::string url_host(std::string_view url) {
    std::string_view rest = url;
    if (const std::size_t at = rest.find("://"); at != std::string_view::npos) rest = rest.substr(at + 3);
    return std::string(rest.substr(0, rest.find('/')));
}

void paint_card_text(const Paint& p, const ImRect& c, std::string_view text) {
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (text.substr(start, end - start).find_first_not_of(" \t\r") != std::string_view::npos) ++lines;
        start = end + 1;
    }
    if (p.t < 7) {
        paint_placeholder_lines(p.dl, c, std::min<std::size_t>(lines, 4), p.theme);
        return;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        GalleyPtr hint = plain_text("Double-click to write", p.t * 0.85f, p.theme.text_faint, c.GetWidth());
        draw_text(p.dl, hint, c.GetCenter() - ImVec2(width_of(hint), height_of(hint)) * 0.5f, p.theme.text_faint);
        return;
    }
    const float pad = std::max(p.t * 0.6f, 2.0f);
    GalleyPtr body = plain_text(text, p.t, p.theme.text, std::max(c.GetWidth() - 2 * pad, 1.0f));
    p.dl->PushClipRect(c.Min, c.Max, true);
    draw_text(p.dl, body, c.Min + ImVec2(pad, pad), p.theme.text);
    p.dl->PopClipRect();
}

// A card's face and border colours and its border's width.
struct CardLook {
    Color32 face, ink;
    float stroke;
    bool opaque() const { return face.a == 255 && ink.a == 255; }
};

CardLook card_look(const Theme& theme, const BoardNode& card) {
    const std::optional<Color32> c = resolve_board_color(card.color);
    Color32 face = theme.raised;
    if (c) {
        const Color32 a = theme.raised.scaled(0.9f), b = c->scaled(0.1f);
        auto add = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(std::min(255, x + y)); };
        face = Color32{add(a.r, b.r), add(a.g, b.g), add(a.b, b.b), add(a.a, b.a)};
    }
    return {face, c.value_or(theme.border), c ? 1.5f : 1.0f};
}

// Which dots of the grid (by column, then row) a card painted later covers: an opaque one,
// by more than its corners' rounding and the dot's size. Those dots are not sent.
std::vector<char> dots_under_cards(const BoardView& view, const Paint& p, double x0, double y0, double step,
                                   long columns, long rows) {
    std::vector<char> under(static_cast<std::size_t>(columns * rows), 0);
    std::vector<std::uint32_t> near;
    view_plain_cards_near(view, world_box_under(view, p.rect, p.rect, 0.0f), near);
    const float margin = p.r + 1.0f;
    // The dots from lo to hi along one axis; none when they miss the view (or aren't numbers).
    const auto index_range = [](double lo, double hi, double origin, double step, long count) {
        const double first = std::max(std::ceil((lo - origin) / step), 0.0);
        const double last = std::min(std::floor((hi - origin) / step), double(count - 1));
        if (!(first <= last)) return std::pair<long, long>(0, -1);
        return std::pair<long, long>(static_cast<long>(first), static_cast<long>(last));
    };
    for (const std::uint32_t at : near) {
        const BoardNode& card = view.board.nodes[at];
        if (std::holds_alternative<GroupCard>(card.kind) || view.editing_card == card.id) continue;
        if (!card_look(p.theme, card).opaque()) continue;
        const ImRect r = card_screen_rect(view, p.rect, card);
        const auto [i0, i1] = index_range(double(r.Min.x) + margin, double(r.Max.x) - margin, x0, step, columns);
        const auto [j0, j1] = index_range(double(r.Min.y) + margin, double(r.Max.y) - margin, y0, step, rows);
        for (long i = i0; i <= i1; ++i)
            for (long j = j0; j <= j1; ++j) under[static_cast<std::size_t>(i * rows + j)] = 1;
    }
    return under;
}

}  // namespace

// The dots are counted across the view and each placed from its own number, in doubles: far
// from the origin, adding the spacing to a float coordinate can leave it where it was.
void paint_grid(const BoardView& view, const Paint& p) {
    float g = 20.0f;
    while (g * view.zoom < 20.0f) g *= 2.0f;
    const double zoom = view.zoom, step = double(g) * zoom;
    const ImVec2 mid = p.rect.GetCenter();
    const auto first_screen = [&](double centre, double screen_mid, double screen_min) {
        const double world_min = centre + (screen_min - screen_mid) / zoom;
        return screen_mid + (std::ceil(world_min / g) * g - centre) * zoom;
    };
    const double x0 = first_screen(view.centre.x, mid.x, p.rect.Min.x);
    const double y0 = first_screen(view.centre.y, mid.y, p.rect.Min.y);
    if (!std::isfinite(x0) || !std::isfinite(y0)) return;
    const auto columns = static_cast<long>(std::max(0.0, std::ceil((p.rect.Max.x - x0) / step)));
    const auto rows = static_cast<long>(std::max(0.0, std::ceil((p.rect.Max.y - y0) / step)));
    const Color32 c = p.theme.text_faint.scaled(0.28f);
    const std::vector<char> under = dots_under_cards(view, p, x0, y0, step, columns, rows);
    TriangleMesh mesh;
    for (long i = 0; i < columns; ++i) {
        const auto x = static_cast<float>(x0 + double(i) * step);
        for (long j = 0; j < rows; ++j) {
            if (under[static_cast<std::size_t>(i * rows + j)]) continue;
            const auto y = static_cast<float>(y0 + double(j) * step);
            const auto base = static_cast<std::uint32_t>(mesh.positions.size());
            mesh.vertex(ImVec2(x - 0.8f, y - 0.8f), c);
            mesh.vertex(ImVec2(x + 0.8f, y - 0.8f), c);
            mesh.vertex(ImVec2(x + 0.8f, y + 0.8f), c);
            mesh.vertex(ImVec2(x - 0.8f, y + 0.8f), c);
            mesh.triangle(base, base + 1, base + 2);
            mesh.triangle(base, base + 2, base + 3);
        }
    }
    paint_mesh(p.dl, mesh);
}

void paint_groups(const BoardView& view, const Paint& p) {
    const float band = std::clamp(view.zoom, 0.6f, 1.6f) * 28.0f;
    const float radius = std::round(std::clamp(view.zoom * 12.0f, 2.0f, 14.0f));
    std::vector<std::uint32_t> near;
    view_groups_near(view, world_box_under(view, p.rect, p.rect, band), near);
    std::vector<std::pair<std::uint32_t, ImRect>> shown;
    const BoardNode* below = nullptr;  // the group shown last, when it lies just beneath
    for (const std::uint32_t at : near) {
        const BoardNode& card = view.board.nodes[at];
        if (!std::holds_alternative<GroupCard>(card.kind)) continue;
        // A group of the same place and size as the one just beneath it covers that one on
        // screen, as groups_to_paint would find: it takes its place without being measured.
        if (below && below == &card - 1 && card.x == below->x && card.y == below->y && card.width == below->width &&
            card.height == below->height) {
            shown.back().first = at;
            below = &card;
            continue;
        }
        below = nullptr;
        const ImRect r = card_screen_rect(view, p.rect, card);
        if (ImRect(r.Min - ImVec2(0, band), r.Max).Overlaps(p.rect)) {
            shown.emplace_back(at, r);
            below = &card;
        }
    }
    // Deep nests and stacks of groups paint a bounded amount (groups_to_paint).
    for (const GroupPaint& paint : groups_to_paint(shown)) {
        const BoardNode& card = view.board.nodes[paint.at];
        const auto* group = std::get_if<GroupCard>(&card.kind);
        const ImRect r = card_screen_rect(view, p.rect, card);
        const std::optional<Color32> c = resolve_board_color(card.color);
        if (paint.fill) fill(p.dl, r, radius, c ? c->scaled(0.09f) : p.theme.text.scaled(0.035f));
        outline(p.dl, r, radius, 1.0f, c ? *c : p.theme.border);
        const bool editing = view.label_edit && view.label_edit->target == LabelTarget{LabelKind::Group, card.id};
        const float label_bottom = r.Min.y - std::min(view.zoom, 1.0f) * 4;
        // A label wholly above or right of the view is not laid out.
        if (!paint.label || editing || view.zoom < 0.2f || label_bottom < p.rect.Min.y || r.Min.x + 2 > p.rect.Max.x)
            continue;
        const bool named = group->label && !group->label->empty();
        const Color32 ink = named ? (c ? *c : p.theme.text_muted) : p.theme.text_faint;
        GalleyPtr label = face_text(p.kit, named ? *group->label : "Group",
                                    std::round(std::clamp(view.zoom, 0.6f, 1.6f) * 15.0f), 600.0f, ink,
                                    std::max(r.GetWidth(), 120.0f));
        draw_text(p.dl, label, ImVec2(r.Min.x + 2, label_bottom - height_of(label)), ink);
    }
}

// Drops the points within 2 pixels of the last one kept (never the ends): nothing a person sees,
// and a zoomed-out board's short curves would otherwise draw their nine points in a few pixels.
void thin_polyline(std::vector<ImVec2>& line) {
    if (line.size() <= 2) return;
    std::size_t kept = 0;
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        const ImVec2 d = line[i] - line[kept];
        if (d.x * d.x + d.y * d.y >= 4.0f) line[++kept] = line[i];
    }
    line[++kept] = line.back();
    line.resize(kept + 1);
}

// Whether every point of the line, at its width, lies under the arrowhead that draw_arrowhead
// paints at `tip` (grown half a pixel past its edges): between cards closer than the head is
// long, the line is all covered by it.
bool under_arrowhead(const std::vector<ImVec2>& line, float width, ImVec2 tip, ImVec2 direction, float size) {
    const float len = std::hypot(direction.x, direction.y);
    if (line.empty() || !(len > 0.0f) || !(size > 0.0f)) return false;
    const ImVec2 u = direction / len, n(u.y, -u.x);
    // A side edge's inward distance per unit of (half width - offset from the axis).
    const float slant = 1.0f / std::sqrt(1.0f + 0.42f * 0.42f);
    const float inset = (width - 1.0f) / 2;
    for (const ImVec2 q : line) {
        const ImVec2 d = tip - q;
        const float back = d.x * u.x + d.y * u.y;
        const float off = std::abs(d.x * n.x + d.y * n.y);
        if (size - back < inset || (0.42f * back - off) * slant < inset) return false;
    }
    return true;
}

void paint_arrows(const BoardView& view, const Paint& p) {
    std::vector<std::uint32_t> near;
    view_arrows_near(view, world_box_under(view, p.rect, p.rect, 21.0f, 180.0f), near);
    // Each arrow's trimmed line, in one buffer for them all.
    std::vector<ImVec2> line;
    for (const std::size_t i : near) {
        const BoardEdge& edge = view.board.edges[i];
        // An arrow that can't reach the view is not routed.
        const auto [from, to] = view_edge_cards(view, i);
        if (!from || !to) continue;
        ImRect reach = arrow_reach(view, p.rect, *from, *to);
        reach.Expand(20.0f);
        if (!reach.Overlaps(p.rect)) continue;
        const EdgeStyle style = edge_style(edge);
        // The ends found above: no second lookup of each by id.
        const RoutedArrow route =
            route_arrow(card_screen_rect(view, p.rect, *from), edge.from_side, card_screen_rect(view, p.rect, *to),
                        edge.to_side, style.method, view.zoom);
        if (route.points.empty()) continue;
        ImRect bounds(route.points.front(), route.points.front());
        for (ImVec2 q : route.points) bounds.Add(q);
        bounds.Expand(20.0f);
        if (!bounds.Overlaps(p.rect)) continue;
        const bool is_selected = std::find(view.selection.begin(), view.selection.end(), edge.id) != view.selection.end();
        const std::optional<Color32> own = resolve_board_color(edge.color);
        const Color32 colour = is_selected ? p.theme.accent : own.value_or(p.theme.text_faint);
        // A line under 1.5 pixels is drawn 1 pixel wide: ImGui then draws it from its texture,
        // with half the vertices and a third of the triangles.
        const float width = is_selected ? p.w + 0.8f : p.w < 1.5f ? 1.0f : p.w;
        const float head = std::clamp(view.zoom * 10.0f, 7.0f, 15.0f) + width;
        const std::vector<ImVec2>& pts = route.points;
        ImVec2 to_dir = side_normal(route.to_side) * -1.0f, from_dir = side_normal(route.from_side) * -1.0f;
        if (style.method == RouteMethod::Direct && pts.size() >= 2) {
            to_dir = pts.back() - pts.front();
            from_dir = pts.front() - pts.back();
        }
        const float trim = std::min(head * 0.7f, route_length(pts) * 0.25f);
        line.assign(pts.begin(), pts.end());
        if (style.to_arrowhead) trim_route_end(line, trim);
        if (style.from_arrowhead) {
            std::reverse(line.begin(), line.end());
            trim_route_end(line, trim);
            std::reverse(line.begin(), line.end());
        }
        const ImU32 c = colour.to_imgui();
        // An opaque line wholly under one of its heads adds nothing to see.
        const bool hidden = colour.a == 255 &&
                            ((style.to_arrowhead && under_arrowhead(line, width, pts.back(), to_dir, head)) ||
                             (style.from_arrowhead && under_arrowhead(line, width, pts.front(), from_dir, head)));
        if (!hidden && style.line == LineStyle::Dotted) {
            add_dotted_polyline(p.dl, line, std::max(width * 2.6f, 4.0f), width * 0.6f, c);
        } else if (!hidden && style.line == LineStyle::Dashed) {
            const float unit = std::max(view.zoom, 0.5f);
            add_dashed_polyline(p.dl, line, unit * 7, unit * 5, width, c);
        } else if (!hidden && line.size() >= 2) {
            thin_polyline(line);
            add_solid_polyline(p.dl, line, colour == Color32{} ? 0.0f : width, c);
        }
        if (style.to_arrowhead) draw_arrowhead(p.dl, colour, pts.back(), to_dir, head);
        if (style.from_arrowhead) draw_arrowhead(p.dl, colour, pts.front(), from_dir, head);
        const bool editing = view.label_edit && view.label_edit->target == LabelTarget{LabelKind::Arrow, edge.id};
        if (view.zoom < 0.25f || !edge.label || edge.label->empty() || editing) continue;
        const ImVec2 at = halfway_along(pts);
        GalleyPtr text = face_text(p.kit, *edge.label, std::round(std::clamp(view.zoom, 0.6f, 1.5f) * 13.0f), 500.0f,
                                   p.theme.text, std::max(view.zoom, 0.6f) * 260.0f);
        const ImVec2 size = ImVec2(width_of(text), height_of(text)) +
                            ImVec2(14, 6) * std::clamp(view.zoom, 0.6f, 1.2f);
        const ImRect pill(at - size * 0.5f, at + size * 0.5f);
        fill(p.dl, pill, std::round(size.y / 2), p.theme.bg);
        Color32 rim = colour;
        rim.r = static_cast<std::uint8_t>(rim.r * 0.6f);
        rim.g = static_cast<std::uint8_t>(rim.g * 0.6f);
        rim.b = static_cast<std::uint8_t>(rim.b * 0.6f);
        outline(p.dl, pill, std::round(size.y / 2), 1.0f, rim);
        draw_text(p.dl, text, at - ImVec2(width_of(text), height_of(text)) * 0.5f, p.theme.text);
    }
}

// A card whose shorter side is under this many pixels, or whose corners are rounded by under 3
// pixels, is painted with square corners: a zoom that shows thousands of cards at that size
// would otherwise spend most of its triangles on corners too small to see.
constexpr float kSquareCardPixels = 20.0f;

void paint_cards(BoardView& view, const BoardParams& params, const Paint& p) {
    const ImRect shown(p.rect.Min, p.rect.Max + ImVec2(24, 24));
    std::vector<std::uint32_t> near;
    view_plain_cards_near(view, world_box_under(view, p.rect, shown, 0.0f), near);
    for (const std::uint32_t at : near) {
        const BoardNode& card = view.board.nodes[at];
        if (std::holds_alternative<GroupCard>(card.kind)) continue;
        const ImRect r = card_screen_rect(view, p.rect, card);
        if (!r.Overlaps(shown)) continue;
        if (view.editing_card == card.id) continue;
        const CardLook look = card_look(p.theme, card);
        const float stroke = look.stroke;
        const float radius = std::min(r.GetWidth(), r.GetHeight()) < kSquareCardPixels || p.r < 3 ? 0.0f : p.r;
        const Color32 face = look.face, ink = look.ink;
        if (look.opaque()) {
            // Opaque: the border's colour under the face, two fills in place of a face and a
            // band, with about half the vertices and triangles.
            fill(p.dl, r, radius, ink);
            fill(p.dl, ImRect(r.Min + ImVec2(stroke, stroke), r.Max - ImVec2(stroke, stroke)),
                 std::max(radius - stroke, 0.0f), face);
        } else {
            fill(p.dl, r, radius, face);
            outline(p.dl, r, radius, stroke, ink);
        }
        const ImRect inner(r.Min + ImVec2(stroke, stroke), r.Max - ImVec2(stroke, stroke));
        if (const auto* text = std::get_if<TextCard>(&card.kind)) {
            const bool plugin = std::find(view.plugin_cards.begin(), view.plugin_cards.end(), card.id) != view.plugin_cards.end();
            if (!plugin) paint_card_text(p, inner, text->text);
        } else if (const auto* file = std::get_if<FileCard>(&card.kind)) {
            const std::string caption = file_card_caption(file->file);
            if (view.zoom >= 0.3f) {
                GalleyPtr cap = face_text(p.kit, caption, std::round(std::clamp(view.zoom, 0.8f, 1.4f) * 12.0f), 500.0f,
                                          p.theme.text_muted, inner.GetWidth());
                draw_text(p.dl, cap, ImVec2(inner.Min.x + 2, inner.Min.y - 4 - height_of(cap)), p.theme.text_muted);
            }
            if (is_image_path(file->file)) {
                paint_picture_card(p, inner, params.editor.pictures, file->file, p.theme.hover);
                continue;
            }
            Fs* fs = params.editor.vault_fs;
            const std::optional<std::string> inside = normalize_vault_path(file->file);
            const bool found = fs && inside && fs->exists(*inside);
            if (found && is_note_path(*inside)) {
                if (p.t < 7) {
                    paint_placeholder_lines(p.dl, inner, 4, p.theme);
                } else {
                    const BoardNoteText& note = board_note_text(view.note_texts, fs, *inside, gui().time());
                    if (note.too_large) paint_card_header(p, inner, Icon(IconKind::File), caption, "Too large to show here");
                    else paint_card_text(p, inner, note_section(note.text, file->subpath));
                }
                continue;
            }
            paint_card_header(p, inner, Icon(is_board_path(file->file) ? IconKind::Canvas : IconKind::File), caption,
                              found ? "Double-click to open" : "Not found in this vault");
        } else if (const auto* link = std::get_if<LinkCard>(&card.kind)) {
            paint_card_header(p, inner, Icon(IconKind::Link), url_host(link->url), link->url);
        } else if (const auto* other = std::get_if<OtherCard>(&card.kind)) {
            paint_card_header(p, inner, Icon(IconKind::Help), "A “" + other->type + "” card", "tavrik doesn't draw these");
        }
    }
}


}  // namespace tavrik
