// The scenes of "Draw it out" (shapes drawn with a drawing toolbar, a stamp placed), "Write
// together" (three people typing into one note at once) and "Make it yours" (a miniature window
// passing through four looks under an open theme picker).

#include "ui/looks/onboarding/welcome_drawing.h"

#include <array>
#include <cmath>
#include <mutex>

#include "core/excalidraw/drawing_shapes.h"
#include "core/excalidraw/element_edits.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/looks/onboarding/tween.h"
#include "ui/looks/onboarding/welcome_slides.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text_pieces/welcome_pieces.h"
#include "ui/kit/theme/theme_file.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

using tween::e;
using tween::mix;
using tween::smoothstep;
using scene::text_at;
using scene::text_centred_on;

// The drawing model's own hand-drawn shapes of the scene's elements.
class ExcalidrawShapes final : public DrawingShapes {
public:
    std::vector<ElementShape> element_shapes(const WelcomeElement& w) const override {
        const ElementKind kind = element_kind_of(w.kind);
        DrawingElement e = new_element(kind, w.x, w.y, w.width, w.height);
        e.id = w.id;
        e.seed = w.seed;
        e.backgroundColor = w.background.empty() ? "transparent" : w.background;
        if (is_linear_kind(kind)) e.points = {{0.0f, 0.0f}, {w.width, w.height}};
        if (kind == ElementKind::arrow) e.endArrowhead = "arrow";
        std::vector<DrawingShape> shapes;
        tavrik::element_shapes(e, shapes);
        std::vector<ElementShape> out;
        const auto points_of = [](const std::vector<DrawingPoint>& pts) {
            std::vector<ImVec2> v;
            v.reserve(pts.size());
            for (const DrawingPoint& p : pts) v.emplace_back(p.x, p.y);
            return v;
        };
        for (const DrawingShape& s : shapes) {
            if (const auto* stroke = std::get_if<drawing_shape::Stroke>(&s))
                out.push_back({points_of(stroke->points), false, "transparent", stroke->color, stroke->width});
            else if (const auto* f = std::get_if<drawing_shape::Fill>(&s))
                out.push_back({points_of(f->points), true, f->color, f->color, 0.0f});
        }
        return out;
    }
};

}  // namespace

WelcomeElement new_welcome_element(std::string_view kind, float x, float y, float width, float height,
                                   std::string_view background) {
    const DrawingElement named = sample_drawing_text(kind, x, y, "");
    return WelcomeElement{std::string(kind), x, y, width, height, named.id, named.seed, std::string(background)};
}

const DrawingShapes& excalidraw_shapes() {
    static const ExcalidrawShapes shapes;
    return shapes;
}

void paint_drawing_element(ImDrawList* dl, const WelcomeElement& element, bool dark, ImVec2 origin,
                           const DrawingShapes& shapes) {
    for (const ElementShape& shape : shapes.element_shapes(element)) {
        std::vector<ImVec2> points = shape.points;
        for (ImVec2& p : points) p += origin;
        auto colour = [&](const std::string& text) { return drawing_colour(dark, text); };
        if (points.size() >= 3 && shape.fill != "transparent" && !shape.fill.empty())
            dl->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), colour(shape.fill).to_imgui());
        if (points.size() >= 2 && shape.width > 0.0f)
            dl->AddPolyline(points.data(), static_cast<int>(points.size()), colour(shape.stroke).to_imgui(),
                            shape.closed ? ImDrawFlags_Closed : ImDrawFlags_None, shape.width);
    }
}

const std::vector<WelcomeSwatch>& welcome_swatches() {
    static std::once_flag once;
    static std::vector<WelcomeSwatch> swatches;
    std::call_once(once, [] {
        auto from = [](const Theme& t) {
            return WelcomeSwatch{t.name,         t.bg,      t.sidebar,    t.tab_bar, t.raised, t.hover,
                                 t.active,       t.border,  t.text,       t.text_muted, t.text_faint, t.heading,
                                 t.accent,       t.link,    t.highlight_bg, t.chrome, t.dark};
        };
        swatches.push_back(from(Theme::base_dark()));
        swatches.push_back(from(Theme::base_light()));
        swatches.push_back(from(read_theme_file("gruvbox-dark", std::nullopt).theme));
        swatches.push_back(from(read_theme_file("rose-pine-dawn", std::nullopt).theme));
    });
    return swatches;
}

