#include "editor/find/find_bar.h"

#include <algorithm>
#include <cmath>

#include "editor/popups/hover_cards.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/text_fields.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {

namespace {

bool escape_pressed() { return key_pressed_any(Key::Escape); }

struct FieldResult {
    bool entered = false;
    bool shift = false;
    bool ctrl = false;
    bool escaped = false;
    bool changed = false;
};

FieldResult field(const KitContext& kit, const ImRect& rect, Id id, std::string& text, std::string_view hint,
                  bool take_focus) {
    GuiContext& g = gui();
    if (take_focus) g.request_focus(id);
    const bool had = had_focus_last_pass(id) || g.has_focus(id);
    const std::string before = text;
    EditResponse r;
    child_region(rect, id_with(id, "area"), {}, [&] {
        r = text_input({.kit = kit, .id = id, .buffer = text, .placeholder = hint, .height = rect.GetHeight()});
    });
    FieldResult out;
    out.changed = text != before;
    for (const InputEvent& e : g.events()) {
        if (!e.is_key_press(Key::Enter) || !(had || r.has_focus)) continue;
        out.entered = true;
        out.shift = e.modifiers.shift;
        out.ctrl = e.modifiers.ctrl;
    }
    out.entered = out.entered || enter_submitted(r);
    if (out.entered) g.request_focus(id);
    out.escaped = had && escape_pressed();
    return out;
}

Response bar_button(const KitContext& kit, ImVec2 centre, ImVec2 size, Id id, std::string_view icon,
                    std::string_view tip) {
    const Response r = icon_button(kit.theme, centred(centre, size.x, size.y), id,
                                   builtin_icon(icon).value_or(Icon{}));
    show_tip(kit, r, tip);
    return r;
}

}  // namespace

float find_bar_width(bool writable, bool replacing, float label_width, float widest_count_width) {
    const float t = writable ? 26.0f : 0.0f;
    const float c = label_width <= 0.0f ? 0.0f : 10.0f + std::max(label_width, widest_count_width);
    float w = t + 196.0f + 6.0f + 60.0f + c + 6.0f + 84.0f;
    if (replacing) w = std::max(w, t + 196.0f + 6.0f + 56.0f);
    return w;
}

bool find_bar_has_keys(const GuiContext& gui, Id bar_id) {
    return gui.has_focus(id_with(bar_id, "field")) || gui.has_focus(id_with(bar_id, "replace"));
}

