#pragma once
// One strict pass of nlohmann's SAX reader, shared by the JSON readers built on it: the text
// holds one value, with only blanks, tabs, line feeds and carriage returns around it; no
// comments. A handler builds what it wants and fails by returning false after noting why.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavrik {

// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string json_error_text(const nlohmann::detail::exception& e);

// Runs `sax` over `text`; on failure `error` holds the handler's own reason when it set one,
// else the parser's.
template <typename Sax>
bool run_json_sax(std::string_view text, Sax& sax, std::string& error) {
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax,
                                       nlohmann::json::input_format_t::json,
                                       /*strict=*/true, /*ignore_comments=*/false);
    } catch (const nlohmann::json::exception& e) {
        if (error.empty()) error = json_error_text(e);
    }
    if (!ok && error.empty()) error = "unreadable JSON";
    return ok;
}

}  // namespace tavrik
