#pragma once
// The "drop" words of plugin rows and sections: read into the section rules the sidebar tests
// dragged things against, and pruned from a row tree by the kinds its plugin may use.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/commands/plugin_section.h"

namespace tavrik {

using DropKind = commands::SectionRule;

// "items", "notes", "folders", "files", "images", or "." and ASCII letters and digits (an
// extension, kept in lower case); anything else, case included, is none.
std::optional<DropKind> parse_drop_kind(std::string_view word);
// The words of a list that read as kinds, in order; the others skipped.
std::vector<DropKind> parse_drop_kinds(const std::vector<std::string_view>& words);

// Whether any kind of the list, tried in order, accepts the dragged thing on the target's section.
bool accepts_drop(const std::vector<DropKind>& kinds, const commands::DraggedItem& dragged,
                  std::string_view target_section);

// Builder steps: the row with its drop kinds, or the list of texts read beside them (its
// menu's entries), replaced.
commands::SectionItem set_item_drop_kinds(commands::SectionItem item, std::vector<DropKind> kinds);
commands::SectionItem set_item_list(commands::SectionItem item, std::vector<std::string> texts);

// Keeps in each drop list of the tree only the kinds `admit` allows, in order, depth first.
void prune_drop_kinds(commands::SectionItem& item, const std::function<bool(const DropKind&)>& admit);

}  // namespace tavrik
