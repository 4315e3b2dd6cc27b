#pragma once
// Appending events to a queue in place: an event is large, and building it in its slot saves
// a temporary and a move for every event.

#include <utility>
#include <vector>

#include "core/commonmark/event.h"

namespace tavrik::commonmark::detail {

inline Event& push_event(std::vector<Event>& queue, EventKind kind, ByteRange range) {
    Event& e = queue.emplace_back();
    e.kind = kind;
    e.range = range;
    return e;
}

inline void push_text(std::vector<Event>& queue, EventKind kind, Str text, ByteRange range) {
    push_event(queue, kind, range).text = std::move(text);
}

// A Start or End whose tag has only its kind.
inline void push_tag(std::vector<Event>& queue, EventKind start_or_end, TagKind tag,
                     ByteRange range) {
    push_event(queue, start_or_end, range).tag.kind = tag;
}

}  // namespace tavrik::commonmark::detail
