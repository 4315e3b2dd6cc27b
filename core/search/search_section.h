#pragma once
// Section 3 of the index file: the trigram filters of the search entries with their file
// time and size, so a later start reuses them for notes that did not change.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/search/search_index.h"
#include "fs/index_file.h"
#include "fs/prefix_varint.h"
#include "shared/utf8.h"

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

// The start every entry of these sections shares: a UTF-8 path and two numbers.
struct SectionEntryHead {
    std::string_view path;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::size_t end = 0;  // just after the two numbers
};

// Reads the entries in turn: `entry(head)` reads what follows its head and gives where the
// entry ends, or none when it is damaged. Reading stops at the first damaged entry.
template <class Entry>
void read_section_entries(const SectionEntries& section, Entry&& entry) {
    std::size_t cursor = section.cursor;
    for (std::uint64_t i = 0; i < section.count; ++i) {
        const auto path = decode_prefixed(section.body, cursor);
        if (!path || !is_utf8(path->bytes)) return;
        const auto first = decode_varint(section.body, path->end);
        if (!first) return;
        const auto second = decode_varint(section.body, first->end);
        if (!second) return;
        const std::optional<std::size_t> end =
            entry(SectionEntryHead{path->bytes, first->value, second->value, second->end});
        if (!end) return;
        cursor = *end;
    }
}

// Entries with a time that lie under root, paths relative to it.
IndexSection encode_search_section(const SearchIndex& index, std::string_view root);

// Stored filters by path_key of root joined with the stored path; reading stops at the
// first damaged entry.
std::unordered_map<std::string, StoredFilter> decode_search_section(const DecodedIndex& index,
                                                                    std::string_view root);

}  // namespace tavrik
