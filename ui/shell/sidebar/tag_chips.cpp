#include "ui/shell/sidebar/tag_chips.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <cmath>
#include <cstdint>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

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

// The notes in any of the lists, each once. The lists are sorted: a single list is its size;
// more are marked in a bit set over their ids, which at a million notes is a few milliseconds
// where sorting the ids together took twenty. Ids spread too thin for a bit set are sorted.
std::size_t distinct_notes(std::span<const NoteIdList* const> lists, std::vector<std::uint64_t>& bits,
                           std::vector<NoteId>& ids) {
    if (lists.empty()) return 0;
    if (lists.size() == 1) return lists.front()->size();
    std::size_t total = 0;
    NoteId most = 0;
    for (const NoteIdList* list : lists) {
        total += list->size();
        if (!list->empty()) most = std::max(most, *(list->end() - 1));
    }
    if (total == 0) return 0;
    if (most / 16 > total + 4096) {
        ids.clear();
        for (const NoteIdList* list : lists) ids.insert(ids.end(), list->begin(), list->end());
        std::sort(ids.begin(), ids.end());
        return static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin());
    }
    const std::size_t words = static_cast<std::size_t>(most / 64) + 1;
    if (bits.size() < words) bits.resize(words, 0);
    std::size_t count = 0;
    for (const NoteIdList* list : lists)
        for (NoteId id : *list) {
            std::uint64_t& word = bits[static_cast<std::size_t>(id / 64)];
            const std::uint64_t bit = std::uint64_t{1} << (id % 64);
            count += (word & bit) == 0;
            word |= bit;
        }
    // Cleared for the next group: only the words these lists touched.
    for (const NoteIdList* list : lists)
        for (NoteId id : *list) bits[static_cast<std::size_t>(id / 64)] = 0;
    return count;
}

// The notes carrying each group's tags, read from the index by the groups' own members (not
// by walking all its tags for each group: 500 groups over 50,000 tags took half a second).
std::vector<std::size_t> group_note_counts(const VaultIndex& index, const TagCache& cache) {
    std::vector<std::size_t> counts;
    counts.reserve(cache.groups.size());
    std::vector<const NoteIdList*> lists;
    std::vector<std::uint64_t> bits;
    std::vector<NoteId> ids;
    for (const TagGroupCard& card : cache.groups) {
        lists.clear();
        for (std::size_t i : card.members) {
            const auto found = index.tags.find(tag_key(cache.tags[i].name));
            // The index files a note under its tags as it stores it and takes it out as it drops it.
            if (found != index.tags.end()) lists.push_back(&found->second.notes);
        }
        counts.push_back(distinct_notes(lists, bits, ids));
    }
    return counts;
}

// A list handed to the worker as one text with the ends of its names: copied name by name,
// 50,000 tags took 3-5 ms of the frame that started the worker.
struct PackedTags {
    std::string text;
    std::vector<std::size_t> ends;
    std::vector<std::size_t> notes;
};

PackedTags pack_tags(std::span<const TagCount> tags) {
    PackedTags packed;
    std::size_t bytes = 0;
    for (const TagCount& tag : tags) bytes += tag.name.size();
    packed.text.reserve(bytes);
    packed.ends.reserve(tags.size());
    packed.notes.reserve(tags.size());
    for (const TagCount& tag : tags) {
        packed.text += tag.name;
        packed.ends.push_back(packed.text.size());
        packed.notes.push_back(tag.notes);
    }
    return packed;
}

std::vector<TagCount> unpack_tags(const PackedTags& packed) {
    std::vector<TagCount> tags;
    tags.reserve(packed.ends.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < packed.ends.size(); ++i) {
        tags.push_back(TagCount{packed.text.substr(from, packed.ends[i] - from), packed.notes[i]});
        from = packed.ends[i];
    }
    return tags;
}

// The cache replaced goes on a thread of its own: 50,000 chips are a long run of frees.
void free_aside(TagCache gone) {
    try {
        std::thread([gone = std::move(gone)] {}).detach();
    } catch (const std::system_error&) {
    }
}

}  // namespace

bool tag_cache_holds(const TagCache& cache, std::span<const TagCount> tags, std::uint64_t version) {
    if (!cache.built || cache.tags.size() != tags.size()) return false;
    if (version != 0 && version == cache.source_version) return true;
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (cache.tags[i].name != tags[i].name || cache.tags[i].notes != tags[i].notes) return false;
    return true;
}

