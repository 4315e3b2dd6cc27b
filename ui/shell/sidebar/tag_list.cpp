#include "ui/shell/sidebar/tag_list.h"

#include <algorithm>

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

void make_whole(TagList& list, const VaultIndex& index, std::span<const std::string> names) {
    list.tags = sorted_tags(index);
    list.names.assign(names.begin(), names.end());
    list.made = true;
    ++list.version;
    list.generation = index.generation;
    list.unread = 0;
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
    list.names.assign(names.begin(), names.end());
    return true;
}

}  // namespace

bool refresh_tag_list(TagList& list, const VaultIndex& index, std::span<const std::string> names) {
    // The names change only with the index: while it stays, 50,000 of them are not compared.
    const bool same_ends = list.names.size() == names.size() &&
                           (names.empty() || (list.names.front() == names.front() && list.names.back() == names.back()));
    if (list.made && list.unread == 0 && list.generation == index.generation && same_ends) return false;
    const bool same_names = list.made && std::equal(list.names.begin(), list.names.end(), names.begin(), names.end());
    if (!same_names) {
        // Names in another order can't be merged.
        if (!list.made || !std::is_sorted(names.begin(), names.end()) || !merge_names(list, index, names)) {
            make_whole(list, index, names);
            return false;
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
