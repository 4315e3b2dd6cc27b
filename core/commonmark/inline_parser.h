#pragma once
// The inline pass over one leaf block's content: emphasis, links, code spans, raw HTML,
// math, wiki links and footnote references, appended as events with source ranges.

#include <vector>

#include "core/commonmark/block_parser.h"
#include "core/commonmark/event.h"
#include "core/commonmark/source_map.h"

namespace tavrik::commonmark::detail {

struct InlineContext {
    std::string_view source;
    const Options* options = nullptr;
    const BlockTree* tree = nullptr;
    const BrokenLinkCallback* broken_link = nullptr;
};

// Parses `map`'s buffer and appends its events. With `task_marker`, a leading "[ ]" or
// "[x]" becomes a TaskListMarker.
void parse_inlines(const InlineContext& context, const SourceMap& map, bool task_marker,
                   std::vector<Event>& out);

}  // namespace tavrik::commonmark::detail
