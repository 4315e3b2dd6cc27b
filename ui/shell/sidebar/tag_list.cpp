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
    list.coming.clear();
    list.coming_read = 0;
    list.coming_generation = index.generation;
    list.remaking = true;
}

// The names `was` has and `now` hasn't (gone) and the other way (come), in one walk of both:
// five walks of 50,000 names took most of a frame. False past `most` of them, or when `now`
// is out of order or holds a name twice (`was` is the list's own, kept sorted).
bool names_diff(std::span<const std::string> was, std::span<const std::string> now, std::size_t most,
                std::vector<std::string>& gone, std::vector<std::string>& come) {
    const std::size_t apart = was.size() > now.size() ? was.size() - now.size() : now.size() - was.size();
    if (apart > most) return false;
    std::size_t i = 0, j = 0;
    while (i < was.size() || j < now.size()) {
        if (j == now.size() || (i < was.size() && was[i] < now[j])) {
            gone.push_back(was[i++]);
            if (gone.size() + come.size() > most) return false;
            continue;
        }
        if (i == was.size() || now[j] < was[i]) {
            come.push_back(now[j]);
            if (gone.size() + come.size() > most) return false;
        } else {
            ++i;
        }
        ++j;
        if (j < now.size() && !(now[j - 1] < now[j])) return false;
    }
    return true;
}

// The names' changes merged into the list.
void merge_names(TagList& list, const VaultIndex& index, std::span<const std::string> names,
                 std::vector<std::string>& gone, std::vector<std::string>& come) {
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
        return;
    }
    // A few names: put in and taken out in place, the other 50,000 not copied.
    for (const std::string& name : gone)
        list.names.erase(std::lower_bound(list.names.begin(), list.names.end(), name));
    for (std::string& name : come)
        list.names.insert(std::lower_bound(list.names.begin(), list.names.end(), name), std::move(name));
}

// The coming tags in the order of their keys, each key once, moved out. The names come sorted
// by bytes, which is the keys' order too unless some are spelled with capitals.
std::vector<TagCount> coming_by_key(TagList& list) {
    const std::vector<std::string>& keys = list.coming_keys;
    std::vector<TagCount> tags;
    if (std::is_sorted(keys.begin(), keys.end())) {
        tags = std::move(list.coming);
        // Names of one key (another spelling) are one tag.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (kept > 0 && keys[i] == keys[i - 1]) continue;
            if (kept != i) tags[kept] = std::move(tags[i]);
            ++kept;
        }
        tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(kept), tags.end());
        keep_room(tags);
        return tags;
    }
    const std::size_t count = keys.size();
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    // Ordered by the keys' first eight bytes read as one number, and whole only where those are equal.
    std::vector<std::uint64_t> heads(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t b = 0; b < 8; ++b)
            heads[i] = (heads[i] << 8) | (b < keys[i].size() ? static_cast<unsigned char>(keys[i][b]) : 0u);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return heads[a] != heads[b] ? heads[a] < heads[b] : keys[a] < keys[b];
    });
    tags.reserve(count + count / 8 + 64);
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && keys[order[k]] == keys[order[k - 1]]) continue;
        tags.push_back(std::move(list.coming[order[k]]));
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
            list.coming.push_back(TagCount{names[i], 0});
        }
        list.coming[i].notes = notes_of(index, list.coming_keys[i]);
    }
    if (list.coming_read < names.size()) return false;
    list.tags = coming_by_key(list);
    list.names = std::move(list.coming_names);
    // Kept sorted and each once, as a merge later reads them: a name held twice would go as
    // gone while its tag stays.
    if (std::adjacent_find(list.names.begin(), list.names.end(),
                           [](const std::string& a, const std::string& b) { return !(a < b); }) != list.names.end()) {
        std::sort(list.names.begin(), list.names.end());
        list.names.erase(std::unique(list.names.begin(), list.names.end()), list.names.end());
    }
    keep_room(list.names);
    list.coming_names = {};
    list.coming_keys = {};
    list.coming = {};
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
    // Names in another order, or too many come or gone at once, make the list again whole.
    std::vector<std::string> gone, come;
    if (!list.made || !names_diff(list.names, names, kTagNamesMerged, gone, come)) {
        start_remaking(list, index);
        return !go_on_remaking(list, index, names);
    }
    if (!gone.empty() || !come.empty()) {
        // Any tag's number may have moved with the index: read from the next refresh on, the
        // merge's own being long enough.
        merge_names(list, index, names, gone, come);
        ++list.version;
        list.generation = index.generation;
        list.unread = list.tags.size();
        return true;
    }
    if (list.generation != index.generation) {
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
