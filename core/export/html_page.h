#pragma once
// A note as one standalone web page: its own style sheet, the body written by the
// CommonMark HTML writer after the export rewrite, and in the print variant a script that
// opens the print dialog once the page has loaded.

#include <string>
#include <string_view>

#include "core/export/export_resolver.h"

namespace tavrik {

extern const std::string_view page_style_sheet;

// Column and alignment blocks as HTML division lines, the front matter left out; every line
// is followed by an empty one.
std::string expand_layout_lines(std::string_view text);

std::string render_html_page(std::string_view title, std::string_view text,
                             ExportResolver& resolver, bool print);

}  // namespace tavrik
