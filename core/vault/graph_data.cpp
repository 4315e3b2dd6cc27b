#include "core/vault/graph_data.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace tavrik {

GraphData graph_data(const VaultIndex& index, const LinkLookup& lookup) {
    GraphData out;
    out.notes.reserve(index.paths.size());
    for (const auto& [path, id] : index.paths) out.notes.emplace_back(*path);
    std::sort(out.notes.begin(), out.notes.end(),
              [](const auto& a, const auto& b) { return path_less(a.native(), b.native()); });

    std::unordered_map<std::string_view, std::uint32_t, PathHash, PathEqual> position;
    position.reserve(out.notes.size());
    for (std::size_t i = 0; i < out.notes.size(); ++i) {
        position.emplace(out.notes[i].native(), static_cast<std::uint32_t>(i));
    }

    for (std::size_t i = 0; i < out.notes.size(); ++i) {
        const auto& note = out.notes[i];
        const auto& links = indexed_links(index, note);
        if (links.empty()) continue;
        const std::filesystem::path folder = link_folder_of(lookup, note);
        for (const std::string& target : links) {
            const std::string* to = resolve_link(lookup, folder, target);
            if (!to) continue;
            auto it = position.find(std::string_view(*to));
            if (it == position.end()) continue;
            const auto a = static_cast<std::uint32_t>(i);
            const std::uint32_t b = it->second;
            if (a == b) continue;
            out.edges.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    std::sort(out.edges.begin(), out.edges.end());
    out.edges.erase(std::unique(out.edges.begin(), out.edges.end()), out.edges.end());
    return out;
}

}  // namespace tavrik
