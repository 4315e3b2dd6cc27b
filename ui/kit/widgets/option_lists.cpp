#include "ui/kit/widgets/option_lists.h"

#include <algorithm>
#include <cmath>

#include "shared/ascii_trim.h"
#include "shared/text_case.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_builders.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/text_fields.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

constexpr float option_row_height = 30.0f;

Leading leading_of(Icon icon, bool icon_column) {
    if (icon.present()) return Leading::of_icon(icon);
    return icon_column ? Leading::blank() : Leading{};
}

}  // namespace

bool option_menu_row(const KitContext& kit, std::size_t index, const DropdownOption& o, bool selected,
                     bool icon_column, bool second_line, std::uint8_t highlight_style) {
    ImGui::PushID(static_cast<int>(index));
    std::optional<RowText> detail;
    if (o.detail) detail = RowText{*o.detail, std::nullopt};
    std::optional<std::string_view> sub;
    if (second_line && o.hint) sub = *o.hint;
    const bool clicked = menu_row({.detail = detail,
                                   .leading = leading_of(o.icon, icon_column),
                                   .kit = kit,
                                   .label = o.label,
                                   .subline = sub,
                                   .selected = selected,
                                   .highlight_style = highlight_style})
                             .first.clicked;
    ImGui::PopID();
    return clicked;
}

std::optional<std::size_t> dropdown_list_body(const KitContext& kit,
                                              std::span<const DropdownOption> options,
                                              std::optional<std::size_t> current,
                                              bool icon_column) {
    std::optional<std::size_t> answer;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].separator_above && i > 0) inset_divider(kit, 8.0f);
        if (option_menu_row(kit, i, options[i], current == i, icon_column, true, 1)) answer = i;
    }
    return answer;
}

std::vector<std::size_t> filter_options(std::span<const DropdownOption> options,
                                        std::string_view query) {
    const std::string needle = lower_text(trim_ascii_space(query));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (list_filter_matches(needle, options[i].label)) out.push_back(i);
    return out;
}

float search_list_first_scroll(std::optional<std::size_t> k) {
    if (!k) return 0.0f;
    return static_cast<float>(*k > 6 ? *k - 6 : 0) * option_row_height;
}

std::optional<std::size_t> search_list_body(const KitContext& kit, const SearchListParams& p) {
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    const Id field = id_with(p.field_id, "field");
    if (p.focus_request) g.request_focus(field);
    const std::string before = p.query;
    const EditResponse r =
        text_input({.icon = kit_icons::search,
                    .kit = kit,
                    .id = field,
                    .buffer = p.query,
                    .placeholder = p.hint,
                    .height = 30.0f});
    // Text typed in this pass filters at once, by the opener's rule, so Enter never takes a
    // match of the query before it.
    std::vector<std::size_t> refiltered;
    std::span<const std::size_t> matches = p.matches;
    if (p.query != before) {
        refiltered = filter_options(p.options, p.query);
        matches = refiltered;
    }
    std::optional<std::size_t> answer;
    const bool enter = enter_submitted(r) || (r.has_focus && consume_key_pressed(Key::Enter));
    if (enter && !matches.empty()) answer = matches.front();
    allocate_rect(available_width(), 6.0f);

    const float width = available_width();
    if (matches.empty()) {
        const ImRect band = allocate_rect(width, std::max(p.list_height, option_row_height));
        GalleyPtr text = face_text(kit, "None has that name.", 13.0f, 450.0f, t.text_faint,
                                   std::max(width - 24.0f, 20.0f));
        draw_text(region_painter(), text,
                  {band.Min.x + 12.0f, band.Min.y + (option_row_height - height_of(text)) / 2.0f},
                  t.text_faint);
        return answer;
    }
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float height =
        std::min(p.list_height, static_cast<float>(matches.size()) * (option_row_height + spacing));
    std::optional<std::size_t> position;
    if (p.current)
        for (std::size_t k = 0; k < matches.size(); ++k)
            if (matches[k] == *p.current) position = k;
    ImGui::BeginChild(static_cast<ImGuiID>(id_with(p.field_id, "rows")),
                      ImVec2(width, std::max(height, 1.0f)), false, ImGuiWindowFlags_NoBackground);
    if (p.focus_request) ImGui::SetScrollY(search_list_first_scroll(position));
    for (std::size_t k = 0; k < matches.size(); ++k) {
        if (skip_if_hidden(option_row_height)) continue;
        const std::size_t i = matches[k];
        if (option_menu_row(kit, i, p.options[i], p.current == i, p.icon_column, false, 1)) answer = i;
    }
    ImGui::EndChild();
    const float rest =
        std::max(p.list_height - static_cast<float>(matches.size()) * option_row_height, 0.0f);
    if (rest > 0.0f) allocate_rect(width, std::floor(rest * 32.0f) / 32.0f);
    return answer;
}

}  // namespace tavrik
