// The front-matter reader on any text: writing back what it read reads the same entries, and
// every text value survives quoting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const tavrik::FrontMatter fm = tavrik::parse_properties(text);
    if (fm.span.end > text.size()) __builtin_trap();
    if (fm.span.end != 0 && fm.span.end != tavrik::body_start(text) && text.find('\r') == std::string_view::npos) {
        __builtin_trap();
    }
    (void)tavrik::front_matter_lines(text);
    (void)tavrik::split_tag_list(text);

    const std::string written = tavrik::format_properties(fm.properties);
    const tavrik::FrontMatter again = tavrik::parse_properties(written);
    if (again.properties.size() != fm.properties.size()) __builtin_trap();
    for (std::size_t i = 0; i < fm.properties.size(); ++i) {
        if (again.properties[i].key != fm.properties[i].key) __builtin_trap();
        if (!(again.properties[i].value == fm.properties[i].value)) __builtin_trap();
    }

    std::vector<tavrik::Property> edited;
    for (const auto& p : fm.properties) {
        tavrik::Property copy = p;
        copy.source.reset();
        if (!copy.key.empty() && !copy.value.is_unparsed()) edited.push_back(std::move(copy));
    }
    const tavrik::FrontMatter rewritten = tavrik::parse_properties(tavrik::format_properties(edited));
    if (rewritten.properties.size() != edited.size()) __builtin_trap();
    for (std::size_t i = 0; i < edited.size(); ++i) {
        if (!(rewritten.properties[i].value == edited[i].value)) __builtin_trap();
    }

    const std::string value(text);
    for (bool flow : {false, true}) {
        if (tavrik::unquote_value(tavrik::quote_value(value, flow)) != value) __builtin_trap();
    }
    return 0;
}
