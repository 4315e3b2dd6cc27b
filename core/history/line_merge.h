#pragma once
// Three-way merge by lines: two texts that both went on from one base are joined when they
// changed different lines of it. Lines keep their line ends and compare byte for byte, so a
// CRLF line and an LF line differ, and a last line without a line end is a line of its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/diff_sequences.h"
#include "shared/units.h"

namespace tavrik {

// Bytes [from, to) of `ours` replaced by `text`: one change of theirs taken into ours.
struct MergeEdit {
    ByteIdx from;
    ByteIdx to;
    std::string text;

    friend bool operator==(const MergeEdit&, const MergeEdit&) = default;
};

struct LineMerge {
    std::string text;  // the merged text
    // What turns ours into the merged text: ascending, not overlapping.
    std::vector<MergeEdit> edits;
};

// The merge of ours and theirs over base. None when both changed one line of the base or both
// put different lines at one place. A change both made alike is taken once. Past the deadline
// the rest of a comparison is taken as one change: the merge stays right, only likelier a clash.
std::optional<LineMerge> merge_lines(std::string_view base, std::string_view ours, std::string_view theirs,
                                     DiffClock::time_point deadline = DiffClock::time_point::max());

}  // namespace tavrik
