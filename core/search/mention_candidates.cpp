#include "core/search/mention_candidates.h"

#include "core/search/search_index.h"

namespace tavrik {

std::vector<std::pair<std::string, std::string>> mention_candidates(const SearchIndex& index, std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [path, text] : index.mentions(query)) out.emplace_back(*path, std::string(text));
    return out;
}

}  // namespace tavrik
