#include "ui/shell/sidebar/tag_list.h"

#include <algorithm>
#include <cstdint>

#include "core/vault/note_entry.h"

namespace tavrik {
namespace {

std::size_t notes_of(const VaultIndex& index, const std::string& key) {
    const auto found = index.tags.find(key);
    return found == index.tags.end() ? 0 : found->second.notes.size();
}

// Where the key stands among the list's tags, by key.
std::vector<TagCount>::iterator place_of(std::vector<TagCount>& tags, const std::string& key) {
    return std::lower_bound(tags.begin(), tags.end(), key,
                            [](const TagCount& t, const std::string& k) { return tag_key(t.name) < k; });
}

// Room kept for names to come: a save's one new tag then moves no string of 50,000.
template <typename T>
void keep_room(std::vector<T>& list) {
    list.reserve(list.size() + list.size() / 8 + 64);
}

// Starts making the list again whole from the names, a share a refresh from the first.
void start_remaking(TagList& list, const VaultIndex& index) {
    list.coming_names.clear();
    list.coming_keys.clear();
    list.coming_notes.clear();
    list.coming_read = 0;
    list.coming_generation = index.generation;
    list.remaking = true;
}

// The names' changes merged into the list; false when too many for that.
bool merge_names(TagList& list, const VaultIndex& index, std::span<const std::string> names) {
    std::vector<std::string> gone, come;
    std::set_difference(list.names.begin(), list.names.end(), names.begin(), names.end(), std::back_inserter(gone));
    if (gone.size() > kTagNamesMerged) return false;
    std::set_difference(names.begin(), names.end(), list.names.begin(), list.names.end(), std::back_inserter(come));
    if (gone.size() + come.size() > kTagNamesMerged) return false;
    for (const std::string& name : gone) {
        const std::string key = tag_key(name);
        const auto at = place_of(list.tags, key);
        if (at != list.tags.end() && tag_key(at->name) == key) list.tags.erase(at);
    }
    for (const std::string& name : come) {
        const std::string key = tag_key(name);
        const auto at = place_of(list.tags, key);
        const std::size_t notes = notes_of(index, key);
        // Another spelling of a tag the list holds takes its place.
        if (at != list.tags.end() && tag_key(at->name) == key)
            *at = TagCount{name, notes};
        else
            list.tags.insert(at, TagCount{name, notes});
    }
    if (gone.size() + come.size() > 64) {
        list.names.assign(names.begin(), names.end());
        return true;
    }
    // A few names: put in and taken out in place, the other 50,000 not copied.
    for (const std::string& name : gone)
        list.names.erase(std::lower_bound(list.names.begin(), list.names.end(), name));
    for (std::string& name : come)
        list.names.insert(std::lower_bound(list.names.begin(), list.names.end(), name), std::move(name));
    return true;
}

// The coming names, keys and numbers in the order of the keys, each key once. The names come
// sorted by bytes, which is the keys' order too unless some are spelled with capitals.
std::vector<TagCount> coming_by_key(TagList& list) {
    const std::size_t count = list.coming_keys.size();
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    if (!std::is_sorted(list.coming_keys.begin(), list.coming_keys.end())) {
        // Ordered by the keys' first eight bytes read as one number, and whole only where those are equal.
        std::vector<std::uint64_t> heads(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& key = list.coming_keys[i];
            for (std::size_t b = 0; b < 8; ++b)
                heads[i] = (heads[i] << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return heads[a] != heads[b] ? heads[a] < heads[b] : list.coming_keys[a] < list.coming_keys[b];
        });
    }
    std::vector<TagCount> tags;
    tags.reserve(count + count / 8 + 64);
    for (std::size_t k = 0; k < count; ++k) {
        // Names of one key (another spelling) are one tag.
        if (k > 0 && list.coming_keys[order[k]] == list.coming_keys[order[k - 1]]) continue;
        tags.push_back(TagCount{list.coming_names[order[k]], list.coming_notes[order[k]]});
    }
    return tags;
}

// Copies and keys a share of the names and reads their numbers (again, from the first, when
// the index changed meanwhile); true once all are and the list is shown.
bool go_on_remaking(TagList& list, const VaultIndex& index, std::span<const std::string> names) {
    if (list.coming_generation != index.generation) {
        // The numbers read so far may have moved: read again from the first.
        list.coming_generation = index.generation;
        list.coming_read = 0;
    }
    const std::size_t to = std::min(names.size(), list.coming_read + kTagNumbersPerRefresh);
    for (; list.coming_read < to; ++list.coming_read) {
        const std::size_t i = list.coming_read;
        if (i == list.coming_keys.size()) {
            list.coming_names.push_back(names[i]);
            list.coming_keys.push_back(tag_key(names[i]));
            list.coming_notes.push_back(0);
        }
        list.coming_notes[i] = notes_of(index, list.coming_keys[i]);
    }
    if (list.coming_read < names.size()) return false;
    list.tags = coming_by_key(list);
    list.names = std::move(list.coming_names);
    keep_room(list.names);
    list.coming_names = {};
    list.coming_keys = {};
    list.coming_notes = {};
    list.remaking = false;
    list.made = true;
    ++list.version;
    list.generation = index.generation;
    list.unread = 0;
    list.next = 0;
    return true;
}

}  // namespace

bool refresh_tag_list(TagList& list, const VaultIndex& index, std::span<const std::string> names) {
    // The names change only with the index: while it stays, 50,000 of them are not compared.
    const std::vector<std::string>& seen = list.remaking ? list.coming_names : list.names;
    const bool same_ends = seen.size() == names.size() &&
                           (names.empty() || (seen.front() == names.front() && seen.back() == names.back()));
    if (list.made && !list.remaking && list.unread == 0 && list.generation == index.generation && same_ends)
        return false;
    if (list.remaking) {
        // Names that moved since the first were copied make the list again from the first.
        // They move only with the index: while it stays, the copied ones are not compared.
        const bool kept = names.size() >= seen.size() &&
                          (seen.empty() || (seen.front() == names.front() && seen.back() == names[seen.size() - 1]));
        if (!kept || (list.coming_generation != index.generation && !std::equal(seen.begin(), seen.end(), names.begin())))
            start_remaking(list, index);
        return !go_on_remaking(list, index, names);
    }
    const bool same_names = list.made && std::equal(list.names.begin(), list.names.end(), names.begin(), names.end());
    if (!same_names) {
        // Names in another order can't be merged.
        if (!list.made || !std::is_sorted(names.begin(), names.end()) || !merge_names(list, index, names)) {
            start_remaking(list, index);
            return !go_on_remaking(list, index, names);
        }
        ++list.version;
    }
    if (!same_names || list.generation != index.generation) {
        // Any tag's number may have moved with the index.
        list.generation = index.generation;
        list.unread = list.tags.size();
    }
    bool moved = false;
    for (std::size_t n = std::min(list.unread, kTagNumbersPerRefresh); n > 0; --n, --list.unread) {
        if (list.next >= list.tags.size()) list.next = 0;
        TagCount& tag = list.tags[list.next++];
        const std::size_t notes = notes_of(index, tag_key(tag.name));
        moved = moved || notes != tag.notes;
        tag.notes = notes;
    }
    if (moved) ++list.version;
    return list.unread > 0;
}

}  // namespace tavrik