std::optional<FindAction> find_bar(const KitContext& kit, FindState& s, const FindBarInput& in) {
    const Theme& th = kit.theme;
    if (!in.writable) s.replacing = false;
    const float t = in.writable ? 26.0f : 0.0f;
    float label_w = 0.0f, widest = 0.0f;
    if (!in.label.text.empty()) {
        label_w = text_width(kit, in.label.text, 12.0f, 450.0f);
        if (!s.matches.empty() && !s.pattern_failed()) {
            const std::string n = std::to_string(s.matches.size());
            widest = text_width(kit, n + " of " + n, 12.0f, 450.0f);
        }
    }
    const float width = std::ceil(find_bar_width(in.writable, s.replacing, label_w, widest));
    const float height = s.replacing ? 30.0f + 4.0f + 30.0f : 30.0f;
    const ImRect all = allocate_rect(width, height);
    const float L = all.Min.x, R = all.Max.x, top = all.Min.y, mid = top + 15.0f;
    std::optional<FindAction> action;

    if (in.writable) {
        const Response chevron = icon_button(th, centred({L + 11.0f, mid}, 22.0f, 24.0f), id_with(in.id, "replacing"),
                                             builtin_icon(s.replacing ? "chevron-down" : "chevron-right")
                                                 .value_or(Icon{}));
        show_tip_formatted(kit, chevron, "Replace ({})", in.replace_shortcut);
        if (chevron.clicked) {
            s.replacing = !s.replacing;
            s.focus_request = s.replacing ? FindFocus::ReplaceField : FindFocus::FindField;
        }
    }

    const ImRect find_rect(L + t, top, L + t + 196.0f, top + 30.0f);
    const FieldResult f = field(kit, find_rect, id_with(in.id, "field"), s.query, "Find in note",
                                s.focus_request == FindFocus::FindField);
    if (s.focus_request == FindFocus::FindField) s.focus_request = FindFocus::None;
    if (f.changed) {
        s.replaced.reset();
        s.reveal = true;
    }
    if (f.entered) action = f.shift ? FindAction::Previous : FindAction::Next;
    if (f.escaped) action = FindAction::Close;

    const ImRect case_rect(find_rect.Max.x + 6.0f, mid - 12.0f, find_rect.Max.x + 34.0f, mid + 12.0f);
    const Response case_toggle = option_toggle(kit, case_rect, id_with(in.id, "case"), "Aa", s.match_case);
    show_tip_formatted(kit, case_toggle, "Match case ({}C)", in.modifier);
    const ImRect regex_rect(case_rect.Max.x + 2.0f, mid - 12.0f, case_rect.Max.x + 30.0f, mid + 12.0f);
    const Response regex_toggle = option_toggle(kit, regex_rect, id_with(in.id, "regex"), ".*", s.regex);
    show_tip_formatted(kit, regex_toggle, "Regular expression ({}R)", in.modifier);
    if (case_toggle.clicked) s.match_case = !s.match_case;
    if (regex_toggle.clicked) s.regex = !s.regex;
    if (case_toggle.clicked || regex_toggle.clicked) {
        s.replaced.reset();
        s.reveal = true;
    }

    if (!in.label.text.empty()) {
        const Color32 ink = in.label.danger ? th.danger : th.text_faint;
        GalleyPtr g = layout_face_text(kit.face, in.label.text, ink, false, 12.0f, 450.0f, 120.0f);
        const ImVec2 at(regex_rect.Max.x + 8.0f, mid - height_of(g) * 0.5f);
        ImDrawList* dl = region_painter();
        dl->PushClipRect(all.Min, all.Max, true);
        draw_text(dl, g, at, ink);
        dl->PopClipRect();
        const Response label = interact(ImRect(at, ImVec2(at.x + width_of(g), at.y + height_of(g))),
                                        id_with(in.id, "count"), Sense::hover());
        if (in.error) show_tip(kit, label, *in.error);
    }

    if (bar_button(kit, {R - 70.0f, mid}, {24, 24}, id_with(in.id, "previous"), "arrow-up",
                   "Previous (Shift+Enter)").clicked)
        action = FindAction::Previous;
    if (bar_button(kit, {R - 42.0f, mid}, {24, 24}, id_with(in.id, "next"), "arrow-down", "Next (Enter)").clicked)
        action = FindAction::Next;
    if (bar_button(kit, {R - 14.0f, mid}, {24, 24}, id_with(in.id, "close"), "close", "Close (Esc)").clicked)
        action = FindAction::Close;

    if (s.replacing) {
        const float top2 = top + 34.0f, mid2 = top2 + 15.0f;
        const ImRect replace_rect(L + t, top2, L + t + 196.0f, top2 + 30.0f);
        const FieldResult r = field(kit, replace_rect, id_with(in.id, "replace"), s.replacement, "Replace",
                                    s.focus_request == FindFocus::ReplaceField);
        if (s.focus_request == FindFocus::ReplaceField) s.focus_request = FindFocus::None;
        if (r.entered) action = r.ctrl ? FindAction::ReplaceAll : FindAction::ReplaceOne;
        if (r.escaped) action = FindAction::Close;
        if (bar_button(kit, {replace_rect.Max.x + 20.0f, mid2}, {24, 24}, id_with(in.id, "replace-one"), "replace",
                       "Replace (Enter)").clicked)
            action = FindAction::ReplaceOne;
        const Response all_button = icon_button(th, centred({replace_rect.Max.x + 48.0f, mid2}, 24, 24),
                                                id_with(in.id, "replace-all"),
                                                builtin_icon("replace-all").value_or(Icon{}));
        show_tip_formatted(kit, all_button, "Replace all ({})", in.replace_all_shortcut);
        if (all_button.clicked) action = FindAction::ReplaceAll;
    }
    return action;
}

}  // namespace tavrik
