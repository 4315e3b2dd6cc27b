#include "editor/drawing/drawing_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include <imgui_internal.h>

#include "editor/drawing/dashed_lines.h"
#include "editor/drawing/drawing_gestures.h"
#include "shared/color.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

using drawing_shape::Fill;
using drawing_shape::Picture;
using drawing_shape::Stroke;
using drawing_shape::Text;

ImVec2 mapped(DrawingPoint p, ImVec2 offset, float scale) { return {offset.x + p.x * scale, offset.y + p.y * scale}; }

// Whether points, grown by `reach` on every side, can show inside the painter's clip.
bool may_show(ImDrawList* dl, const std::vector<ImVec2>& pts, float reach) {
    const ImVec2 lo = dl->GetClipRectMin(), hi = dl->GetClipRectMax();
    float min_x = pts[0].x, max_x = pts[0].x, min_y = pts[0].y, max_y = pts[0].y;
    for (const ImVec2& p : pts) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    return max_x + reach >= lo.x && min_x - reach <= hi.x && max_y + reach >= lo.y && min_y - reach <= hi.y;
}

float cross(ImVec2 o, ImVec2 a, ImVec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool is_convex(const std::vector<ImVec2>& pts) {
    int sign = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const float z = cross(pts[i], pts[(i + 1) % pts.size()], pts[(i + 2) % pts.size()]);
        if (z == 0.0f) continue;
        const int s = z > 0.0f ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

bool inside_triangle(ImVec2 p, ImVec2 a, ImVec2 b, ImVec2 c) {
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// ImGui keeps a polyline's or a fill's working points on the stack and numbers one call's
// vertices in 16 bits, so no call takes more points than this.
constexpr std::size_t kPointsPerCall = 2048;

// A polyline of any length, in pieces that share their end points. One that ends where it
// starts is drawn closed: its first corner joined like the others, with two vertices fewer.
void add_polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, ImU32 col, float width) {
    if (pts.size() > 3 && pts.size() <= kPointsPerCall + 1 && pts.front().x == pts.back().x &&
        pts.front().y == pts.back().y) {
        dl->AddPolyline(pts.data(), static_cast<int>(pts.size()) - 1, col, ImDrawFlags_Closed, width);
        return;
    }
    for (std::size_t start = 0; start + 1 < pts.size(); start += kPointsPerCall - 1) {
        const std::size_t count = std::min(kPointsPerCall, pts.size() - start);
        dl->AddPolyline(pts.data() + start, static_cast<int>(count), col, ImDrawFlags_None, width);
    }
}

// A convex polygon: whole when small, else as fans from its first point, without the
// anti-aliased rim (whose seams would show between the fans).
void add_convex_fill(ImDrawList* dl, const std::vector<ImVec2>& pts, ImU32 col) {
    if (pts.size() <= kPointsPerCall) {
        dl->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), col);
        return;
    }
    const ImDrawListFlags flags = dl->Flags;
    dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    std::vector<ImVec2> fan;
    fan.reserve(kPointsPerCall);
    for (std::size_t start = 1; start + 1 < pts.size(); start += kPointsPerCall - 2) {
        const std::size_t end = std::min(start + kPointsPerCall - 1, pts.size());
        fan.assign(1, pts[0]);
        fan.insert(fan.end(), pts.begin() + static_cast<std::ptrdiff_t>(start), pts.begin() + static_cast<std::ptrdiff_t>(end));
        dl->AddConvexPolyFilled(fan.data(), static_cast<int>(fan.size()), col);
    }
    dl->Flags = flags;
}

// A simple polygon of any shape filled by clipping ears; a polygon that is not simple fills
// what the clipping reaches.
void fill_polygon(ImDrawList* dl, std::vector<ImVec2> pts, ImU32 col) {
    if (pts.size() > 2 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    if (pts.size() < 3) return;
    if (is_convex(pts) || pts.size() > 2000) {
        add_convex_fill(dl, pts, col);
        return;
    }
    float area = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) area += cross({0, 0}, pts[i], pts[(i + 1) % pts.size()]);
    const float turn = area > 0.0f ? 1.0f : -1.0f;
    std::vector<std::size_t> left(pts.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
    std::size_t guard = left.size() * left.size();
    for (std::size_t i = 0; left.size() > 3 && guard-- > 0;) {
        const std::size_t n = left.size();
        const ImVec2 a = pts[left[(i + n - 1) % n]], b = pts[left[i % n]], c = pts[left[(i + 1) % n]];
        bool ear = cross(a, b, c) * turn > 0.0f;
        for (std::size_t k = 0; ear && k < n; ++k) {
            const ImVec2 q = pts[left[k]];
            if (k != (i + n - 1) % n && k != i % n && k != (i + 1) % n && inside_triangle(q, a, b, c)) ear = false;
        }
        if (ear) {
            dl->AddTriangleFilled(a, b, c, col);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i % n));
        } else {
            ++i;
        }
    }
    if (left.size() == 3) dl->AddTriangleFilled(pts[left[0]], pts[left[1]], pts[left[2]], col);
}

