#pragma once
// The exported page's own Markdown on top of CommonMark: the parser's events are rewritten
// into ready HTML for wiki links, tags, highlights, callouts, embeds, pictures, media,
// formulas and drawn blocks; every other event passes to the HTML writer unchanged.

#include <string>
#include <string_view>
#include <vector>

#include "core/commonmark/event.h"
#include "core/export/export_resolver.h"

namespace tavrik {

// "&", "<", ">", '"' and "'" as character references.
std::string escape_html(std::string_view text);

std::vector<commonmark::Event> rewrite_export_events(const std::vector<commonmark::Event>& events,
                                                     ExportResolver& resolver);

}  // namespace tavrik
