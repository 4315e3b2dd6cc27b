#pragma once
// A query answered from the notes' own files, each read and let go of as a file search reads
// them: what the first search of a session answers with before its corpus is built, which
// keeps every text with its word filter and takes several times as long.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/search/kept_reads.h"
#include "core/search/scan_hits.h"

namespace tavrik {

class Fs;

// The matches among notes [first, first + count) of `notes`, read now, scored as the search
// scores them without link points: each match's `at` is the note's place in `notes`. A note
// that can't be read, or isn't UTF-8 text, is no match, as it would be no entry. With `kept`
// (one read for each of `notes`), notes kept already are checked in its store instead of read
// again, and, unless `keep_new` is false, the texts read are kept there with their times.
std::vector<ScanMatch> match_note_files(Fs& fs, std::span<const std::filesystem::path> notes, std::size_t first,
                                        std::size_t count, const SearchQuery& query,
                                        const std::optional<std::string>& vault_root, KeptReads* kept = nullptr,
                                        bool keep_new = true);

// The best `limit` of such matches once each note's link points are added from `counts`, in the
// search's order (score, then path), the best read again for their snippets and lines; a note
// that can no longer be read is left out. What the index answers for the query once those
// notes' texts are in it.
ScanHits rank_file_matches(Fs& fs, std::span<const std::filesystem::path> notes, const SearchQuery& query,
                           std::vector<ScanMatch> matches, const LinkCounts& counts, std::size_t limit,
                           std::size_t processors);

}  // namespace tavrik