Color32 faded(Color32 c, float opacity) { return c.scaled(std::clamp(opacity, 0.0f, 1.0f)); }

// The key is taken every frame over every element: strings go through the library's word-wise
// hash and values in whole words, not byte by byte.
void mix_word(std::uint64_t& h, std::uint64_t v) {
    h = (h ^ v) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
}

void mix(std::uint64_t& h, std::string_view bytes) {
    mix_word(h, std::hash<std::string_view>{}(bytes));
    mix_word(h, bytes.size());
}

template <typename T>
void mix_value(std::uint64_t& h, const T& v) {
    if constexpr (sizeof v <= sizeof(std::uint64_t) && std::is_trivially_copyable_v<T>) {
        std::uint64_t word = 0;
        std::memcpy(&word, &v, sizeof v);
        mix_word(h, word);
    } else {
        mix(h, std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
    }
}

// A shape's screen colour: drawings use few colours, so the last one asked for is kept.
ImU32 shape_color(std::string_view color, bool dark, float opacity) {
    thread_local std::string last_color;
    thread_local bool last_dark = false;
    thread_local float last_opacity = -1.0f;
    thread_local ImU32 last = 0;
    if (opacity != last_opacity || dark != last_dark || color != last_color) {
        last = faded(display_color(color, dark), opacity).to_imgui();
        last_color.assign(color);
        last_dark = dark;
        last_opacity = opacity;
    }
    return last;
}

bool meshes_fit(const DrawingMeshes& m, const DrawingView& view, const ImDrawList* dl, bool dark) {
    const ImDrawListSharedData* data = dl->_Data;
    return m.made && m.shapes_key == view.cache_key && m.shape_count == view.cache.size() && m.zoom == view.zoom &&
           m.dark == dark && m.flags == dl->Flags && m.fringe == dl->_FringeScale &&
           m.texture._TexData == dl->_CmdHeader.TexRef._TexData && m.texture._TexID == dl->_CmdHeader.TexRef._TexID &&
           m.white.x == data->TexUvWhitePixel.x && m.white.y == data->TexUvWhitePixel.y &&
           m.line_uv.x == (data->TexUvLines ? data->TexUvLines[1].x : 0.0f) &&
           m.line_uv.y == (data->TexUvLines ? data->TexUvLines[1].y : 0.0f);
}

// Strokes and fills of a few thousand points that stay within a few screens: a longer or wider
// one is cut to the view (or dropped outside it) each frame, which a mesh made once can't be.
bool kept_as_mesh(const DrawingShape& shape, float zoom) {
    const std::vector<DrawingPoint>* points = nullptr;
    if (const auto* s = std::get_if<Stroke>(&shape)) points = &s->points;
    else if (const auto* f = std::get_if<Fill>(&shape)) points = &f->points;
    if (!points || points->empty() || points->size() > 4096) return false;
    float lo_x = (*points)[0].x, hi_x = lo_x, lo_y = (*points)[0].y, hi_y = lo_y;
    for (const DrawingPoint& q : *points) {
        lo_x = std::min(lo_x, q.x);
        hi_x = std::max(hi_x, q.x);
        lo_y = std::min(lo_y, q.y);
        hi_y = std::max(hi_y, q.y);
    }
    const float span = std::max(hi_x - lo_x, hi_y - lo_y) * zoom;
    const float reach = std::max({std::fabs(lo_x), std::fabs(hi_x), std::fabs(lo_y), std::fabs(hi_y)}) * zoom;
    // Far from the origin a float holds too few places below the pixel for the mesh to be moved.
    return std::isfinite(span) && span <= 8192.0f && reach <= 1e5f;
}

// Each stroke and fill painted once at the origin into a list of its own, its triangles kept.
void make_meshes(const KitContext& kit, const ImDrawList* dl, DrawingView& view, bool dark) {
    DrawingMeshes& m = view.meshes;
    const ImDrawListSharedData* data = dl->_Data;
    m.vtx.clear();
    m.idx.clear();
    m.pieces.clear();
    m.pieces.reserve(view.cache.size());
    ImDrawList scratch(dl->_Data);
    for (const DrawingShape& shape : view.cache) {
        MeshPiece piece;
        piece.vtx_begin = static_cast<std::uint32_t>(m.vtx.size());
        piece.idx_begin = static_cast<std::uint32_t>(m.idx.size());
        piece.live = !kept_as_mesh(shape, view.zoom);
        if (!piece.live) {
            scratch._ResetForNewFrame();
            scratch.Flags = dl->Flags;
            scratch._FringeScale = dl->_FringeScale;
            // Kept shapes lie within 1e5 pixels of the origin (kept_as_mesh): a clip that holds
            // them whole, not so large that the dashes counted across it overflow.
            scratch.PushClipRect(ImVec2(-2e5f, -2e5f), ImVec2(2e5f, 2e5f));
            scratch.PushTexture(dl->_CmdHeader.TexRef);
            paint_drawing_shape(kit, &scratch, shape, dark, ImVec2(0, 0), view.zoom);
            // One command holds the whole shape unless it needed more vertices than 16-bit
            // indices reach, or a second texture: such a shape is painted anew each frame.
            int commands = 0;
            for (const ImDrawCmd& c : scratch.CmdBuffer) commands += c.ElemCount > 0 ? 1 : 0;
            if (commands > 1 || scratch.VtxBuffer.Size >= (1 << 16)) {
                piece.live = true;
            } else if (scratch.VtxBuffer.Size > 0) {
                ImVec2 lo = scratch.VtxBuffer[0].pos, hi = lo;
                for (const ImDrawVert& v : scratch.VtxBuffer) {
                    lo = ImMin(lo, v.pos);
                    hi = ImMax(hi, v.pos);
                }
                m.vtx.insert(m.vtx.end(), scratch.VtxBuffer.begin(), scratch.VtxBuffer.end());
                m.idx.insert(m.idx.end(), scratch.IdxBuffer.begin(), scratch.IdxBuffer.end());
                piece.lo = lo;
                piece.hi = hi;
            }
        }
        piece.vtx_count = static_cast<std::uint32_t>(m.vtx.size()) - piece.vtx_begin;
        piece.idx_count = static_cast<std::uint32_t>(m.idx.size()) - piece.idx_begin;
        m.pieces.push_back(piece);
    }
    m.shapes_key = view.cache_key;
    m.shape_count = view.cache.size();
    m.zoom = view.zoom;
    m.dark = dark;
    m.flags = dl->Flags;
    m.fringe = dl->_FringeScale;
    m.texture = dl->_CmdHeader.TexRef;
    m.white = data->TexUvWhitePixel;
    m.line_uv = data->TexUvLines ? ImVec2(data->TexUvLines[1].x, data->TexUvLines[1].y) : ImVec2(0, 0);
    m.made = true;
}

}  // namespace

