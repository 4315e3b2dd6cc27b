#pragma once
// A query's first hits answered from a corpus just read, before the window takes it in: the
// reading worker checks the entries it holds, so the palette has hits to show while the
// corpus goes into the index and the links are counted.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/search/search_index.h"
#include "core/search/search_query.h"

namespace tavrik {

// Entries checked on each thread between two looks at stop().
inline constexpr std::size_t kScanHitsPart = 256;

struct ScanHits {
    SearchResults hits;
    // The line of each hit's first snippet (0 for none), counted in the text it was found in:
    // the index may not hold that text yet.
    std::vector<std::uint32_t> lines;
};

// The best `limit` hits among the first of a scan's entries, in the search's order (score, then
// path), scored as the search scores them without link counts: the entries are checked in
// order, a part of kScanHitsPart on each of up to `processors` threads at a time, until at
// least `limit` hits are found or every entry was checked. Tag filters read the tags from the
// texts. None when stop() says so between parts (a new key, the search closed); a query of
// neither terms nor filters gives no hits.
std::optional<ScanHits> scan_first_hits(std::span<const std::pair<std::string, SearchEntry>> entries,
                                        std::string_view query,
                                             const std::optional<std::string>& vault_root, std::size_t limit,
                                             std::size_t processors, const std::function<bool()>& stop);

}  // namespace tavrik