bool tag_cache_same_names(const TagCache& cache, std::span<const TagCount> tags) {
    if (!cache.built || cache.tags.size() != tags.size()) return false;
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (cache.tags[i].name != tags[i].name) return false;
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

namespace {

// The chip of the tag at `position` in the list, and the layout of its flow.
struct ChipPlace {
    Chip* chip = nullptr;
    ChipsLayout* layout = nullptr;
    std::size_t at = 0;  // in the flow
};

std::vector<ChipPlace> chip_places(TagCache& cache) {
    std::vector<ChipPlace> places(cache.tags.size());
    if (cache.groups.empty()) {
        for (std::size_t i = 0; i < cache.all_chips.size(); ++i) places[i] = {&cache.all_chips[i], &cache.all_layout, i};
        return places;
    }
    for (std::size_t k = 0; k < cache.loose.size(); ++k)
        places[cache.loose[k]] = {&cache.loose_chips[k], &cache.loose_layout, k};
    for (std::size_t g = 0; g < cache.groups.size(); ++g)
        for (std::size_t k = 0; k < cache.groups[g].members.size(); ++k)
            places[cache.groups[g].members[k]] = {&cache.member_chips[g][k], &cache.member_layouts[g], k};
    return places;
}

// The layout keeps the chips before the row holding `at`; the rest are measured again.
void remeasure_from(ChipsLayout& layout, std::size_t at) {
    if (at >= layout.widths.size()) return;
    const auto row = std::upper_bound(layout.row_starts.begin(), layout.row_starts.end(), at);
    const std::size_t rows = static_cast<std::size_t>(row - layout.row_starts.begin()) - 1;
    layout.widths.resize(layout.row_starts[rows]);
    layout.row_starts.resize(rows);
}

}  // namespace

void update_tag_counts(TagCache& cache, std::span<const TagCount> tags, std::uint64_t generation,
                       const VaultIndex* index, std::uint64_t version) {
    std::vector<ChipPlace> places;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (cache.tags[i].notes == tags[i].notes) continue;
        if (places.empty()) places = chip_places(cache);
        cache.tags[i].notes = tags[i].notes;
        cache.displays[i].count = std::to_string(tags[i].notes);
        const ChipPlace& place = places[i];
        if (!place.chip) continue;
        place.chip->detail = cache.displays[i].count;
        remeasure_from(*place.layout, place.at);
    }
    cache.source_version = version;
    recount_tag_groups(cache, generation, index);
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

bool refresh_tag_cache(SidebarState& state, const SidebarContext& ctx) {
    const std::uint64_t generation = ctx.index ? ctx.index->generation : 0;
    TagCache& cache = state.tag_cache;
    if (tag_cache_fresh(cache, ctx.tags, generation, ctx.tags_version)) {
        cache.source_version = ctx.tags_version;
        return true;
    }
    // The same tags: only the groups' counts can have moved with the index.
    if (tag_cache_holds(cache, ctx.tags, ctx.tags_version)) {
        recount_tag_groups(cache, generation, ctx.index);
    } else if (tag_cache_same_names(cache, ctx.tags)) {
        update_tag_counts(cache, ctx.tags, generation, ctx.index, ctx.tags_version);
    } else if (ctx.tags.size() < kTagsCachedAside || ctx.tags_version == 0) {
        rebuild_tag_cache(cache, ctx.tags, generation, ctx.index, ctx.tags_version);
    } else {
        std::future<TagCache>& aside = state.tag_cache_aside;
        if (aside.valid()) {
            if (aside.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
            TagCache made = aside.get();
            // Made from the list at this version: taken in, its groups counted in the index now.
            // One made from the same names takes the numbers that moved since. One made from
            // other names is dropped, and another made.
            if (state.tag_cache_aside_of == ctx.tags_version) {
                free_aside(std::exchange(cache, std::move(made)));
                recount_tag_groups(cache, generation, ctx.index);
                cache.source_version = ctx.tags_version;
                return true;
            }
            if (tag_cache_same_names(made, ctx.tags)) {
                free_aside(std::exchange(cache, std::move(made)));
                update_tag_counts(cache, ctx.tags, generation, ctx.index, ctx.tags_version);
                return true;
            }
            free_aside(std::move(made));
        }
        state.tag_cache_aside_of = ctx.tags_version;
        try {
            aside = std::async(std::launch::async, [packed = pack_tags(ctx.tags), version = ctx.tags_version] {
                TagCache made;
                rebuild_tag_cache(made, unpack_tags(packed), 0, nullptr, version);
                return made;
            });
            return false;
        } catch (const std::system_error&) {
            // No thread to be had: made here.
            rebuild_tag_cache(cache, ctx.tags, generation, ctx.index, ctx.tags_version);
        }
    }
    cache.source_version = ctx.tags_version;
    return true;
}

void show_tag_chips(SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions) {
    if (!refresh_tag_cache(state, ctx)) gui().request_repaint();
    TagCache& cache = state.tag_cache;
    if (!cache.built) return;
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
