#include "core/history/line_merge.h"

#include <algorithm>
#include <span>

#include "core/history/line_diff.h"

namespace tavrik {
namespace {

// Base lines [base_from, base_to) became lines [from, to) of one side.
struct Hunk {
    std::size_t base_from = 0;
    std::size_t base_to = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    bool ours = false;
};

std::vector<Hunk> hunks_of(std::span<const std::string_view> base, std::span<const std::string_view> side, bool ours,
                           DiffClock::time_point deadline) {
    std::vector<Hunk> hunks;
    std::size_t at_base = 0;
    std::size_t at_side = 0;
    for (const DiffRun& run : diff_lines(base, side, deadline)) {
        if (run.kind == DiffKind::Equal) {
            at_base += run.count;
            at_side += run.count;
            continue;
        }
        // A delete and an insert next to each other are one change.
        if (hunks.empty() || hunks.back().base_to != at_base || hunks.back().to != at_side)
            hunks.push_back({at_base, at_base, at_side, at_side, ours});
        if (run.kind == DiffKind::Delete) at_base += run.count;
        else at_side += run.count;
        hunks.back().base_to = at_base;
        hunks.back().to = at_side;
    }
    return hunks;
}

// Both change one base line, or both put lines at one place.
bool changes_meet(const Hunk& a, const Hunk& b) {
    if (a.base_from == a.base_to && b.base_from == b.base_to) return a.base_from == b.base_from;
    return a.base_from < b.base_to && b.base_from < a.base_to;
}

std::size_t line_bytes(std::span<const std::string_view> lines, std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i) n += lines[i].size();
    return n;
}

void append_lines(std::string& out, std::span<const std::string_view> lines, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) out.append(lines[i]);
}

bool same_change(const Hunk& a, std::span<const std::string_view> a_lines, const Hunk& b,
                 std::span<const std::string_view> b_lines) {
    return a.base_from == b.base_from && a.base_to == b.base_to &&
           std::equal(a_lines.begin() + static_cast<std::ptrdiff_t>(a.from),
                      a_lines.begin() + static_cast<std::ptrdiff_t>(a.to),
                      b_lines.begin() + static_cast<std::ptrdiff_t>(b.from),
                      b_lines.begin() + static_cast<std::ptrdiff_t>(b.to));
}

}  // namespace

std::optional<LineMerge> merge_lines(std::string_view base, std::string_view ours, std::string_view theirs,
                                     DiffClock::time_point deadline) {
    const std::vector<std::string_view> base_lines = split_lines(base);
    const std::vector<std::string_view> our_lines = split_lines(ours);
    const std::vector<std::string_view> their_lines = split_lines(theirs);
    std::vector<Hunk> hunks = hunks_of(base_lines, our_lines, true, deadline);
    const std::vector<Hunk> theirs_hunks = hunks_of(base_lines, their_lines, false, deadline);

    // Each of theirs is taken unless one of ours makes the same change; one that meets ours
    // in another way is a clash. Both lists are in base order.
    std::size_t next_ours = 0;
    const std::size_t our_count = hunks.size();
    for (const Hunk& their : theirs_hunks) {
        while (next_ours < our_count && hunks[next_ours].base_to < their.base_from) ++next_ours;
        bool taken = true;
        for (std::size_t i = next_ours; i < our_count && hunks[i].base_from <= their.base_to; ++i) {
            if (same_change(hunks[i], our_lines, their, their_lines)) taken = false;
            else if (changes_meet(hunks[i], their)) return std::nullopt;
        }
        if (taken) hunks.push_back(their);
    }
    // At one base place, lines put in come before lines changed.
    std::stable_sort(hunks.begin(), hunks.end(), [](const Hunk& a, const Hunk& b) {
        return a.base_from != b.base_from ? a.base_from < b.base_from : a.base_to < b.base_to;
    });

    LineMerge merge;
    merge.text.reserve(std::max(ours.size(), theirs.size()));
    std::size_t at_base = 0;
    std::size_t at_ours = 0;  // a byte of ours
    for (const Hunk& hunk : hunks) {
        const std::size_t same = line_bytes(base_lines, at_base, hunk.base_from);
        append_lines(merge.text, base_lines, at_base, hunk.base_from);
        at_ours += same;
        if (hunk.ours) {
            append_lines(merge.text, our_lines, hunk.from, hunk.to);
            at_ours += line_bytes(our_lines, hunk.from, hunk.to);
        } else {
            MergeEdit edit{ByteIdx(at_ours), ByteIdx(at_ours + line_bytes(base_lines, hunk.base_from, hunk.base_to)), {}};
            append_lines(edit.text, their_lines, hunk.from, hunk.to);
            merge.text += edit.text;
            at_ours = edit.to.value;
            merge.edits.push_back(std::move(edit));
        }
        at_base = hunk.base_to;
    }
    append_lines(merge.text, base_lines, at_base, base_lines.size());
    return merge;
}

}  // namespace tavrik
