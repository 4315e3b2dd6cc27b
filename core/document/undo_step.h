#pragma once
// Entries of a Document's undo and redo stacks.

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/text/selection.h"
#include "core/text/text_change.h"

namespace tavrik {

// A reading of the monotonic clock.
using Instant = std::chrono::steady_clock::time_point;
// Where a Document reads the time; tests hand in a clock they move by hand.
using Clock = std::function<Instant()>;

// Typing without a line break is insert, Backspace and Delete are delete, the rest other.
enum class StepKind : unsigned char { insert = 0, delete_ = 1, other = 2 };

struct UndoStep {
    std::vector<UndoTxn> txns;  // in the order they were applied
    std::vector<Selection> before;
    std::vector<Selection> after;
    Instant time;  // when made or last joined
    StepKind kind = StepKind::other;
};

std::size_t change_text_bytes(const UndoStep& step);

}  // namespace tavrik
