#pragma once
// Section 3 of the index file: the trigram filters of the search entries with their file
// time and size, so a later start reuses them for notes that did not change.

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/search/search_index.h"
#include "fs/index_file.h"

namespace tavrik {

inline constexpr std::uint64_t SEARCH_SECTION_ID = 3;
inline constexpr std::uint64_t SEARCH_SECTION_VERSION = 1;

// A section's entries after its string table and count, when the section is there, its
// table reads and its version is the one expected.
struct SectionEntries {
    std::string_view body;
    std::size_t cursor = 0;  // at the first entry
    std::uint64_t count = 0;
};
std::optional<SectionEntries> open_section_entries(const DecodedIndex& index, std::uint64_t id,
                                                   std::uint64_t version);

// Entries with a time that lie under root, paths relative to it.
IndexSection encode_search_section(const SearchIndex& index, std::string_view root);

// Stored filters by path_key of root joined with the stored path; reading stops at the
// first damaged entry.
std::unordered_map<std::string, StoredFilter> decode_search_section(const DecodedIndex& index,
                                                                    std::string_view root);

}  // namespace tavrik
