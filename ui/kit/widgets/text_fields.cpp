#include "ui/kit/widgets/text_fields.h"

#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

std::string trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

Id editing_mark_id(Id field) { return id_with(field, "editing"); }

// The committing edit shared by commit_field and the inline field's edit mode.
std::optional<std::string> committing_edit(const KitContext& kit, Id id, std::string_view value,
                                           std::string_view placeholder, float height,
                                           bool clear_mark) {
    GuiContext& g = gui();
    const bool focused = g.has_focus(id) || had_focus_last_pass(id);
    // The edit buffer lives under the field's id while the field is being edited.
    const std::string* kept = g.memory().get<std::string>(id);
    std::string edit_buffer = focused && kept ? *kept : std::string(value);
    EditResponse r = text_input({.icon = {},
                                 .kit = kit,
                                 .id = id,
                                 .buffer = edit_buffer,
                                 .placeholder = placeholder,
                                 .height = height});
    const bool escape = key_pressed_any(Key::Escape);
    std::string answer = trimmed(edit_buffer);
    g.memory().insert<std::string>(id, std::move(edit_buffer));
    if (!r.lost_focus) return std::nullopt;
    if (clear_mark) g.memory().remove<std::uint64_t>(editing_mark_id(id));
    if (escape || answer == value) return std::nullopt;
    return answer;
}

}  // namespace

std::optional<std::string> commit_field(const KitContext& kit, Id id, std::string_view value,
                                        std::string_view placeholder) {
    return committing_edit(kit, id, value, placeholder, 30.0f, false);
}

std::optional<std::string> add_item_field(const KitContext& kit, Id id,
                                          std::string_view placeholder, Icon icon) {
    GuiContext& g = gui();
    std::string buffer;
    if (const std::string* kept = g.memory().get<std::string>(id)) buffer = *kept;
    EditResponse r = text_input({.icon = icon,
                                 .kit = kit,
                                 .id = id,
                                 .buffer = buffer,
                                 .placeholder = placeholder,
                                 .height = 30.0f});
    std::optional<std::string> result;
    if (r.lost_focus && key_pressed_any(Key::Enter)) {
        std::string item = trimmed(buffer);
        if (!item.empty()) {
            result = std::move(item);
            buffer.clear();
            g.request_focus(id);
        }
    }
    g.memory().insert<std::string>(id, std::move(buffer));
    return result;
}

std::optional<std::string> inline_edit_field(const KitContext& kit, Id id, std::string_view value,
                                             std::string_view placeholder, Color32 text_color) {
    GuiContext& g = gui();
    const std::uint64_t now = g.pass();
    const std::uint64_t* mark = g.memory().get<std::uint64_t>(editing_mark_id(id));
    const bool editing = g.has_focus(id) || (mark && *mark + 2 >= now);
    if (editing) return committing_edit(kit, id, value, placeholder, 28.0f, true);

    const Theme& t = kit.theme;
    Response r = allocate(available_width(), 28.0f, id_with(id, "label"), Sense::clicks());
    report_widget(r, {.role = AccessRole::Button,
                      .label = std::string(value.empty() ? placeholder : value)});
    ImDrawList* dl = region_painter();
    if (r.hovered) {
        fill(dl, r.rect, 6.0f, t.hover);
        g.set_cursor(CursorIcon::Text);
    }
    const bool empty = value.empty();
    const Color32 ink = empty ? t.text_faint : text_color;
    GalleyPtr text = face_text(kit, empty ? placeholder : value, 13.0f, 450.0f, ink,
                               r.rect.GetWidth() - 12.0f);
    draw_text(dl, text, {r.rect.Min.x + 6.0f, r.rect.GetCenter().y - height_of(text) / 2}, ink);
    if (r.clicked) {
        g.memory().insert<std::uint64_t>(editing_mark_id(id), now);
        g.request_focus(id);
    }
    return std::nullopt;
}

EditResponse view_input_field(const KitContext& kit, Id id, std::string& buffer, std::string_view placeholder,
                              bool& submitted) {
    EditResponse r = text_input({.icon = {}, .kit = kit, .id = id, .buffer = buffer, .placeholder = placeholder,
                                 .height = 30.0f});
    submitted = enter_submitted(r);
    return r;
}

bool enter_submitted(const EditResponse& response) {
    return response.lost_focus && key_pressed_any(Key::Enter);
}

Response option_toggle(const KitContext& kit, const ImRect& rect, Id id, std::string_view label,
                       bool on) {
    Response r = interact(rect, id, Sense::clicks());
    point_when_hovered(r);
    report_widget(r, {.role = AccessRole::CheckBox, .label = std::string(label), .selected = on});
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    if (on)
        fill(dl, rect, 6.0f, t.accent_soft);
    else if (r.hovered)
        fill(dl, rect, 6.0f, t.hover);
    const Color32 ink = on ? t.accent : (r.hovered ? t.text : t.text_muted);
    GalleyPtr text = face_text(kit, label, 12.5f, 600.0f, ink, rect.GetWidth());
    const ImVec2 c = rect.GetCenter();
    draw_text(dl, text, {c.x - width_of(text) / 2, c.y - height_of(text) / 2}, ink);
    return r;
}

bool field_is_editing(Id field) {
    GuiContext& g = gui();
    if (g.has_focus(field)) return true;
    const std::uint64_t* mark = g.memory().get<std::uint64_t>(editing_mark_id(field));
    return mark && g.pass() <= *mark + 2;
}

}  // namespace tavrik
