#pragma once
// The entries a plugin's script lists for a sidebar section of its own, read from plain data:
// notes to open inside the plugin's folder, commands to run, groups of further entries.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/value/value.h"
#include "ui/shell/commands/plugin_section.h"

namespace tavrik {

inline constexpr std::size_t kMaxSectionEntries = 500;
inline constexpr int kMaxSectionDepth = 8;

// The first 500 elements of a list, each read as an entry; the ones that read stay in order.
// Anything but a list gives none.
std::vector<commands::SectionItem> read_section_items(const PlainData& value,
                                                      const std::optional<std::filesystem::path>& base);
// One entry: an object with "id" and "name" texts; nothing for anything else.
std::optional<commands::SectionItem> read_section_item(const PlainData& value,
                                                       const std::optional<std::filesystem::path>& base, int depth);

}  // namespace tavrik
