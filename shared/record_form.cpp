#include "shared/record_form.h"

namespace tavrik {

std::string expected_names(std::span<const std::string_view> names) {
    auto tick = [](std::string_view n) {
        std::string out(1, '`');
        out += n;
        out += '`';
        return out;
    };
    if (names.empty()) return "nothing";
    if (names.size() == 1) return tick(names[0]);
    if (names.size() == 2) return tick(names[0]) + " or " + tick(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + tick(names[i]);
    return out;
}

namespace records::detail {

std::string unknown_field_message(std::string_view key, std::span<const std::string_view> names) {
    return "unknown field `" + std::string(key) + "`, expected " + expected_names(names);
}

std::string duplicate_field_message(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string missing_field_message(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

}  // namespace records::detail
}  // namespace tavrik