// ---- Slide 3 ----

namespace {

constexpr std::array<IconKind, 9> drawing_tools = {IconKind::Pointer, IconKind::Rectangle, IconKind::Diamond,
                                                   IconKind::Ellipse, IconKind::Connector, IconKind::Pen,
                                                   IconKind::Type,    IconKind::Eraser,    IconKind::Shapes};

ImRect tool_button(const ImRect& bar, int i) {
    const float left = bar.Min.x + 6.0f + 28.0f * static_cast<float>(i) + (i == 8 ? 9.0f : 0.0f);
    return ImRect(left, bar.Min.y + 3.0f, left + 26.0f, bar.Min.y + 31.0f);
}

int selected_tool(double t) {
    if (t < 0.6) return 0;
    if (t < 3.0) return 1;
    if (t < 5.1) return 3;
    if (t < 7.0) return 4;
    return 8;
}

struct PointerMove {
    double from, seconds;
    int tool;  // the tool button aimed at, or -1 for `to`
    ImVec2 to;
    bool pressed;
};

}  // namespace

void drawing_scene(const KitContext& kit, ImDrawList* dl, const ImRect& s, double t, const DrawingShapes& shapes) {
    const Theme& th = kit.theme;
    const ImRect bar = centred({s.GetCenter().x, s.Min.y + 26.0f}, 273, 34);
    fill_rect(dl, bar, CornerRadii::same(9.0f), th.raised);
    stroke_rect_inside(dl, bar, CornerRadii::same(9.0f), 1.0f, th.border);
    const int chosen = selected_tool(t);
    for (int i = 0; i < 9; ++i) {
        const ImRect b = tool_button(bar, i);
        if (i == chosen) fill_rect(dl, b, CornerRadii::same(6.0f), th.accent_soft);
        scene::icon_at(kit, dl, Icon(drawing_tools[static_cast<std::size_t>(i)]), b.GetCenter(), 12.0f,
                       i == chosen ? th.accent : th.text_muted);
    }
    const float split = bar.Min.x + 6.0f + 28.0f * 8.0f + 3.5f;
    line(dl, {split, bar.Min.y + 9.0f}, {split, bar.Max.y - 9.0f}, 1.0f, th.border);

    auto at = [&](float x, float y) { return ImVec2(s.Min.x + x, s.Min.y + y); };
    auto grown = [&](std::string_view kind, float x, float y, float w, float h, std::string_view bg, float p) {
        if (!(p > 0.0f)) return;
        paint_drawing_element(dl, new_welcome_element(kind, x, y, std::max(w * p, 1.0f), std::max(h * p, 1.0f), bg),
                              th.dark, s.Min, shapes);
    };
    grown("rectangle", 70, 66, 150, 74, "#a5d8ff", smoothstep(static_cast<float>(t - 1.2)));
    grown("ellipse", 330, 60, 140, 86, "#b2f2bb", smoothstep(static_cast<float>((t - 3.6) / 0.8)));
    const float arrow = smoothstep(static_cast<float>((t - 5.6) / 0.6));
    if (arrow > 0.0f)
        paint_drawing_element(dl, new_welcome_element("arrow", 226, 103, std::max(92.0f * arrow, 1.0f), 1.0f, "transparent"),
                              th.dark, s.Min, shapes);
    const float stamp = e(t, 7.2, 0.4);
    const ImVec2 stamp_origin = s.Min - ImVec2(0, 12.0f * (1.0f - stamp));
    scene::with_opacity(dl, stamp, [&] {
        paint_drawing_element(dl, new_welcome_element("diamond", 350, 156, 120, 48, "#ffec99"), th.dark, stamp_origin,
                              shapes);
    });

    fade_label(kit, dl, "Idea", e(t, 2.3, 0.3), ImRect(at(70, 66), at(220, 140)));
    fade_label(kit, dl, "Next", e(t, 4.5, 0.3), ImRect(at(330, 60), at(470, 146)));
    scene::with_opacity(dl, stamp, [&] {
        const GalleyPtr g = text_at(kit, "Yes?", 14.0f, 500.0f, th.heading, 100.0f);
        const ImVec2 c = ImRect(stamp_origin + ImVec2(350, 156), stamp_origin + ImVec2(470, 204)).GetCenter();
        draw_text(dl, g, c - ImVec2(width_of(g), height_of(g)) * 0.5f, th.heading);
    });

    const float shown = e(t, 0.0, 0.3) * (1.0f - e(t, 7.9, 0.4));
    if (!(shown > 0.0f)) return;
    auto tool_point = [&](int i) { return tool_button(bar, i).GetCenter() + ImVec2(4, 6); };
    const PointerMove moves[] = {
        {0.0, 0.6, 1, {}, false},           {0.6, 0.6, -1, at(70, 66), false},  {1.2, 1.0, -1, at(220, 140), true},
        {2.4, 0.6, 3, {}, false},           {3.0, 0.6, -1, at(330, 60), false}, {3.6, 0.8, -1, at(470, 146), true},
        {4.6, 0.5, 4, {}, false},           {5.1, 0.5, -1, at(226, 103), false}, {5.6, 0.6, -1, at(318, 103), true},
        {6.4, 0.6, 8, {}, false},           {7.8, 0.5, -1, at(320, 214), false},
    };
    ImVec2 tip = at(250, 214);
    for (const PointerMove& m : moves) {
        if (t < m.from) break;
        const ImVec2 target = m.tool >= 0 ? tool_point(m.tool) : m.to;
        const float p = tween::progress(t, m.from, m.seconds);
        const float f = m.pressed ? smoothstep(p) : tween::ease_out_cubic(p);
        tip = tip + (target - tip) * f;
        if (p < 1.0f) break;
        tip = target;
    }
    scene::with_opacity(dl, shown, [&] { paint_pointer(dl, tip); });
}

