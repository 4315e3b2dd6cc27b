#pragma once
// The body of a plugin field's suggestion popup: plain rows and cards the plugin view draws,
// answering with the index of the row taken, or nothing. The dropdowns' bodies are the kit's
// (ui/kit/widgets/option_lists.h).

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
#include "ui/kit/widgets/option_lists.h"

namespace tavrik {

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
