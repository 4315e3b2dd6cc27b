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

// The cache was built from this list: the same version (when not 0), or the same length,
// names byte for byte and counts.
bool tag_cache_holds(const TagCache& cache, std::span<const TagCount> tags, std::uint64_t version = 0);
// Holds the list, and was built at this generation.
bool tag_cache_fresh(const TagCache& cache, std::span<const TagCount> tags, std::uint64_t generation,
                     std::uint64_t version = 0);
// The cache holds the same tag names in the same order, whatever their counts.
bool tag_cache_same_names(const TagCache& cache, std::span<const TagCount> tags);
void rebuild_tag_cache(TagCache& cache, std::span<const TagCount> tags, std::uint64_t generation,
                       const VaultIndex* index, std::uint64_t version = 0);
// The groups' note counts asked of the index again, for a list that stayed as it was: the notes
// carrying any of a group's tags.
void recount_tag_groups(TagCache& cache, std::uint64_t generation, const VaultIndex* index);

// For a list of the cache's names with new note counts: the changed chips take their numbers
// in place, their flows measured again from their rows, and the groups are recounted.
void update_tag_counts(TagCache& cache, std::span<const TagCount> tags, std::uint64_t generation,
                       const VaultIndex* index, std::uint64_t version = 0);

// Lists this long or longer are made into a cache on a worker, the cache before drawn meanwhile:
// at 50,000 tags the making takes about 10 ms.
inline constexpr std::size_t kTagsCachedAside = 4000;

// Brings the state's cache to the context's list: at once, or for a long list that needs
// making again, by a worker whose cache is taken in by a later call. True once it holds the list.
bool refresh_tag_cache(SidebarState& state, const SidebarContext& ctx);

void show_tag_chips(SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions);

// A wrapping row of the chips of a flow; clicks become SearchTag, right clicks TagMenu.
void show_tag_flow(const KitContext& kit, const TagCache& cache, std::vector<SidebarAction>& actions, Id id,
                   std::span<const std::size_t> positions, std::span<const Chip> chips, ChipsLayout& layout,
                   float indent);

}  // namespace tavrik
