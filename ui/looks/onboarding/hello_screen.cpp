#include "ui/looks/onboarding/hello_screen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include "shared/utf8.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/looks/onboarding/stroke_paths.h"
#include "ui/kit/text_pieces/welcome_pieces.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

const std::array<ImVec2, 72> HELLO_STROKE = {{
    {0, 200},   {18, 194},  {38, 178},  {56, 150},  {70, 112},  {79, 74},   {82, 50},   {78, 34},
    {66, 29},   {57, 40},   {55, 70},   {55, 110},  {55, 160},  {55, 199},  {58, 176},  {66, 154},
    {80, 141},  {94, 146},  {99, 165},  {100, 188}, {107, 199}, {120, 197}, {136, 186}, {152, 168},
    {160, 151}, {157, 139}, {146, 135}, {136, 144}, {133, 165}, {139, 188}, {153, 200}, {171, 197},
    {186, 186}, {201, 168}, {213, 130}, {222, 92},  {227, 62},  {224, 44},  {213, 38},  {204, 47},
    {201, 75},  {201, 125}, {202, 170}, {208, 195}, {221, 200}, {235, 192}, {250, 168}, {262, 130},
    {271, 92},  {276, 62},  {273, 44},  {262, 38},  {253, 47},  {250, 75},  {250, 125}, {251, 170},
    {257, 195}, {270, 200}, {284, 192}, {298, 172}, {313, 149}, {330, 141}, {343, 156}, {344, 180},
    {331, 198}, {312, 197}, {301, 180}, {302, 158}, {315, 144}, {333, 139}, {352, 136}, {374, 142},
}};

