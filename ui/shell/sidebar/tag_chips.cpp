#include "ui/shell/sidebar/tag_chips.h"

#include <algorithm>
#include <cmath>

#include "core/vault/index_queries.h"
#include "core/vault/note_entry.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

std::string_view group_part(std::string_view name) {
    const std::size_t slash = name.find('/');
    return slash == std::string_view::npos ? name : name.substr(0, slash);
}

// The notes carrying each group's tags, read from the index by the groups' own members (not
// by walking all its tags for each group: 500 groups over 50,000 tags took half a second).
std::vector<std::size_t> group_note_counts(const VaultIndex& index, const TagCache& cache) {
    std::vector<std::size_t> counts;
    counts.reserve(cache.groups.size());
    std::vector<NoteId> ids;
    for (const TagGroupCard& card : cache.groups) {
        ids.clear();
        for (std::size_t i : card.members) {
            const auto found = index.tags.find(tag_key(cache.tags[i].name));
            // The index files a note under its tags as it stores it and takes it out as it drops it.
            if (found != index.tags.end()) ids.insert(ids.end(), found->second.notes.begin(), found->second.notes.end());
        }
        std::sort(ids.begin(), ids.end());
        counts.push_back(static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin()));
    }
    return counts;
}

}  // namespace

bool tag_cache_holds(const TagCache& cache, std::span<const TagCount> tags, std::uint64_t version) {
    if (!cache.built || cache.tags.size() != tags.size()) return false;
    if (version != 0 && version == cache.source_version) return true;
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (cache.tags[i].name != tags[i].name || cache.tags[i].notes != tags[i].notes) return false;
    return true;
}

bool tag_cache_fresh(const TagCache& cache, std::span<const TagCount> tags, std::uint64_t generation,
                     std::uint64_t version) {
    return cache.built && cache.generation == generation && tag_cache_holds(cache, tags, version);
}

std::vector<TagDisplay> tag_chip_texts(std::span<const TagCount> tags) {
    std::vector<TagDisplay> out;
    out.reserve(tags.size());
    for (const TagCount& t : tags) out.push_back({"#" + t.name, std::to_string(t.notes)});
    return out;
}

std::vector<std::string> count_texts(std::span<const std::pair<std::string, std::size_t>> entries) {
    std::vector<std::string> out;
    for (const auto& [name, number] : entries) out.push_back(std::to_string(number));
    return out;
}

