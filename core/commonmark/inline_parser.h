#pragma once
// The inline pass over one leaf block's content: emphasis, links, code spans, raw HTML,
// math, wiki links and footnote references, appended as events with source ranges.

#include <memory>
#include <vector>

#include "core/commonmark/block_parser.h"
#include "core/commonmark/event.h"
#include "core/commonmark/event_queue.h"
#include "core/commonmark/source_map.h"

namespace tavrik::commonmark::detail {

struct InlineContext {
    std::string_view source;
    const Options* options = nullptr;
    const BlockTree* tree = nullptr;
    const BrokenLinkCallback* broken_link = nullptr;
};

class InlineParser;

// One block's inline content at a time, its events handed out in batches so that a long
// block never holds all of its events at once.
class InlineEvents {
public:
    InlineEvents();
    ~InlineEvents();
    InlineEvents(const InlineEvents&) = delete;
    InlineEvents& operator=(const InlineEvents&) = delete;

    // Parses `map`'s buffer (both must outlive the emits). With `task_marker`, a leading
    // "[ ]" or "[x]" becomes a TaskListMarker.
    void parse(const InlineContext& context, const SourceMap& map, bool task_marker);
    // Appends about `max` more events; false once every event was given.
    bool emit(EventQueue& out, std::size_t max);

private:
    std::unique_ptr<InlineParser> impl_;
};

}  // namespace tavrik::commonmark::detail