// ---- Slide 4 ----

namespace {

struct Collaborator {
    std::string_view name;
    std::string_view line;
    double start;
    double per_character;
    Color32 colour;
};

const std::array<Collaborator, 3>& collaborators() {
    static const std::array<Collaborator, 3> people = {{
        {"megan", "Pack light: Yr Wyddfa is steep.", 0.5, 0.07, Color32::rgb(0x8e, 0x4e, 0xc6)},
        {"dai", "Meet at Pen-y-Pass on Saturday.", 0.8, 0.085, Color32::rgb(0x00, 0x90, 0xff)},
        {"ela", "Bring a map and compass.", 1.1, 0.1, Color32::rgb(0x46, 0xa7, 0x58)},
    }};
    return people;
}

// The time character k (from 1) of a person's line appears: an uneven but steady rhythm.
double character_time(const Collaborator& c, std::size_t k) {
    double at = c.start;
    const std::size_t length = c.name.size();
    for (std::size_t j = 0; j < k; ++j) at += c.per_character * (0.6 + 0.2 * static_cast<double>((length + 7 * j) % 5));
    return at;
}

}  // namespace

void together_scene(const KitContext& kit, ImDrawList* dl, const ImRect& s, double t) {
    const Theme& th = kit.theme;
    const ImVec2 title_at(s.Min.x + 30.0f, s.Min.y + 26.0f);
    const GalleyPtr title = text_at(kit, "Eryri weekend", 21.0f, 700.0f, th.heading);
    draw_text(dl, title, title_at, th.heading);
    if (tween::caret_lit(t)) {
        const float x = title_at.x + width_of(title) + 2.0f;
        fill(dl, ImRect(x, title_at.y + 3.0f, x + 2.0f, title_at.y + 25.0f), 0.0f, th.accent);
    }
    for (std::size_t i = 0; i < collaborators().size(); ++i) {
        const Collaborator& c = collaborators()[i];
        const ImVec2 at(s.Min.x + 30.0f, s.Min.y + 78.0f + 40.0f * static_cast<float>(i));
        std::size_t shown = 0;
        while (shown < c.line.size() && character_time(c, shown + 1) <= t) ++shown;
        const double done = character_time(c, c.line.size());
        const GalleyPtr typed = text_at(kit, c.line.substr(0, shown), 15.5f, 420.0f, th.text);
        if (shown > 0) draw_text(dl, typed, at, th.text);
        const float caret_x = at.x + (shown > 0 ? width_of(typed) : 0.0f) + 1.0f;
        const float caret_top = at.y + 1.0f;
        scene::with_opacity(dl, e(t, c.start - 0.3, 0.25), [&] {
            fill(dl, ImRect(caret_x, caret_top, caret_x + 2.0f, caret_top + 19.0f), 0.0f, c.colour);
            const bool light_ink = 299 * c.colour.r + 587 * c.colour.g + 114 * c.colour.b < 150001;
            const Color32 ink = light_ink ? Color32::rgb(255, 255, 255) : Color32::rgb(0x14, 0x14, 0x18);
            const float settled = e(t, done + 1.4, 0.3);
            scene::with_opacity(dl, 1.0f - settled, [&] {
                const GalleyPtr name = text_at(kit, c.name, 11.0f, 600.0f, ink);
                const float top = caret_top - 3.0f - height_of(name);
                fill(dl, ImRect(caret_x, top, caret_x + width_of(name) + 8.0f, top + height_of(name) + 2.0f), 3.0f,
                     c.colour);
                draw_text(dl, name, {caret_x + 4.0f, top + 1.0f}, ink);
            });
            scene::with_opacity(dl, settled, [&] {
                fill(dl, ImRect(caret_x - 1.0f, caret_top - 6.0f, caret_x + 3.0f, caret_top - 2.0f), 1.0f, c.colour);
            });
        });
    }
}

