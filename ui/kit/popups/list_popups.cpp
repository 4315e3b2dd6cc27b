#include "ui/kit/popups/list_popups.h"

#include <algorithm>

#include "ui/kit/paint/icon_names.h"

namespace tavrik {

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
            if (option_menu_row(kit, i, o, selected, icon_column, false)) answer = i;
        } else if (hooks.card) {
            if (hooks.card(kit, id_with(make_id("suggestion"), static_cast<std::uint64_t>(i)), i,
                           selected))
                answer = i;
        }
    }
    return answer;
}

}  // namespace tavrik
