#include <cassert>

#include "core/document/document.h"
#include "core/markdown/long_line.h"
#include "core/markdown/parse.h"
#include "core/markdown/partial.h"

namespace tavrik {

std::shared_ptr<const ParsedLines> Document::parsed() const {
    assert(!parse_guard_);
    parse_guard_ = true;
    if (!parse_cache_ || parse_version_ != change_counter_) {
        const ParseOptions& options = default_parse_options();
        bool kept = false;
        if (parse_cache_ && parse_partial_) {
            // Records nobody else holds are changed in place; shared ones stay as they were.
            std::shared_ptr<ParsedLines> lines = parse_cache_.use_count() == 1
                                                     ? parse_cache_
                                                     : std::make_shared<ParsedLines>(*parse_cache_);
            if (reparse_long_line(parse_rope_, *lines, rope_, options, parse_long_line_) ||
                reparse_changed_lines(parse_rope_, *lines, rope_, options)) {
                parse_cache_ = std::move(lines);
                kept = true;
            }
        }
        if (!kept || !parse_long_line_.taken) parse_long_line_.known = false;
        if (!kept) {
            const std::string text = rope_.to_string();
            parse_cache_ = std::make_shared<ParsedLines>(parse_markdown(text, options));
            parse_partial_ = can_reparse_partially(text);
        }
        parse_rope_ = rope_;
        parse_version_ = change_counter_;
    }
    std::shared_ptr<const ParsedLines> out = parse_cache_;
    parse_guard_ = false;
    return out;
}

}  // namespace tavrik