// ---- Slide 5 ----

namespace {

std::size_t swatch_of_step(long long k, std::size_t n) {
    const long long span = 2 * (static_cast<long long>(n) - 1);
    const long long m = ((k % span) + span) % span;
    return static_cast<std::size_t>(static_cast<long long>(n) - 1 - std::llabs(m - (static_cast<long long>(n) - 1)));
}

// The looks in use at t: the previous step's swatch mixed towards the current one.
struct Cycle {
    std::size_t previous = 0, current = 0;
    float blend = 1.0f;
};

Cycle theme_cycle(double t, std::size_t n) {
    if (t < 1.3) return {};
    const double u = t - 1.3;
    const double steps = std::floor(u / 1.5);
    const auto k = static_cast<long long>(steps) + 1;
    const double w = u - 1.5 * steps;
    return {swatch_of_step(k - 1, n), swatch_of_step(k, n), smoothstep(static_cast<float>(w / 0.3))};
}

Theme mixed_theme(const Theme& base, const WelcomeSwatch& a, const WelcomeSwatch& b, float f) {
    Theme t = base;
    t.bg = mix(a.bg, b.bg, f);
    t.sidebar = mix(a.sidebar, b.sidebar, f);
    t.tab_bar = mix(a.tab_bar, b.tab_bar, f);
    t.raised = mix(a.raised, b.raised, f);
    t.hover = mix(a.hover, b.hover, f);
    t.active = mix(a.active, b.active, f);
    t.border = mix(a.border, b.border, f);
    t.text = mix(a.text, b.text, f);
    t.text_muted = mix(a.text_muted, b.text_muted, f);
    t.text_faint = mix(a.text_faint, b.text_faint, f);
    t.heading = mix(a.heading, b.heading, f);
    t.accent = mix(a.accent, b.accent, f);
    t.link = mix(a.link, b.link, f);
    t.highlight_bg = mix(a.highlight_bg, b.highlight_bg, f);
    t.chrome = mix(a.chrome, b.chrome, f);
    t.dark = f < 0.5f ? a.dark : b.dark;
    return t;
}

void miniature_swatch(ImDrawList* dl, const WelcomeSwatch& sw, ImVec2 c, Color32 outline_colour) {
    const ImRect mini = centred(c, 24, 18);
    fill_rect(dl, mini, CornerRadii::same(4.0f), sw.bg);
    fill_rect(dl, ImRect(mini.Min, ImVec2(mini.Min.x + 7.0f, mini.Max.y)), CornerRadii{4.0f, 0.0f, 4.0f, 0.0f}, sw.sidebar);
    fill(dl, ImRect(mini.Min.x + 10.0f, mini.Min.y + 5.0f, mini.Min.x + 20.0f, mini.Min.y + 7.0f), 1.0f, sw.text);
    fill(dl, ImRect(mini.Min.x + 10.0f, mini.Min.y + 9.0f, mini.Min.x + 17.0f, mini.Min.y + 11.0f), 1.0f,
         sw.text.scaled(0.5f));
    circle(dl, mini.Max - ImVec2(4.5f, 4.5f), 2.2f, sw.accent);
    stroke_rect_inside(dl, mini, CornerRadii::same(4.0f), 1.0f, outline_colour);
}

}  // namespace

