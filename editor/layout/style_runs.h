#pragma once
// A line's style runs made to cover the whole line: gaps between the parser's runs become
// plain runs, and the given byte ranges are cut out as runs of their own.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/markdown/parsed_line.h"

namespace tavrik::note_layout {

using ByteRanges = std::vector<std::pair<std::size_t, std::size_t>>;

std::vector<StyleRun> covering_runs(const std::vector<StyleRun>& parsed, std::size_t size,
                                    const ByteRanges& cuts = {});
// The same for the bytes [from, to) of the line alone: runs cut at either end.
std::vector<StyleRun> covering_runs(const std::vector<StyleRun>& parsed, std::size_t from, std::size_t to,
                                    const ByteRanges& cuts);

}  // namespace tavrik::note_layout
