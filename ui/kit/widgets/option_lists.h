#pragma once
// The bodies of the kit's dropdown popups: the plain option list and the searchable list with its
// find field. Each answers with the index of the option taken, or nothing; the popup's card,
// placement and closing belong to the control that opens it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/gui/id.h"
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
    // The options matching `query` as the pass began (filter_options); when the field changes
    // the query the body filters again by the same rule.
    std::span<const std::size_t> matches;
    float list_height = 0.0f;
    std::optional<std::size_t> current;
    bool icon_column = false;
};
std::optional<std::size_t> search_list_body(const KitContext& kit, const SearchListParams& params);
// Where the rows start scrolled when the popup opens on the match at position k.
float search_list_first_scroll(std::optional<std::size_t> current_position);

// One option as a menu row under its own index, so rows with one label stay apart; true when
// clicked. With `second_line` the option's hint is the row's second line; the dropdowns light
// their rows in highlight style 1.
bool option_menu_row(const KitContext& kit, std::size_t index, const DropdownOption& option,
                     bool selected, bool icon_column, bool second_line,
                     std::uint8_t highlight_style = 0);

}  // namespace tavrik