void looks_scene(const KitContext& base, ImDrawList* dl, const ImRect& s, double t) {
    const auto& swatches = welcome_swatches();
    const Cycle cycle = theme_cycle(t, swatches.size());
    const Theme th = mixed_theme(base.theme, swatches[cycle.previous], swatches[cycle.current], cycle.blend);
    const KitContext kit{th, base.face};

    const ImRect w(s.Min.x + 14.0f, s.Min.y + 14.0f, s.Max.x - 14.0f, s.Max.y + 24.0f);
    fill_rect(dl, w, CornerRadii::same(9.0f), th.bg);
    dl->PushClipRect(w.Min + ImVec2(1, 1), w.Max - ImVec2(1, 1), true);

    // Sidebar.
    const ImRect side(w.Min, ImVec2(w.Min.x + 164.0f, w.Max.y));
    fill_rect(dl, side, CornerRadii{10.0f, 0.0f, 10.0f, 0.0f}, th.sidebar);
    line(dl, {side.Max.x - 0.5f, side.Min.y}, {side.Max.x - 0.5f, side.Max.y}, 1.0f, th.border);
    const ImRect tile(side.Min.x + 14.0f, side.Min.y + 11.0f, side.Min.x + 32.0f, side.Min.y + 29.0f);
    fill(dl, tile, 6.0f, th.accent);
    const GalleyPtr letter = text_at(kit, "n", 12.5f, 760.0f, th.bg);
    draw_text(dl, letter, tile.GetCenter() - ImVec2(width_of(letter), height_of(letter)) * 0.5f, th.bg);
    text_centred_on(dl, text_at(kit, "notes", 13.5f, 620.0f, th.heading, 100.0f), tile.Max.x + 9.0f,
                    tile.GetCenter().y, th.heading);
    const ImRect field(side.Min.x + 10.0f, tile.Max.y + 9.0f, side.Max.x - 10.0f, tile.Max.y + 33.0f);
    fill(dl, field, 6.0f, th.bg);
    scene::icon_at(kit, dl, Icon(IconKind::Search), {field.Min.x + 14.0f, field.GetCenter().y}, 14.0f, th.text_faint);
    text_centred_on(dl, text_at(kit, "Search", 12.5f, 400.0f, th.text_faint), field.Min.x + 27.0f, field.GetCenter().y,
                    th.text_faint);
    draw_text(dl, text_at(kit, "NOTES", 10.0f, 600.0f, th.text_faint), {side.Min.x + 16.0f, field.Max.y + 10.0f},
              th.text_faint);
    struct TreeRow {
        std::string_view label;
        int depth;
        bool folder, selected;
    };
    static constexpr TreeRow tree[4] = {
        {"Eryri", 0, true, false}, {"Walking in Eryri", 1, false, true}, {"Packing", 1, false, false},
        {"Match day", 0, false, false}};
    for (int i = 0; i < 4; ++i) {
        const TreeRow& r = tree[i];
        const float top = field.Max.y + 26.0f + 24.0f * static_cast<float>(i);
        const float cy = top + 12.0f;
        const float x0 = side.Min.x + 12.0f + 12.0f * static_cast<float>(r.depth);
        const ImRect band(side.Min.x + 6.0f, top, side.Max.x - 6.0f, top + 24.0f);
        if (r.selected) fill(dl, band, 6.0f, th.active);
        if (r.folder) {
            scene::icon_at(kit, dl, Icon(IconKind::ChevronDown), {x0 + 4.0f, cy}, 10.0f, th.text_faint);
            scene::icon_at(kit, dl, Icon(IconKind::Folder), {x0 + 18.0f, cy}, 14.0f, th.text_muted);
        } else {
            scene::icon_at(kit, dl, Icon(IconKind::File), {x0 + 18.0f, cy}, 14.0f, r.selected ? th.accent : th.text_faint);
        }
        const Color32 ink = r.selected ? th.heading : (r.folder ? th.text : th.text_muted);
        text_centred_on(dl,
                        text_at(kit, r.label, 12.5f, r.folder || r.selected ? 540.0f : 420.0f, ink,
                                band.Max.x - x0 - 32.0f),
                        x0 + 29.0f, cy, ink);
    }

    // Tab strip and the note.
    const ImRect strip(side.Max.x, w.Min.y, w.Max.x, w.Min.y + 34.0f);
    fill(dl, strip, 0.0f, th.tab_bar);
    line(dl, {strip.Min.x, strip.Max.y - 0.5f}, {strip.Max.x, strip.Max.y - 0.5f}, 1.0f, th.border);
    const GalleyPtr tab_label = text_at(kit, "Walking in Eryri", 12.5f, 520.0f, th.heading);
    const ImRect tab(side.Max.x + 8.0f, w.Min.y + 7.0f, side.Max.x + 8.0f + width_of(tab_label) + 44.0f, w.Min.y + 34.0f);
    fill_rect(dl, tab, CornerRadii{7.0f, 7.0f, 0.0f, 0.0f}, th.bg);
    scene::icon_at(kit, dl, Icon(IconKind::File), {tab.Min.x + 16.0f, tab.GetCenter().y}, 14.0f, th.accent);
    text_centred_on(dl, tab_label, tab.Min.x + 28.0f, tab.GetCenter().y, th.heading);

    const ImVec2 title_at(side.Max.x + 28.0f, strip.Max.y + 16.0f);
    const GalleyPtr title = text_at(kit, "Walking in Eryri", 20.0f, 700.0f, th.heading, 300.0f);
    draw_text(dl, title, title_at, th.heading);
    const SampleLook look{th.text, th.heading, th.link, th.highlight_bg};
    const float first_line = title_at.y + height_of(title) + 10.0f;
    const SampleRun line1[] = {{"Pack ", SampleStyle::Plain}, {"light", SampleStyle::Bold},
                               {": Yr Wyddfa is steep.", SampleStyle::Plain}};
    sample_text_line(kit, dl, {title_at.x, first_line}, look, line1);
    // The highlighted piece is drawn as the shared line's backed piece.
    const SampleRun line2[] = {{"Meet at ", SampleStyle::Plain},
                               {"Pen-y-Pass", SampleStyle::Link},
                               {" on ", SampleStyle::Plain},
                               {"Saturday", SampleStyle::Code},
                               {".", SampleStyle::Plain}};
    sample_text_line(kit, dl, {title_at.x, first_line + 24.0f}, look, line2);
    const ImRect box(title_at.x, first_line + 51.0f, title_at.x + 14.0f, first_line + 65.0f);
    paint_checkbox(dl, th, box, th.text_faint, 0.0f);
    text_centred_on(dl, text_at(kit, "Map and compass", 13.5f, 420.0f, th.text), box.Max.x + 8.0f, box.GetCenter().y,
                    th.text);
    dl->PopClipRect();
    stroke_rect_inside(dl, w, CornerRadii::same(9.0f), 1.0f, th.border);

    // The theme picker.
    const float p = e(t, 0.2, 0.3);
    if (!(p > 0.0f)) return;
    fill(dl, w, 9.0f, Color32{0, 0, 0, static_cast<std::uint8_t>(std::lround(70.0f * p))});
    dl->PushClipRect(w.Min + ImVec2(1, 1), w.Max - ImVec2(1, 1), true);
    scene::with_opacity(dl, p, [&] {
        const ImRect panel(side.Max.x + 12.0f, w.Min.y + 40.0f + 8.0f * (1.0f - p), w.Max.x - 12.0f, w.Max.y);
        paint_shadow(dl, panel, CornerRadii::same(12.0f), Shadow{0, 6, 18, 0, base.theme.shadow.scaled(0.73f)});
        fill_rect(dl, panel, CornerRadii::same(12.0f), th.raised);
        stroke_rect_inside(dl, panel, CornerRadii::same(12.0f), 1.0f, th.border);
        const float header_y = panel.Min.y + 22.0f;
        scene::icon_at(kit, dl, Icon(IconKind::Appearance), {panel.Min.x + 22.0f, header_y}, 14.0f, th.accent);
        text_centred_on(dl, text_at(kit, "Pick a theme\u2026", 13.5f, 450.0f, th.text_faint, 200.0f),
                        panel.Min.x + 38.0f, header_y, th.text_faint);
        const float divider = panel.Min.y + 38.5f;
        line(dl, {panel.Min.x, divider}, {panel.Max.x, divider}, 1.0f, th.border);
        text_centred_on(dl, text_at(kit, "THEMES", 10.0f, 600.0f, th.text_faint, 100.0f), panel.Min.x + 14.0f,
                        divider + 11.0f, th.text_faint);

        const float rows_top = divider + 18.0f;
        const float left = panel.Min.x + 6.0f, right = panel.Max.x - 6.0f;
        const float at_row = static_cast<float>(cycle.previous) +
                             cycle.blend * (static_cast<float>(cycle.current) - static_cast<float>(cycle.previous));
        const ImRect band(left, rows_top + 24.0f * at_row, right, rows_top + 24.0f * (at_row + 1.0f));
        if (std::abs(at_row) >= 0.5f)
            fill(dl, ImRect(left, rows_top, right, rows_top + 24.0f), 6.0f, th.hover.scaled(0.55f));
        fill(dl, band, 6.0f, th.accent.scaled(0.12f));
        fill(dl, ImRect(band.Min.x, band.Min.y, band.Min.x + 2.5f, band.Max.y), 1.0f, th.accent);

        const GalleyPtr in_use = text_at(kit, "In use", 11.0f, 520.0f, th.accent, 80.0f);
        for (std::size_t i = 0; i < swatches.size(); ++i) {
            const float cy = rows_top + 24.0f * static_cast<float>(i) + 12.0f;
            miniature_swatch(dl, swatches[i], {left + 19.0f, cy}, th.border);
            const bool first = i == 0;
            const float limit = first ? right - 10.0f - width_of(in_use) - 10.0f : right - 10.0f;
            const float name_x = left + 40.0f;
            const bool near = std::abs(at_row - static_cast<float>(i)) < 0.5f;
            const Color32 ink = first || near ? th.heading : th.text;
            const GalleyPtr name =
                text_at(kit, swatches[i].name, 12.5f, first ? 600.0f : 520.0f, ink, std::max(limit - name_x, 1.0f));
            const float name_end = text_centred_on(dl, name, name_x, cy, ink);
            if (limit - name_end > 48.0f)
                text_centred_on(dl,
                                text_at(kit, swatches[i].dark ? "Dark" : "Light", 11.0f, 450.0f, th.text_faint, 60.0f),
                                name_end + 8.0f, cy, th.text_faint);
            if (first) text_centred_on(dl, in_use, right - 10.0f - width_of(in_use), cy, th.accent);
        }
    });
    dl->PopClipRect();
}

}  // namespace tavrik
