#include "ui/kit/popups/list_popups.h"

#include <algorithm>
#include <cmath>

#include "shared/text_case.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/text_pieces/list_matchers.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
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

// A menu row under its own id, so rows with one label stay apart.
bool option_row(const KitContext& kit, std::size_t index, const DropdownOption& o, bool selected,
                bool icon_column, bool second_line) {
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
                                   .selected = selected})
                             .first.clicked;
    ImGui::PopID();
    return clicked;
}

}  // namespace

std::optional<std::size_t> dropdown_list_body(const KitContext& kit,
                                              std::span<const DropdownOption> options,
                                              std::optional<std::size_t> current,
                                              bool icon_column) {
    std::optional<std::size_t> answer;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].separator_above && i > 0) inset_divider(kit, 8.0f);
        if (option_row(kit, i, options[i], current == i, icon_column, true)) answer = i;
    }
    return answer;
}

std::vector<std::size_t> filter_options(std::span<const DropdownOption> options,
                                        std::string_view query) {
    const std::string q = lower_text(trim_query_blanks(query));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (q.empty() || lower_text(options[i].label).find(q) != std::string::npos)
            out.push_back(i);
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
    const EditResponse r =
        text_input({.kit = kit, .id = field, .buffer = p.query, .placeholder = p.hint});
    std::optional<std::size_t> answer;
    const bool enter = enter_submitted(r) || (r.has_focus && consume_key_pressed(Key::Enter));
    if (enter && !p.matches.empty()) answer = p.matches.front();
    allocate_rect(available_width(), 6.0f);

    const float width = available_width();
    if (p.matches.empty()) {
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
        std::min(p.list_height, static_cast<float>(p.matches.size()) * (option_row_height + spacing));
    std::optional<std::size_t> position;
    if (p.current)
        for (std::size_t k = 0; k < p.matches.size(); ++k)
            if (p.matches[k] == *p.current) position = k;
    ImGui::BeginChild(static_cast<ImGuiID>(id_with(p.field_id, "rows")),
                      ImVec2(width, std::max(height, 1.0f)), false, ImGuiWindowFlags_NoBackground);
    if (p.focus_request) ImGui::SetScrollY(search_list_first_scroll(position));
    for (std::size_t k = 0; k < p.matches.size(); ++k) {
        if (skip_if_hidden(option_row_height)) continue;
        const std::size_t i = p.matches[k];
        if (option_row(kit, i, p.options[i], p.current == i, p.icon_column, false)) answer = i;
    }
    ImGui::EndChild();
    const float rest =
        std::max(p.list_height - static_cast<float>(p.matches.size()) * option_row_height, 0.0f);
    if (rest > 0.0f) allocate_rect(width, std::floor(rest * 32.0f) / 32.0f);
    return answer;
}

std::optional<std::size_t> suggestion_rows(const KitContext& kit,
                                                std::span<const Suggestion> suggestions,
                                                std::string_view plugin,
                                                std::optional<std::size_t> highlighted,
                                                const SuggestionHooks& hooks) {
    const bool icon_column =
        std::any_of(suggestions.begin(), suggestions.end(), [](const Suggestion& s) {
            const auto* plain = std::get_if<PlainSuggestion>(&s);
            return plain && plain->icon;
        });
    std::optional<std::size_t> answer;
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        const bool selected = highlighted == i;
        if (const auto* plain = std::get_if<PlainSuggestion>(&suggestions[i])) {
            std::optional<Icon> icon;
            if (plain->icon) {
                if (hooks.icon) icon = hooks.icon(plugin, *plain->icon);
                if (!icon) icon = builtin_icon(*plain->icon);
            }
            const DropdownOption o{icon.value_or(Icon{}), plain->label, plain->detail, std::nullopt,
                                   false};
            if (option_row(kit, i, o, selected, icon_column, false)) answer = i;
        } else if (hooks.card) {
            if (hooks.card(kit, id_with(make_id("suggestion"), static_cast<std::uint64_t>(i)), i,
                           selected))
                answer = i;
        }
    }
    return answer;
}

}  // namespace tavrik
