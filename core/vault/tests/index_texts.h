#pragma once
// An index's content as text by path, ids and insertion order aside: what each entry says of
// its note, and each tag's notes. Tests compare two indexes through it.

#include <map>
#include <set>
#include <string>

#include "core/vault/vault_index.h"

namespace tavrik::testing_index {

inline std::map<std::string, std::string> entry_texts(const VaultIndex& index) {
    std::map<std::string, std::string> out;
    for (const auto& [id, e] : index.entries) {
        std::string text = e.stamp ? std::to_string(e.stamp->modified_ns) + "/" + std::to_string(e.stamp->size) : "-";
        for (const auto& t : e.tags) text += " #" + t;
        for (const auto& l : e.links) text += " [" + l + "]";
        text += " " + e.title.value_or("-") + " " + e.color.value_or("-") + " " + e.icon.value_or("-") + " " +
                e.front_matter.value_or("-") + (e.has_waypoint ? " W" : "") + (e.edited ? " E" : "");
        out[*e.path] = text;
    }
    for (const auto& [key, tag] : index.tags) {
        std::set<std::string> paths;
        for (NoteId id : tag.notes) paths.insert(*index.entries.at(id).path);
        for (const auto& p : paths) out["tag " + key] += p + ";";
    }
    return out;
}

}  // namespace tavrik::testing_index
