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

// The names as tags in the order of their keys, their numbers not yet read. The keys are
// ordered by their first eight bytes read as one number, and whole only where those are equal.
std::vector<TagCount> tags_by_key(std::span<const std::string> names) {
    struct Keyed {
        std::uint64_t head;
        std::string key;
        std::size_t name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string key = tag_key(names[i]);
        std::uint64_t head = 0;
        for (std::size_t b = 0; b < 8; ++b)
            head = (head << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
        keyed.push_back({head, std::move(key), i});
    }
    const auto less = [](const Keyed& a, const Keyed& b) { return a.head != b.head ? a.head < b.head : a.key < b.key; };
    if (!std::is_sorted(keyed.begin(), keyed.end(), less)) std::sort(keyed.begin(), keyed.end(), less);
    std::vector<TagCount> tags;
    tags.reserve(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        // Names of one key (another spelling) are one tag.
        if (k > 0 && keyed[k].key == keyed[k - 1].key) continue;
        tags.push_back(TagCount{names[keyed[k].name], 0});
    }
    return tags;
}

// Starts making the list again whole from the names: it is shown once all its numbers are read.
void start_remaking(TagList& list, const VaultIndex& index, std::span<const std::string> names) {
    list.coming = tags_by_key(names);
    list.coming_names.assign(names.begin(), names.end());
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

// Reads the numbers of the list being made again, a share; true once it is shown.
bool go_on_remaking(TagList& list, const VaultIndex& index) {
    if (list.coming_generation != index.generation) {
        // The numbers read so far may have moved: read again from the first.
        list.coming_generation = index.generation;
        list.coming_read = 0;
    }
    const std::size_t to = std::min(list.coming.size(), list.coming_read + kTagNumbersPerRefresh);
    for (; list.coming_read < to; ++list.coming_read) {
        TagCount& tag = list.coming[list.coming_read];
        tag.notes = notes_of(index, tag_key(tag.name));
    }
    if (list.coming_read < list.coming.size()) return false;
    list.tags = std::move(list.coming);
    list.names = std::move(list.coming_names);
    list.coming = {};
    list.coming_names = {};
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
        if (!same_ends || !std::equal(seen.begin(), seen.end(), names.begin(), names.end()))
            start_remaking(list, index, names);
        return !go_on_remaking(list, index);
    }
    const bool same_names = list.made && std::equal(list.names.begin(), list.names.end(), names.begin(), names.end());
    if (!same_names) {
        // Names in another order can't be merged.
        if (!list.made || !std::is_sorted(names.begin(), names.end()) || !merge_names(list, index, names)) {
            start_remaking(list, index, names);
            return !go_on_remaking(list, index);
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