void paint_drawing_cache(const KitContext& kit, ImDrawList* dl, DrawingView& view, bool dark, ImVec2 offset) {
    DrawingMeshes& m = view.meshes;
    if (!meshes_fit(m, view, dl, dark)) {
        // While the zoom moves every frame, meshes made for one frame would cost more than they
        // save: the shapes are painted anew until it rests. The first frame's zoom (the fit) is
        // one at rest: its meshes are made then, not on the frame after, which may be a pan's.
        const bool zooming = m.last_zoom != 0 && m.last_zoom != view.zoom;
        m.last_zoom = view.zoom;
        if (zooming) {
            for (const DrawingShape& shape : view.cache) paint_drawing_shape(kit, dl, shape, dark, offset, view.zoom);
            return;
        }
        make_meshes(kit, dl, view, dark);
    }
    const ImVec2 clip_lo = dl->GetClipRectMin(), clip_hi = dl->GetClipRectMax();
    for (std::size_t i = 0; i < m.pieces.size(); ++i) {
        const MeshPiece& piece = m.pieces[i];
        if (piece.live) {
            paint_drawing_shape(kit, dl, view.cache[i], dark, offset, view.zoom);
            continue;
        }
        if (piece.vtx_count == 0 || piece.hi.x + offset.x < clip_lo.x || piece.lo.x + offset.x > clip_hi.x ||
            piece.hi.y + offset.y < clip_lo.y || piece.lo.y + offset.y > clip_hi.y)
            continue;
        dl->PrimReserve(static_cast<int>(piece.idx_count), static_cast<int>(piece.vtx_count));
        const unsigned int base = dl->_VtxCurrentIdx;
        const ImDrawVert* from = m.vtx.data() + piece.vtx_begin;
        for (std::uint32_t k = 0; k < piece.vtx_count; ++k) {
            ImDrawVert v = from[k];
            v.pos.x += offset.x;
            v.pos.y += offset.y;
            dl->_VtxWritePtr[k] = v;
        }
        const ImDrawIdx* idx = m.idx.data() + piece.idx_begin;
        for (std::uint32_t k = 0; k < piece.idx_count; ++k) dl->_IdxWritePtr[k] = static_cast<ImDrawIdx>(base + idx[k]);
        dl->_VtxWritePtr += piece.vtx_count;
        dl->_IdxWritePtr += piece.idx_count;
        dl->_VtxCurrentIdx += piece.vtx_count;
    }
}

