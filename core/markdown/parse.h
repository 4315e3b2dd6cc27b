#pragma once
// parse_markdown: a note's text to one ParsedLine per line. A pure function of its arguments.

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commonmark/event.h"
#include "core/markdown/lines.h"
#include "core/markdown/parse_options.h"
#include "core/markdown/parsed_line.h"

namespace tavrik {

// Sees each CommonMark event a parse records, in the parser's own positions.
using EventObserver = std::function<void(const commonmark::Event&)>;

std::vector<ParsedLine> parse_markdown(std::string_view text, const ParseOptions& options);

struct BodyTagRuns {
    std::size_t body = 0;  // where the body starts, after the front matter
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // note byte ranges, "#" included
    std::vector<commonmark::ReferenceDefinition> definitions;  // of the body, when observed
};

// The body's TAG runs exactly as parse_markdown styles them, without assembling the lines:
// only lines holding "#" take the inline rules. `observe`, when given, sees every CommonMark
// event of the body (positions relative to the body).
BodyTagRuns body_tag_runs(std::string_view text, const ParseOptions& options,
                          const EventObserver* observe = nullptr);

// Options with no plugin rules and both math flags on.
const ParseOptions& default_parse_options();

}  // namespace tavrik
