#include "ui/kit/widgets/text_input.h"

#include <imgui_stdlib.h>

#include "shared/utf8.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

// Revealed secret fields: the pass in which each was last drawn revealed.
struct Reveals {
    std::vector<std::pair<Id, std::uint64_t>> seen;
};

Id reveals_id() { return make_id("tavrik-revealed-fields"); }

// The input method's composition at the caret of the field being edited: on a plate of the
// window's fill so the field's text after the caret does not show through, underlined, with the
// composition's own cursor. It is laid out as the kit's text is, with the fallback faces for the
// scripts the field's font lacks. The field's text is untouched until the commit arrives.
void paint_composition(const Composition& c, const TextEditLook& look) {
    const ImGuiContext& ig = *ImGui::GetCurrentContext();
    const ImGuiPlatformImeData& at = ig.PlatformImeData;
    GuiContext& g = gui();
    if (!at.WantVisible || !g.fonts) return;
    TextFormat f;
    if (!look.family.empty()) f.family = look.family;
    f.size = look.size;
    f.weight = look.weight;
    f.color = look.color;
    const GalleyPtr text = layout(*g.fonts, LayoutJob::single_row(c.text, f, 1e9f));
    float cursor_x = text->rect.GetWidth();
    if (c.cursor) {
        const std::string before = c.text.substr(0, utf8_byte_of_char(c.text, c.cursor->value));
        cursor_x = layout(*g.fonts, LayoutJob::single_row(before, f, 1e9f))->rect.GetWidth();
    }
    const float h = std::max(at.InputLineHeight, text->rect.GetHeight());
    const ImVec2 origin(at.InputPos.x + 1.0f, at.InputPos.y + (at.InputLineHeight - h) * 0.5f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 ink = look.color.to_imgui();
    dl->AddRectFilled(ImVec2(origin.x - 1.0f, origin.y), ImVec2(origin.x + text->rect.GetWidth() + 2.0f, origin.y + h + 2.0f),
                      ImGui::GetColorU32(ImGuiCol_WindowBg));
    paint_galley(dl, origin, text, look.color);
    dl->AddLine(ImVec2(origin.x, origin.y + h + 1.0f), ImVec2(origin.x + text->rect.GetWidth(), origin.y + h + 1.0f), ink);
    dl->AddLine(ImVec2(origin.x + cursor_x, origin.y), ImVec2(origin.x + cursor_x, origin.y + h), ink);
}

// Runs the editor in rect; the caller decides about the region's layout.
EditResponse run_text_edit(const ImRect& rect, Id id, std::string& buffer, const TextEditLook& look,
                           bool select_on_focus = false) {
    GuiContext& g = gui();
    ImGuiContext& ig = *ImGui::GetCurrentContext();
    ImGuiWindow* window = ImGui::GetCurrentWindow();

    g.register_focusable(id);
    bool& had_focus = g.memory().get_or_insert<bool>(id_with(id, "had-focus"), false);
    const bool want = g.has_focus(id);

    ImGui::PushOverrideID(id);
    const ImGuiID editor = window->GetID("##text-edit");
    if (!want && ig.ActiveId == editor) ImGui::ClearActiveID();
    const bool was_active = ig.ActiveId == editor;
    // ImGui hands a field's last edit to its buffer once the field stops being edited. The buffer
    // here already holds every edit, and a field its owner dropped (Escape) keeps what it set.
    if (!was_active && ig.InputTextDeactivatedState.ID == editor) ig.InputTextDeactivatedState.ClearFreeMemory();
    // A buffer its owner changed while the field is being edited (a picker that starts afresh)
    // is what the field shows next: ImGui otherwise goes on editing its own copy. Only a hash of
    // the text is kept, so a secret is not copied again.
    const Id seen_id = id_with(id, "seen-text");
    const std::size_t* seen = g.memory().get<std::size_t>(seen_id);
    if (was_active && seen && *seen != std::hash<std::string>{}(buffer))
        if (ImGuiInputTextState* edit = ImGui::GetInputTextState(editor)) edit->ReloadUserBufAndMoveToEnd();

    // ImGui rasterises at the size times the frame's pixels per point.
    ImFont* font = g.fonts ? g.fonts->resolve(look.family, look.weight, look.size).font : nullptr;
    if (font) ImGui::PushFont(font, look.size);
    const float font_h = ImGui::GetFontSize();
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(0.0f, look.multiline ? 0.0f : std::max(0.0f, (rect.GetHeight() - font_h) * 0.5f)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, look.color.to_imgui());
    ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
    if (want && !was_active) {
        ImGui::SetKeyboardFocusHere();
        g.text_editor_starting();
    }
    ImGui::SetNextItemWidth(rect.GetWidth());
    ImGuiInputTextFlags flags = look.masked ? ImGuiInputTextFlags_Password : 0;
    // ImGui keeps the old caret when its editor comes back to the text it left.
    if (select_on_focus && want && !was_active) flags |= ImGuiInputTextFlags_AutoSelectAll;
    const bool changed = look.multiline
                             ? ImGui::InputTextMultiline("##text-edit", &buffer, rect.GetSize(), flags)
                             : ImGui::InputText("##text-edit", &buffer, flags);
    ImGui::PopItemFlag();
    if (ig.ActiveId == editor && g.composition() && !look.masked) paint_composition(*g.composition(), look);
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    if (font) ImGui::PopFont();
    ImGui::PopID();
    g.memory().insert<std::size_t>(seen_id, std::hash<std::string>{}(buffer));

    const bool active = ig.ActiveId == editor;
    if (active && !want) g.request_focus(id);
    if (!active && was_active) g.surrender_focus(id);

    EditResponse r;
    r.id = id;
    r.rect = rect;
    r.hovered = ImGui::IsItemHovered();
    r.changed = changed;
    r.has_focus = g.has_focus(id);
    r.gained_focus = r.has_focus && !had_focus;
    r.lost_focus = had_focus && !r.has_focus;
    had_focus = r.has_focus;
    return r;
}

}  // namespace