void paint_drawing_layer(const KitContext& kit, ImDrawList* dl, DrawingView& view, bool dark, ImVec2 offset,
                         Color32 canvas) {
    const ImRect area(dl->GetClipRectMin(), dl->GetClipRectMax());
    // Kept only at rest: not while the zoom moves, nor while a gesture other than a pan changes
    // the shapes every frame (a frame that keeps the layer is painted whole).
    const bool zooming = view.meshes.last_zoom != 0 && view.meshes.last_zoom != view.zoom;
    const bool shaping = view.gesture && !std::holds_alternative<drawing_gesture::Pan>(*view.gesture);
    // Texts are laid out in the window's fonts: other families (or a new atlas) paint them anew.
    std::uint64_t content = view.cache_key;
    mix_word(content, gui().fonts ? gui().fonts->generation() : 0);
    const KeptLayerKey key{content, view.zoom, canvas.to_imgui(), dark};
    const KeptLayerPlan plan = view.layer.plan(area, offset, key, !zooming && !shaping);
    view.layer.paint_kept(dl, plan);
    for (const ImRect& part : plan.fresh) {
        dl->PushClipRect(part.Min, part.Max, true);
        paint_drawing_cache(kit, dl, view, dark, offset);
        dl->PopClipRect();
    }
    if (plan.capture) view.layer.capture(dl, area, offset, key);
}

Color32 display_color(std::string_view color, bool dark) {
    if (color == "transparent") return Color32::transparent();
    const std::string shown = dark ? dark_color(color) : std::string(color);
    if (shown.size() > 1 && shown.front() == '#') {
        if (std::optional<Color> c = parse_color(std::string_view(shown).substr(1))) return Color32::rgb(c->r, c->g, c->b);
    }
    return Color32::rgb(0xa0, 0xa0, 0xa0);
}

