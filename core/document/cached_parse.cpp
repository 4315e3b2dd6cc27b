#include <cassert>

#include "core/document/document.h"
#include "core/markdown/parse.h"

namespace tavrik {

std::shared_ptr<const ParsedLines> Document::parsed() const {
    assert(!parse_guard_);
    parse_guard_ = true;
    if (!parse_cache_ || parse_version_ != change_counter_) {
        std::string text = rope_.to_string();
        parse_cache_ =
            std::make_shared<const ParsedLines>(parse_markdown(text, default_parse_options()));
        parse_version_ = change_counter_;
    }
    std::shared_ptr<const ParsedLines> out = parse_cache_;
    parse_guard_ = false;
    return out;
}

}  // namespace tavrik
