#pragma once
// The notes that may hold a text, from the in-memory search entries: for an ASCII query of 3
// bytes or more only the entries whose trigram filter has every trigram of the query (ASCII
// case folded); for a shorter or non-ASCII query every entry. Never leaves out a note whose
// text holds the query; may keep some that don't.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

class SearchIndex;

// (note path, note text) copies, in the index's path order.
std::vector<std::pair<std::string, std::string>> mention_candidates(const SearchIndex& index, std::string_view query);

}  // namespace tavrik