namespace {

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

HelloPath make_hello_path() {
    HelloPath path;
    path.points = smooth_path(HELLO_STROKE, 16);
    for (ImVec2& p : path.points) p.x += 0.28f * (200.0f - p.y);
    path.lengths.reserve(path.points.size());
    path.reach.reserve(path.points.size());
    float walked = 0.0f;
    float reach = -std::numeric_limits<float>::infinity();
    path.bounds = ImRect(path.points.front(), path.points.front());
    for (std::size_t i = 0; i < path.points.size(); ++i) {
        const ImVec2 p = path.points[i];
        if (i > 0) walked += std::hypot(p.x - path.points[i - 1].x, p.y - path.points[i - 1].y);
        reach = std::max(reach, p.x);
        path.lengths.push_back(walked);
        path.reach.push_back(reach);
        path.bounds.Add(p);
    }
    return path;
}

std::uint8_t hello_channel(float v) { return static_cast<std::uint8_t>(std::min(std::lround(v), 255L)); }

Color32 blend_colour(Color32 a, Color32 b, float u) {
    auto ch = [u](std::uint8_t x, std::uint8_t y) { return hello_channel(x * (1.0f - u) + y * u); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

Color32 hello_times(Color32 c, float f) { return {hello_channel(c.r * f), hello_channel(c.g * f), hello_channel(c.b * f), hello_channel(c.a * f)}; }

// Where the name's characters lie: byte ranges of its code points.
std::vector<std::pair<std::size_t, std::size_t>> code_points(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        next_utf8(text, i);
        out.emplace_back(at, i);
    }
    return out;
}

bool is_blank(std::string_view piece) {
    std::size_t i = 0;
    const char32_t c = next_utf8(piece, i);
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' || c == 0x00A0 ||
           c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F;
}

std::string_view trim_blank(std::string_view text) {
    auto points = code_points(text);
    std::size_t first = 0, last = points.size();
    while (first < last && is_blank(text.substr(points[first].first, points[first].second - points[first].first)))
        ++first;
    while (last > first &&
           is_blank(text.substr(points[last - 1].first, points[last - 1].second - points[last - 1].first)))
        --last;
    if (first == last) return {};
    return text.substr(points[first].first, points[last - 1].second - points[first].first);
}

}  // namespace

const HelloPath& hello_path() {
    static std::once_flag once;
    static HelloPath path;
    std::call_once(once, [] { path = make_hello_path(); });
    return path;
}

Color32 stroke_gradient(float left, float right, Color32 a, Color32 b, float fade, float x) {
    // The shared gradient runs from its second colour at the left edge to its first at the right.
    return gradient_colour(left, right, b, a, fade, x);
}

void hello_screen(const KitContext& kit, ImDrawList* painter, const ImRect& rect, std::string_view name,
                  double t) {
    const HelloPath& path = hello_path();
    const Color32 a_colour = kit.theme.accent;
    const Color32 b_colour = kit.theme.link;

    const float p = clamp01(t / 2.3);
    const float e = p < 0.5f ? 4.0f * p * p * p : 1.0f - std::pow(2.0f - 2.0f * p, 3.0f) / 2.0f;
    const float q = clamp01((t - 2.8) / 1.1);
    const float fade = 1.0f - 0.35f * q * q * q;

    const ImVec2 centre = rect.GetCenter();
    const float bw = path.bounds.GetWidth();
    const float bh = path.bounds.GetHeight();
    const float scale = std::min(rect.GetWidth() / bw, rect.GetHeight() / bh);
    const float stroke_left = centre.x - bw * scale / 2.0f;
    const float stroke_top = centre.y - bh * scale / 2.0f;
    auto place = [&](ImVec2 v) {
        return ImVec2(stroke_left + (v.x - path.bounds.Min.x) * scale, stroke_top + (v.y - path.bounds.Min.y) * scale);
    };
    auto colour_at = [&](float x) { return stroke_gradient(rect.Min.x, rect.Max.x, a_colour, b_colour, fade, x); };

    std::vector<ImVec2> stroke = trim_path(path.points, q * q * q, e);
    if (!stroke.empty()) {
        for (ImVec2& v : stroke) v = place(v);
        const float w = std::clamp(rect.GetWidth() / 70.0f, 3.0f, 5.5f);
        if (stroke.size() >= 2) {
            const int first = painter->VtxBuffer.Size;
            painter->AddPolyline(stroke.data(), static_cast<int>(stroke.size()), IM_COL32_WHITE, ImDrawFlags_None, w);
            // The stroke's colour follows x along its length.
            for (int i = first; i < painter->VtxBuffer.Size; ++i) {
                ImDrawVert& v = painter->VtxBuffer[i];
                const ImU32 alpha_scale = (v.col >> IM_COL32_A_SHIFT) & 0xFF;  // anti-aliased fringe
                Color32 c = colour_at(v.pos.x);
                if (alpha_scale < 255) c = c.scaled(static_cast<float>(alpha_scale) / 255.0f);
                v.col = c.to_imgui();
            }
        }
        painter->AddCircleFilled(stroke.front(), w / 2.0f, colour_at(stroke.front().x).to_imgui(), 16);
        painter->AddCircleFilled(stroke.back(), w / 2.0f, colour_at(stroke.back().x).to_imgui(), 16);
        if (e < 1.0f)
            painter->AddCircleFilled(stroke.back(), 1.8f * w, hello_times(colour_at(stroke.back().x), 0.22f).to_imgui(), 24);
    }
    if (t < 2.8) return;

    std::string_view shown = trim_blank(name);
    if (shown.empty()) shown = "tavrik";
    constexpr float weight = 720.0f;
    constexpr float unlimited = std::numeric_limits<float>::infinity();
    float size = 0.62f * rect.GetHeight();
    GalleyPtr whole = layout_face_text(kit.face, shown, a_colour, false, size, weight, unlimited);
    // Hinted glyph widths don't scale exactly with the size: a second step catches the rest.
    for (int step = 0; step < 3 && whole && width_of(whole) > 1.25f * rect.GetWidth(); ++step) {
        size *= 1.25f * rect.GetWidth() / width_of(whole);
        whole = layout_face_text(kit.face, shown, a_colour, false, size, weight, unlimited);
    }
    if (!whole) return;
    const float name_left = centre.x - width_of(whole) / 2.0f;
    const float name_top = centre.y - height_of(whole) / 2.0f;
    const auto chars = code_points(shown);
    const float n = static_cast<float>(std::max<std::size_t>(chars.size(), 2));
    const float whole_length = std::max(path.lengths.back(), 0.000001f);

    std::optional<std::pair<double, float>> anchor;  // start time and right end
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string_view piece = shown.substr(chars[i].first, chars[i].second - chars[i].first);
        if (is_blank(piece)) continue;
        const float x0 = whole->pos_from_char(CharIdx{i}).Min.x;
        const float x1 = whole->pos_from_char(CharIdx{i + 1}).Min.x;
        const float xm = (x0 + x1) / 2.0f;
        const float x_stroke = path.bounds.Min.x + (name_left + xm - stroke_left) / scale;
        const auto it = std::lower_bound(path.reach.begin(), path.reach.end(), x_stroke);
        const std::size_t k = it == path.reach.end() ? path.reach.size() - 1
                                                     : static_cast<std::size_t>(it - path.reach.begin());
        const float phi = std::clamp(path.lengths[k] / whole_length, 0.0f, 1.0f);
        const double t0 = 2.8 + 1.1 * std::cbrt(phi);
        const float appear = clamp01(2.0 * (t - t0));
        if (appear <= 0.0f) continue;
        const float u = static_cast<float>(i) / (n - 1.0f);
        const Color32 colour = blend_colour(a_colour, b_colour, u).scaled(std::min(2.5f * appear, 1.0f));
        const float m = std::min(appear, 1.0f) - 1.0f;
        const float g = 1.0f + 2.70158f * m * m * m + 1.70158f * m * m;
        GalleyPtr letter = layout_face_text(kit.face, piece, colour, false, size, weight, unlimited);
        draw_text(painter, letter, ImVec2(name_left + x0, name_top + size * (1.0f - g) * -0.4f), colour);
        if (!anchor || t0 >= anchor->first) anchor = std::make_pair(t0, x1);
    }
    if (!anchor) return;

    const double blink = 1.9 * t - std::floor(1.9 * t);
    const bool hidden = t >= 3.9 && t >= anchor->first + 0.35 && blink >= 0.55;
    const float caret_fade = clamp01((hello_seconds - t) / 0.45);
    if (hidden || caret_fade <= 0.0f) return;
    const float cw = std::max(0.05f * size, 2.0f);
    const float ch = 0.95f * size;
    const float cx = name_left + anchor->second + 0.08f * size;
    fill(painter, ImRect(cx - cw / 2.0f, centre.y - ch / 2.0f, cx + cw / 2.0f, centre.y + ch / 2.0f), 2.0f,
         b_colour.scaled(caret_fade));
}

}  // namespace tavrik
