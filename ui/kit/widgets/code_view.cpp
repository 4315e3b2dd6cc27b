#include "ui/kit/widgets/code_view.h"

#include <algorithm>
#include <unordered_map>

#include "ui/kit/fonts/font_registry.h"
#include "shared/sip_hash.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

// Laid-out code and numbers by a hash of what they were made from.
struct CodeLayouts {
    std::unordered_map<std::uint64_t, GalleyPtr> map;
    std::uint64_t pass = 0;
    std::unordered_map<std::uint64_t, std::uint64_t> used;
};

CodeLayouts& code_layouts() { return gui().memory().get_or_insert<CodeLayouts>(make_id("tavrik-code-layouts")); }

// Keeps what was used in this or the last pass; the rest goes.
GalleyPtr cached(std::uint64_t key, const std::function<GalleyPtr()>& make) {
    CodeLayouts& c = code_layouts();
    const std::uint64_t pass = gui().pass();
    if (c.pass != pass) {
        c.pass = pass;
        std::erase_if(c.map, [&](const auto& e) {
            auto u = c.used.find(e.first);
            return u == c.used.end() || u->second + 1 < pass;
        });
        std::erase_if(c.used, [&](const auto& e) { return !c.map.contains(e.first); });
    }
    c.used[key] = pass;
    auto it = c.map.find(key);
    if (it != c.map.end() && it->second) return it->second;
    GalleyPtr g = make();
    c.map[key] = g;
    return g;
}

void hash_code_color(SipHasher13& h, Color32 c) {
    h.u8(c.r);
    h.u8(c.g);
    h.u8(c.b);
    h.u8(c.a);
}

TextFormat mono(float size, Color32 color, bool italic) {
    TextFormat f;
    f.family = std::string(family_monospace);
    if (italic) {
        if (gui().fonts && gui().fonts->has_family(family_monospace_italic))
            f.family = std::string(family_monospace_italic);
        else
            f.slanted = true;
    }
    f.size = size;
    f.color = color;
    return f;
}

GalleyPtr layout_numbers(const KitContext& kit, std::string_view code) {
    const std::string numbers = line_numbers_text(code);
    SipHasher13 h;
    h.bytes(numbers);
    h.f32(gui().pixels_per_point());
    h.bytes("code-numbers");
    hash_code_color(h, kit.theme.text_faint);
    return cached(h.finish(), [&] {
        return layout_job(LayoutJob::simple(numbers, mono(12.5f, kit.theme.text_faint, false),
                                            std::numeric_limits<float>::infinity()));
    });
}

}  // namespace

GalleyPtr layout_code(const KitContext& kit, std::string_view code, const CodeSpansPtr& spans) {
    const Theme& t = kit.theme;
    SipHasher13 h;
    h.bytes(code);
    h.f32(gui().pixels_per_point());
    h.bytes("code");
    h.u64(reinterpret_cast<std::uintptr_t>(spans.get()));
    hash_code_color(h, t.code_text);
    for (SyntaxKind k : {SyntaxKind::Keyword, SyntaxKind::String, SyntaxKind::Comment, SyntaxKind::Function,
                         SyntaxKind::Type, SyntaxKind::Number, SyntaxKind::Property, SyntaxKind::Punctuation})
        hash_code_color(h, syntax_kind_color(t, k));
    return cached(h.finish(), [&] {
        LayoutJob job;
        std::size_t line_no = 0, start = 0;
        while (true) {
            const std::size_t nl = code.find('\n', start);
            std::string_view line = code.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (line_no > 0) job.append("\n", 0.0f, mono(12.5f, t.code_text, false));
            const std::vector<CodeSpan>* line_spans =
                spans && line_no < spans->size() ? &(*spans)[line_no] : nullptr;
            for (const CodePiece& p : code_line_pieces(line, line_spans)) {
                const bool comment = p.kind == SyntaxKind::Comment;
                job.append(line.substr(p.start, p.end - p.start), 0.0f,
                           mono(12.5f, p.kind ? syntax_kind_color(t, *p.kind) : t.code_text, comment));
            }
            if (nl == std::string_view::npos) break;
            start = nl + 1;
            ++line_no;
        }
        job.wrap.max_width = std::numeric_limits<float>::infinity();
        return layout_job(std::move(job));
    });
}

void code_view(const KitContext& kit, std::string_view code, const CodeSpansPtr& spans, bool line_numbers) {
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    GalleyPtr text = layout_code(kit, code, spans);
    GalleyPtr numbers = line_numbers ? layout_numbers(kit, code) : nullptr;
    const float gutter = numbers ? width_of(numbers) + 24.0f : 10.0f;
    const float w = available_width();
    const ImRect rect = allocate_rect(w, height_of(text) + 16.0f);
    ImDrawList* dl = region_painter();
    fill(dl, rect, 6.0f, t.code_bg);
    if (numbers) draw_text(dl, numbers, {rect.Min.x + 10.0f, rect.Min.y + 8.0f}, t.text_faint);
    const float cx = rect.Min.x + gutter;
    const float visible = (rect.Max.x - 10.0f) - cx;
    const float overflow = width_of(text) - visible;
    if (overflow <= 0.0f) {
        draw_text(dl, text, {cx, rect.Min.y + 8.0f}, t.code_text);
        ImGui::Dummy(ImVec2(0, 4));
        return;
    }
    const Id id = region_id("code-view");
    const ImRect area(cx, rect.Min.y + 8.0f, rect.Max.x - 10.0f, rect.Max.y);
    Response r = interact(area, id, Sense::drags());
    float& offset = g.memory().get_or_insert<float>(id, 0.0f);
    float next = offset;
    if (r.hovered) {
        for (const InputEvent& e : g.events()) {
            if (e.kind != InputEvent::Kind::Scroll) continue;
            if (e.delta.x != 0.0f)
                next -= e.delta.x;
            else if (g.modifiers().shift)
                next -= e.delta.y;
        }
    }
    if (r.dragged) next -= r.drag_delta.x;
    next = std::clamp(next, 0.0f, overflow);
    if (next != offset) offset = next;
    dl->PushClipRect(area.Min, area.Max, true);
    draw_text(dl, text, {cx - offset, rect.Min.y + 8.0f}, t.code_text);
    dl->PopClipRect();
    if (r.hovered || r.dragged) {
        const float f = visible / (visible + overflow);
        const float x = cx + visible * (1.0f - f) * offset / overflow;
        fill(dl, ImRect(x, rect.Max.y - 5.0f, x + visible * f, rect.Max.y - 3.0f), 1.0f, t.text_faint);
    }
    ImGui::Dummy(ImVec2(0, 4));
}

