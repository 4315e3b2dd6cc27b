#pragma once
// The parser's queue of made events. An event is large: its slots are kept from batch to batch
// and cleared field by field when reused, instead of each event being zeroed, built and
// destroyed again.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/commonmark/event.h"

namespace tavrik::commonmark::detail {

class EventQueue {
public:
    // A blank event at the end, as a default-made Event.
    Event& add() {
        if (size_ == slots_.size()) {
            ++size_;
            return slots_.emplace_back();
        }
        Event& e = slots_[size_++];
        blank(e);
        return e;
    }
    void push_back(Event&& event) { add() = std::move(event); }
    std::size_t size() const { return size_; }
    Event& operator[](std::size_t i) { return slots_[i]; }
    // Forgets the events; their slots stay for the next batch.
    void clear() { size_ = 0; }
    void reserve(std::size_t n) { slots_.reserve(n); }

private:
    // A Str with no data borrows nothing and owns nothing.
    static void blank(Str& s) {
        if (s.data()) s = Str();
    }
    // Only a Start carries a tag's texts and alignments (an End carries the scalar fields of its
    // Start), so only a slot that held a Start has them to clear.
    static void blank(Event& e) {
        Tag& t = e.tag;
        if (e.kind == EventKind::Start) {
            blank(t.info);
            blank(t.label);
            blank(t.dest);
            blank(t.title);
            blank(t.id);
            t.alignments.clear();
        }
        e.kind = EventKind::Text;
        e.checked = false;
        e.range = {};
        blank(e.text);
        t.kind = TagKind::Paragraph;
        t.level = 0;
        t.code_kind = CodeBlockKind::Indented;
        t.link_type = LinkType::Inline;
        t.has_alias = false;
        t.start.reset();
    }

    std::vector<Event> slots_;
    std::size_t size_ = 0;
};

inline Event& push_event(EventQueue& queue, EventKind kind, ByteRange range) {
    Event& e = queue.add();
    e.kind = kind;
    e.range = range;
    return e;
}

inline void push_text(EventQueue& queue, EventKind kind, Str text, ByteRange range) {
    push_event(queue, kind, range).text = std::move(text);
}

// A Start or End whose tag has only its kind.
inline void push_tag(EventQueue& queue, EventKind start_or_end, TagKind tag, ByteRange range) {
    push_event(queue, start_or_end, range).tag.kind = tag;
}

}  // namespace tavrik::commonmark::detail
