#include "app/notes/documents/tag_names.h"

#include <algorithm>

#include "core/vault/note_entry.h"

namespace tavrik {

namespace {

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

}  // namespace

TagNamesBefore tag_names_before(const VaultIndex& index, const std::vector<std::string>& tags) {
    TagNamesBefore before;
    for (const std::string& tag : tags) {
        std::string key = tag_key(tag);
        if (std::find(before.keys.begin(), before.keys.end(), key) != before.keys.end()) continue;
        const std::string* name = held_tag_name(index, key);
        if (!name) continue;
        before.names.push_back(*name);
        before.keys.push_back(std::move(key));
    }
    return before;
}

void patch_tag_names(std::vector<std::string>& names, const VaultIndex& index, const TagNamesBefore& before,
                     const std::vector<std::string>& tags) {
    // The note's old tags: each goes, or is spelled anew, when no note kept the first spelling.
    for (std::size_t i = 0; i < before.keys.size(); ++i) {
        const std::string* now = held_tag_name(index, before.keys[i]);
        if (now && *now == before.names[i]) continue;
        take_tag_name_out(names, before.names[i]);
        if (now) put_tag_name_in(names, *now);
    }
    // Its new tags: a key another note held keeps its name, which the list has already.
    for (const std::string& tag : tags) {
        const std::string key = tag_key(tag);
        if (std::find(before.keys.begin(), before.keys.end(), key) != before.keys.end()) continue;
        if (const std::string* now = held_tag_name(index, key)) put_tag_name_in(names, *now);
    }
}

}  // namespace tavrik
