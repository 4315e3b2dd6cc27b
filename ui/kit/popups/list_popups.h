#pragma once
// The bodies drawn inside small list popups: a plain dropdown list, a searchable list and a
// plugin field's suggestions. Each answers with the index of the row taken, or nothing. The
// options are the kit's (a hint is the row's second line; a separator stands above).

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/widgets/dropdown.h"

namespace tavrik {

std::optional<std::size_t> dropdown_list_body(const KitContext& kit,
                                              std::span<const DropdownOption> options,
                                              std::optional<std::size_t> current, bool icon_column);

// The options whose lower-cased label contains the trimmed, lower-cased query; all for an empty
// query.
std::vector<std::size_t> filter_options(std::span<const DropdownOption> options,
                                        std::string_view query);

struct SearchListParams {
    Id field_id = 0;  // the find field is made from this id and "field"
    std::string& query;
    std::string_view hint;
    bool focus_request = false;  // the popup has just opened
    std::span<const DropdownOption> options;
    std::span<const std::size_t> matches;
    float list_height = 0.0f;
    std::optional<std::size_t> current;
    bool icon_column = false;
};
std::optional<std::size_t> search_list_body(const KitContext& kit, const SearchListParams& params);
// Where the rows start scrolled when the popup opens on the match at position k.
float search_list_first_scroll(std::optional<std::size_t> current_position);

struct PlainSuggestion {
    std::string label;
    std::optional<std::string> detail;
    std::optional<std::string> icon;  // an icon name
};
// A card suggestion is drawn by the plugin view itself.
struct CardSuggestion {};
using Suggestion = std::variant<PlainSuggestion, CardSuggestion>;

// Draws a card suggestion (id "suggestion" and its index) and tells whether it was clicked;
// resolves a plugin's icon name (the plugin views hand in `view_card_button` and
// `resolve_plugin_icon`).
struct SuggestionHooks {
    std::function<bool(const KitContext&, Id id, std::size_t index, bool selected)> card;
    std::function<std::optional<Icon>(std::string_view plugin, std::string_view name)> icon;
};
std::optional<std::size_t> suggestion_rows(const KitContext& kit,
                                                std::span<const Suggestion> suggestions,
                                                std::string_view plugin,
                                                std::optional<std::size_t> highlighted,
                                                const SuggestionHooks& hooks);

}  // namespace tavrik