std::pair<Response, bool> log_line(const KitContext& kit, const LogLineView& v, bool expanded) {
    const Theme& t = kit.theme;
    const Color32 mark = v.level == 0 ? t.danger : (v.level == 1 ? t.warning : t.text_faint);
    const Color32 ink = v.level >= 3 ? t.text_muted : t.text;
    const float w = available_width();
    GalleyPtr time = layout_plain_text(v.time, t.text_faint, 12.0f, std::numeric_limits<float>::infinity());
    const float tw = width_of(time);
    const float a = v.tag ? tw + 48.0f + v.tag_width + 12.0f : tw + 48.0f;
    const float wrap = std::max(40.0f, w - a - 12.0f);
    TextSpan msg_span{.text = v.message, .color = ink, .weight = 420.0f};
    GalleyPtr message = text_galley(kit, std::span<const TextSpan>(&msg_span, 1),
                                    expanded ? unlimited_rows : 1, 13.0f, wrap);
    std::vector<GalleyPtr> extra;
    float e = 0.0f;
    if (expanded) {
        for (const auto& [name, value] : v.fields) {
            const TextSpan spans[3] = {{.text = name, .color = t.text_muted, .weight = 560.0f},
                                       {.text = "   ", .color = ink, .weight = 420.0f},
                                       {.text = value, .color = ink, .weight = 420.0f}};
            extra.push_back(text_galley(kit, spans, unlimited_rows, 12.5f, wrap));
        }
        TextSpan detail{.text = v.detail, .color = t.text_faint, .weight = 420.0f};
        extra.push_back(text_galley(kit, std::span<const TextSpan>(&detail, 1), unlimited_rows, 12.0f, wrap));
        for (const auto& g : extra) e += height_of(g) + 4.0f;
        e += 6.0f;
    }
    const float height = std::max(30.0f, height_of(message) + 14.0f) + e;
    const ImRect rect = allocate_rect(w, height);
    ImDrawList* dl = region_painter();
    const bool hovered_now = ImGui::IsMouseHoveringRect(rect.Min, rect.Max) &&
                             ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    if (expanded)
        fill(dl, rect, 6.0f, t.raised);
    else if (hovered_now)
        fill(dl, rect, 6.0f, t.chrome);
    const float x0 = rect.Min.x, y0 = rect.Min.y;
    if (v.level <= 1) {
        fill(dl, ImRect(x0, y0 + 5.0f, x0 + 3.0f, rect.Max.y - 5.0f), 2.0f, mark);
        kit_icon(t, dl, kit_icons::alert, centred({x0 + 18.0f, y0 + 16.0f}, 14, 14), mark);
    } else {
        circle(dl, {x0 + 18.0f, y0 + 16.0f}, 3.0f, mark);
    }
    draw_text(dl, time, {x0 + 34.0f, y0 + 16.0f - height_of(time) / 2}, t.text_faint);
    if (v.tag) chip_button(kit, x0 + tw + 48.0f, y0 + 16.0f, *v.tag, {}, Tone::Tag);
    draw_text(dl, message, {x0 + a, y0 + 7.0f}, ink);
    float y = y0 + 7.0f + height_of(message) + 6.0f;
    for (const auto& g : extra) {
        draw_text(dl, g, {x0 + a, y}, ink);
        y += height_of(g) + 4.0f;
    }
    bool copied = false;
    if (expanded || hovered_now) {
        Response copy = icon_button(t, centred({rect.Max.x - 21.0f, y0 + 16.0f}, 24, 24), region_id("log-copy"),
                                    kit_icons::copy);
        hover_tip(kit, copy, "Copy this line");
        copied = copy.clicked;
    }
    Response line = interact(rect, region_id("log-line"), Sense::clicks());
    if (copied) line.clicked = false;
    return {line, copied};
}

Color32 syntax_kind_color(const Theme& t, SyntaxKind k) {
    switch (k) {
        case SyntaxKind::Keyword: return t.syntax_keyword;
        case SyntaxKind::String: return t.syntax_string;
        case SyntaxKind::Comment: return t.syntax_comment;
        case SyntaxKind::Function: return t.syntax_function;
        case SyntaxKind::Type: return t.syntax_type;
        case SyntaxKind::Number: return t.syntax_number;
        case SyntaxKind::Property: return t.syntax_property;
        default: return t.syntax_punctuation;
    }
}

}  // namespace tavrik