void paint_drawing_shape(const KitContext& kit, ImDrawList* dl, const DrawingShape& shape, bool dark, ImVec2 offset,
                         float scale) {
    if (const auto* s = std::get_if<Stroke>(&shape)) {
        if (s->points.empty()) return;
        const ImU32 col = shape_color(s->color, dark, s->opacity);
        const float width = std::max(s->width * scale, 0.75f);
        thread_local std::vector<ImVec2> pts;  // reused: a frame paints thousands of strokes
        pts.clear();
        // Points closer than a fifth of a pixel to the last one kept add nothing to see.
        for (const DrawingPoint& p : s->points) {
            const ImVec2 q = mapped(p, offset, scale);
            if (!pts.empty() && std::fabs(q.x - pts.back().x) < 0.2f && std::fabs(q.y - pts.back().y) < 0.2f) continue;
            pts.push_back(q);
        }
        if (s->points.size() > 1 && pts.size() == 1) pts.push_back(mapped(s->points.back(), offset, scale));
        // Shapes wholly outside the canvas cost no tessellation.
        if (!may_show(dl, pts, width)) return;
        if (pts.size() == 1) {
            dl->AddCircleFilled(pts[0], width / 2, col);
        } else if (s->dash) {
            add_dashed_polyline(dl, pts, s->dash->first * scale, s->dash->second * scale, width, col);
        } else {
            add_polyline(dl, pts, col, width);
        }
    } else if (const auto* f = std::get_if<Fill>(&shape)) {
        if (f->points.size() < 3) return;
        std::vector<ImVec2> pts;
        for (const DrawingPoint& p : f->points) pts.push_back(mapped(p, offset, scale));
        if (!may_show(dl, pts, 1.0f)) return;
        fill_polygon(dl, std::move(pts), shape_color(f->color, dark, f->opacity));
    } else if (const auto* t = std::get_if<Text>(&shape)) {
        const float size = std::clamp(t->font_size * scale, 1.0f, kDrawingMaxFontSize);
        const Color32 col = faded(display_color(t->color, dark), t->opacity);
        for (std::size_t i = 0; i < t->lines.size(); ++i) {
            if (t->lines[i].empty()) continue;
            TextSpan span{t->lines[i], col};
            span.monospace = t->font_family == 3;
            const GalleyPtr g = text_galley(kit, std::span<const TextSpan>(&span, 1), 1, size, 1e9f);
            const float w = width_of(g);
            float x = offset.x + t->x * scale;
            if (t->align == "right") x -= w;
            else if (t->align == "center") x -= w / 2;
            const float y = offset.y + (t->y + static_cast<float>(i) * t->font_size * 1.25f) * scale;
            draw_text(dl, g, {x, y}, col);
        }
    } else if (const auto* p = std::get_if<Picture>(&shape)) {
        const ImRect box(mapped(p->min, offset, scale), mapped(p->max, offset, scale));
        outline(dl, box, 2.0f, 1.0f, Color32::rgb(0xa0, 0xa0, 0xa0));
    }
}

std::uint64_t drawing_cache_key(const DrawingView& view) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const std::uint64_t editing = view.editing ? 1 : 0;
    mix_value(h, editing);
    if (view.editing) mix(h, view.editing->first);
    for (const DrawingElement& e : view.drawing.elements) {
        if (e.isDeleted) continue;
        mix(h, e.id);
        mix(h, e.type_word());
        for (float v : {e.x, e.y, e.width, e.height, e.angle, e.strokeWidth, e.roughness, e.opacity, e.fontSize}) mix_value(h, v);
        for (const std::string* s : {&e.strokeColor, &e.backgroundColor, &e.fillStyle, &e.strokeStyle, &e.text, &e.textAlign})
            mix(h, *s);  // each with its length, so neighbours can't trade bytes
        for (const DrawingPoint& p : e.points) mix_value(h, p);
        mix_value(h, e.seed);
        mix_value(h, e.fontFamily);
        mix_value(h, e.rounded);
        for (const std::optional<std::string>* o : {&e.startArrowhead, &e.endArrowhead, &e.containerId}) {
            mix_word(h, *o ? 1 : 0);
            if (*o) mix(h, **o);
        }
        mix_word(h, 0xfe);
    }
    return h;
}

bool refresh_drawing_cache(DrawingView& view) {
    // Every change of the drawing raises `edits`, and a gesture changes it over many frames
    // before it counts one: the key, which walks every element, is taken only after either.
    CacheMoment now{view.edits, view.drawing.elements.size(), view.drawing.elements.data(), view.gesture.has_value(),
                    view.editing ? std::optional(view.editing->first) : std::nullopt, true};
    const CacheMoment& was = view.cache_moment;
    const bool unchanged = was.taken && was.edits == now.edits && was.elements == now.elements && was.first == now.first &&
                           !was.gesture && !now.gesture && was.editing == now.editing;
    view.cache_moment = std::move(now);
    if (unchanged && !view.cache.empty()) return false;
    const std::uint64_t key = drawing_cache_key(view);
    if (key == view.cache_key && !view.cache.empty()) return false;
    view.cache.clear();
    for (const DrawingElement& e : view.drawing.elements) {
        if (e.isDeleted || (view.editing && e.id == view.editing->first)) continue;
        element_shapes(e, view.cache);
    }
    view.cache_key = key;
    return true;
}

}  // namespace tavrik
