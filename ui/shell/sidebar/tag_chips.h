#pragma once
// The Tags section: loose tags as chips, nested tags gathered into groups that open and close,
// from a cache rebuilt only when the tag list or the index generation changes.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

// Each tag's chip texts: "#" and the tag, and its number of notes in decimal.
std::vector<TagDisplay> tag_chip_texts(std::span<const TagCount> tags);
// Each summary entry's number in decimal.
std::vector<std::string> count_texts(std::span<const std::pair<std::string, std::size_t>> entries);

// Same length, names byte for byte, counts, and generation.
bool tag_cache_fresh(const TagCache& cache, std::span<const TagCount> tags, std::uint64_t generation);
void rebuild_tag_cache(TagCache& cache, std::span<const TagCount> tags, std::uint64_t generation,
                       const VaultIndex* index);

void show_tag_chips(SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions);

// A wrapping row of the chips of a flow; clicks become SearchTag, right clicks TagMenu.
void show_tag_flow(const KitContext& kit, const TagCache& cache, std::vector<SidebarAction>& actions, Id id,
                   std::span<const std::size_t> positions, std::span<const Chip> chips, float indent);

}  // namespace tavrik
