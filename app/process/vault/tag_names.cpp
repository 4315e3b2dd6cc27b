#include "app/process/vault/tag_names.h"

#include <algorithm>
#include <iterator>

#include "core/vault/note_entry.h"

namespace tavrik {

namespace {

// Changes this many names or fewer are put in and taken out in place; more are merged in one
// pass over the names.
constexpr std::size_t kNamesPatchedInPlace = 64;

const std::string* held_tag_name(const VaultIndex& index, const std::string& key) {
    const auto found = index.tags.find(key);
    if (found == index.tags.end() || found->second.notes.empty()) return nullptr;
    return &found->second.name;
}

void take_tag_name_out(std::vector<std::string>& names, const std::string& name) {
    auto at = std::lower_bound(names.begin(), names.end(), name);
    // Names in another order are looked through.
    if (at == names.end() || *at != name) at = std::find(names.begin(), names.end(), name);
    if (at != names.end()) names.erase(at);
}

void put_tag_name_in(std::vector<std::string>& names, const std::string& name) {
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at != names.end() && *at == name) return;
    names.insert(at, name);
}

std::vector<std::string> sorted_keys(std::span<const std::string> tags) {
    std::vector<std::string> keys;
    keys.reserve(tags.size());
    for (const std::string& tag : tags) keys.push_back(tag_key(tag));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

bool held_before(const TagNamesBefore& before, const std::string& key) {
    const auto at = std::lower_bound(before.held.begin(), before.held.end(), key,
                                     [](const TagNamesBefore::Held& held, const std::string& k) { return held.key < k; });
    return at != before.held.end() && at->key == key;
}

// The names without `out` and with `in` (both sorted, each once), in one pass.
void merge_tag_names(std::vector<std::string>& names, std::vector<std::string>& out, std::vector<std::string>& in) {
    if (!std::is_sorted(names.begin(), names.end())) std::sort(names.begin(), names.end());
    std::vector<std::string> kept;
    kept.reserve(names.size());
    auto gone = out.begin();
    for (std::string& name : names) {
        while (gone != out.end() && *gone < name) ++gone;
        if (gone != out.end() && *gone == name) continue;
        kept.push_back(std::move(name));
    }
    std::vector<std::string> merged;
    merged.reserve(kept.size() + in.size());
    std::set_union(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
                   std::make_move_iterator(in.begin()), std::make_move_iterator(in.end()), std::back_inserter(merged));
    names = std::move(merged);
}

}  // namespace

TagNamesBefore tag_names_before(const VaultIndex& index, std::span<const std::string> tags) {
    TagNamesBefore before;
    for (std::string& key : sorted_keys(tags)) {
        const std::string* name = held_tag_name(index, key);
        if (name) before.held.push_back({std::move(key), *name});
    }
    return before;
}

void patch_tag_names(std::vector<std::string>& names, const VaultIndex& index, const TagNamesBefore& before,
                     std::span<const std::string> tags) {
    std::vector<std::string> out, in;
    // The keys held before: each goes, or is spelled anew, when no note kept the first spelling.
    for (const TagNamesBefore::Held& held : before.held) {
        const std::string* now = held_tag_name(index, held.key);
        if (now && *now == held.name) continue;
        out.push_back(held.name);
        if (now) in.push_back(*now);
    }
    // The others: a key held now is a tag that came.
    for (const std::string& key : sorted_keys(tags)) {
        if (held_before(before, key)) continue;
        if (const std::string* now = held_tag_name(index, key)) in.push_back(*now);
    }
    if (out.size() + in.size() <= kNamesPatchedInPlace) {
        for (const std::string& name : out) take_tag_name_out(names, name);
        for (const std::string& name : in) put_tag_name_in(names, name);
        return;
    }
    std::sort(out.begin(), out.end());
    std::sort(in.begin(), in.end());
    in.erase(std::unique(in.begin(), in.end()), in.end());
    merge_tag_names(names, out, in);
}

std::vector<std::string> tags_of_notes(const VaultIndex& index, std::span<const std::string> paths) {
    std::vector<std::string> tags;
    for (const std::string& path : paths)
        if (const NoteEntry* entry = find_entry(index, std::string_view(path)))
            tags.insert(tags.end(), entry->tags.begin(), entry->tags.end());
    return tags;
}

}  // namespace tavrik