EditResponse place_text_edit(const ImRect& rect, Id id, std::string& buffer, const TextEditLook& look) {
    EditResponse r = run_text_edit(rect, id, buffer, look);
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::Dummy(rect.GetSize());
    return r;
}

bool had_focus_last_pass(Id id) {
    const bool* had = gui().memory().get<bool>(id_with(id, "had-focus"));
    return had && *had;
}

Id typing_a_secret_id() { return make_id("tavrik-typing-a-secret"); }

bool typing_a_secret() {
    GuiContext& g = gui();
    const std::uint64_t* pass = g.memory().get<std::uint64_t>(typing_a_secret_id());
    return pass && (*pass == g.pass() || *pass + 1 == g.pass());
}

void forget_unseen_reveals() {
    GuiContext& g = gui();
    Reveals* reveals = g.memory().get<Reveals>(reveals_id());
    if (!reveals) return;
    std::erase_if(reveals->seen, [&](const std::pair<Id, std::uint64_t>& e) {
        if (e.second + 1 >= g.pass()) return false;
        g.memory().remove<bool>(id_with(e.first, "revealed"));
        return true;
    });
}

EditResponse text_input(const TextInputParams& p) {
    GuiContext& g = gui();
    const Theme& t = p.kit.theme;
    forget_unseen_reveals();
    const Id revealed_id = id_with(p.id, "revealed");
    bool revealed = false;
    if (p.show_hide) {
        if (const bool* kept = g.memory().get<bool>(revealed_id)) revealed = *kept;
    }

    const float width = available_width();
    // Laid out only: a hover item here would keep the editor inside from seeing the pointer.
    const ImRect rect = allocate_rect(width, p.height);
    const bool focused = g.has_focus(p.id);
    if (focused && p.secret) g.memory().insert<std::uint64_t>(typing_a_secret_id(), g.pass());

    const bool hovered = ImGui::IsMouseHoveringRect(rect.Min, rect.Max) &&
                         ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const float f = g.animate_bool(id_with(p.id, "focus"), focused, 0.12f);

    ImDrawList* dl = region_painter();
    fill(dl, rect, 6.0f, t.hover.mix(t.bg, f));
    const Color32 border = hovered ? t.border.mix(t.text_faint, 0.6f) : t.border;
    outline(dl, rect, 6.0f, 1.0f, border.mix(t.accent, f));
    if (f > 0.0f) {
        ImRect ring_rect = rect;
        ring_rect.Expand(2.5f);
        outline(dl, ring_rect, 8.5f, 2.5f, t.accent.scaled(0.22f * f));
    }

    const float cy = rect.GetCenter().y;
    float text_left = rect.Min.x + 10.0f;
    if (p.icon.present()) {
        kit_icon(t, dl, p.icon, centred({rect.Min.x + 16.0f, cy}, 14, 14),
                 t.text_faint.mix(t.text_muted, f));
        text_left = rect.Min.x + 30.0f;
    }
    const bool show_clear = p.clear && !p.buffer.empty();
    float text_right = rect.Max.x - 10.0f;
    std::optional<ImVec2> clear_at, eye_at;
    if (show_clear) clear_at = ImVec2(rect.Max.x - 15.0f, cy);
    if (p.show_hide) eye_at = ImVec2(rect.Max.x - (show_clear ? 43.0f : 16.0f), cy);
    if (eye_at)
        text_right = eye_at->x - 10.0f - 2.0f;
    else if (clear_at)
        text_right = clear_at->x - 10.0f - 2.0f;

    // A composition shows where the placeholder would: the placeholder gives way to it.
    const bool composing = g.composition() && g.has_focus(p.id);
    if (!p.placeholder.empty() && p.buffer.empty() && !composing) {
        GalleyPtr ph = face_text(p.kit, p.placeholder, 13.5f, 400.0f, t.text_faint,
                                 text_right - text_left);
        draw_text(dl, ph, {text_left, cy - height_of(ph) / 2}, t.text_faint);
    }

    const ImRect text_area(text_left, rect.Min.y, std::max(text_left, text_right), rect.Max.y);
    TextEditLook look;
    look.family = pick_font_family(p.kit.face, 420.0f, false).family;
    look.size = 13.5f;
    look.weight = 420.0f;
    look.color = t.heading;
    look.masked = p.secret && !revealed;
    const RegionLayout saved = save_layout();
    EditResponse r = run_text_edit(text_area, p.id, p.buffer, look, p.select_on_focus);
    restore_layout(saved);

    AccessNode* node = g.access_tree().node(p.id, p.secret ? AccessRole::PasswordInput
                                                            : AccessRole::TextInput);
    if (node) {
        node->rect = {rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y};
        node->secret = p.secret;
        node->focused = r.has_focus;
        node->actions |= AccessActionFocus | AccessActionSetValue;
        if (!p.secret) node->set_value(p.buffer);
    }
    Response named = r;
    named.rect = rect;
    row_name_for(named);
    if (node && !p.placeholder.empty() && (!node->label || node->label->empty()))
        node->label = std::string(p.placeholder);

    if (clear_at) {
        Response c = interact(centred(*clear_at, 20, 20), id_with(p.id, "clear"), Sense::clicks());
        report_widget(c, {.role = AccessRole::Button, .label = "Clear"});
        circle(dl, *clear_at, 7.0f, c.hovered ? t.text_muted : t.text_faint);
        kit_icon(t, dl, kit_icons::close, centred(*clear_at, 10, 10), t.bg);
        show_tooltip(p.kit, c, "Clear");
        if (c.clicked) {
            p.buffer.clear();
            r.changed = true;
            g.request_focus(p.id);
        }
    }
    if (eye_at) {
        Response e = interact(centred(*eye_at, 20, 20), id_with(p.id, "eye"), Sense::clicks());
        const char* hint = revealed ? "Hide" : "Show";
        report_widget(e, {.role = AccessRole::Button, .label = hint});
        kit_icon(t, dl, revealed ? kit_icons::eye_off : kit_icons::eye, centred(*eye_at, 14, 14),
                 e.hovered ? t.text : t.text_faint);
        show_tooltip(p.kit, e, hint);
        if (e.clicked) {
            revealed = !revealed;
            g.memory().insert<bool>(revealed_id, revealed);
        }
    }
    if (p.show_hide && revealed) {
        // Revealed only while drawn: a field that goes away hides again.
        Reveals& reveals = g.memory().get_or_insert<Reveals>(reveals_id());
        auto it = std::find_if(reveals.seen.begin(), reveals.seen.end(),
                               [&](const auto& e) { return e.first == p.id; });
        if (it == reveals.seen.end())
            reveals.seen.emplace_back(p.id, g.pass());
        else
            it->second = g.pass();
    }

    if (hovered) g.set_cursor(CursorIcon::Text);
    // A press in the padding focuses the editor too.
    if (auto at = pointer_pressed_at(); at && hovered && rect.Contains(*at) && !r.has_focus)
        g.request_focus(p.id);
    return r;
}

}  // namespace tavrik