void rebuild_tag_cache(TagCache& cache, std::span<const TagCount> tags, std::uint64_t generation,
                       const VaultIndex* index, std::uint64_t version) {
    cache = TagCache{};
    cache.built = true;
    cache.generation = generation;
    cache.source_version = version;
    cache.tags.assign(tags.begin(), tags.end());
    cache.displays = tag_chip_texts(tags);
    // Groups by the lower-cased part before the first "/", in order of first appearance.
    // Sorted by key, the list's order kept among equal keys: each run of one key is a group,
    // and the groups go in the order of their first tags.
    struct Keyed {
        std::string key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) keyed.push_back({lower_text(group_part(tags[i].name)), i});
    // The index lists its tags in about this order already.
    const auto key_less = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
    if (!std::is_sorted(keyed.begin(), keyed.end(), key_less)) std::stable_sort(keyed.begin(), keyed.end(), key_less);
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // [from, to) in keyed
    for (std::size_t from = 0; from < keyed.size();) {
        std::size_t to = from + 1;
        while (to < keyed.size() && keyed[to].key == keyed[from].key) ++to;
        runs.emplace_back(from, to);
        from = to;
    }
    const auto first_less = [&](const auto& a, const auto& b) { return keyed[a.first].index < keyed[b.first].index; };
    if (!std::is_sorted(runs.begin(), runs.end(), first_less)) std::sort(runs.begin(), runs.end(), first_less);
    for (const auto& [from, to] : runs) {
        const bool nested = std::any_of(keyed.begin() + static_cast<std::ptrdiff_t>(from),
                                        keyed.begin() + static_cast<std::ptrdiff_t>(to),
                                        [&](const Keyed& k) { return tags[k.index].name.find('/') != std::string::npos; });
        if (!nested) {
            for (std::size_t k = from; k < to; ++k) cache.loose.push_back(keyed[k].index);
            continue;
        }
        std::vector<std::string> names;
        std::vector<std::size_t> order;
        for (std::size_t k = from; k < to; ++k) {
            order.push_back(names.size());
            names.push_back(tags[keyed[k].index].name);
        }
        sort_tag_positions(names, order);
        TagGroupCard card;
        for (std::size_t p : order) card.members.push_back(keyed[from + p].index);
        card.name = std::string(group_part(tags[card.members.front()].name));
        card.label = "#" + card.name;
        cache.groups.push_back(std::move(card));
    }
    recount_tag_groups(cache, generation, index);
    // Only the flows drawn: every tag in one without groups, else the loose ones and each group's.
    if (cache.groups.empty()) {
        std::vector<std::size_t> all(tags.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        cache.all_chips = chips_at(all, cache.displays);
        return;
    }
    cache.loose_chips = chips_at(cache.loose, cache.displays);
    for (const TagGroupCard& g : cache.groups) cache.member_chips.push_back(chips_at(g.members, cache.displays));
    cache.member_layouts.resize(cache.groups.size());
}

void recount_tag_groups(TagCache& cache, std::uint64_t generation, const VaultIndex* index) {
    cache.generation = generation;
    std::vector<std::pair<std::string, std::size_t>> group_counts;
    group_counts.reserve(cache.groups.size());
    const std::vector<std::size_t> known =
        index ? group_note_counts(*index, cache) : std::vector<std::size_t>(cache.groups.size(), 0);
    for (std::size_t g = 0; g < cache.groups.size(); ++g) {
        const TagGroupCard& card = cache.groups[g];
        std::size_t count = known[g];
        if (count == 0)
            for (std::size_t i : card.members) count += cache.tags[i].notes;
        group_counts.emplace_back(card.name, count);
    }
    const std::vector<std::string> counts = count_texts(group_counts);
    for (std::size_t g = 0; g < cache.groups.size(); ++g) cache.groups[g].count = counts[g];
}

void show_tag_flow(const KitContext& kit, const TagCache& cache, std::vector<SidebarAction>& actions, Id id,
                   std::span<const std::size_t> positions, std::span<const Chip> chips, ChipsLayout& layout,
                   float indent) {
    if (indent > 0.0f) allocate_rect(available_width(), 2.0f);
    const float inset = std::round(indent * 32.0f) / 32.0f;
    const ChipsResponse r = chips_field(kit, id, chips, inset, layout);
    auto name_at = [&](std::size_t i) -> const std::string& {
        return cache.tags[positions.empty() ? i : positions[i]].name;
    };
    if (r.clicked) actions.push_back(sidebar_action::SearchTag{name_at(*r.clicked)});
    if (r.menu) actions.push_back(sidebar_action::TagMenu{name_at(r.menu->index), {r.menu->pos.x, r.menu->pos.y}});
}

void show_tag_chips(SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions) {
    const std::uint64_t generation = ctx.index ? ctx.index->generation : 0;
    TagCache& cache = state.tag_cache;
    if (!tag_cache_fresh(cache, ctx.tags, generation, ctx.tags_version)) {
        // The same tags: only the groups' counts can have moved with the index.
        if (tag_cache_holds(cache, ctx.tags, ctx.tags_version))
            recount_tag_groups(cache, generation, ctx.index);
        else
            rebuild_tag_cache(cache, ctx.tags, generation, ctx.index, ctx.tags_version);
    }
    cache.source_version = ctx.tags_version;
    const KitContext kit = ctx.kit();
    if (cache.groups.empty()) {
        show_tag_flow(kit, cache, actions, make_id("tag-chips"), {}, cache.all_chips, cache.all_layout, 0.0f);
        return;
    }
    if (!cache.loose.empty())
        show_tag_flow(kit, cache, actions, make_id("tag-chips"), cache.loose, cache.loose_chips, cache.loose_layout,
                      0.0f);
    for (std::size_t g = 0; g < cache.groups.size(); ++g) {
        const TagGroupCard& card = cache.groups[g];
        const bool open = state.expanded_tag_groups.contains(card.name);
        // A header out of view takes its place and nothing more.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const float top = window->DC.CursorPos.y;
        if (window->SkipItems || top > window->ClipRect.Max.y || top + 28.0f < window->ClipRect.Min.y) {
            allocate_rect(available_width(), 28.0f);
        } else {
            const Chip header{Icon{open ? icon_chevron_down : icon_chevron_right, 0}, card.label, card.count};
            const ChipsResponse r = chips_field(kit, sidebar_id("tag-group", card.name), {&header, 1}, 14.0f);
            if (r.clicked) {
                if (open)
                    state.expanded_tag_groups.erase(card.name);
                else
                    state.expanded_tag_groups.insert(card.name);
            }
            if (r.menu) actions.push_back(sidebar_action::TagMenu{card.name, {r.menu->pos.x, r.menu->pos.y}});
        }
        if (open)
            show_tag_flow(kit, cache, actions, sidebar_id("tag-group-members", card.name), card.members,
                          cache.member_chips[g], cache.member_layouts[g], 14.0f);
    }
}

}  // namespace tavrik
