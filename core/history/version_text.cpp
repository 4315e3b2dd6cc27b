#include "core/history/version_text.h"

#include <algorithm>

#include "core/history/line_diff.h"
#include "core/vault/note_path.h"

namespace tavrik {
namespace {

bool is_fence(std::string_view line) {
    const std::string_view t = vault::trim_blanks(line);
    return t == "---" || t == "...";
}

std::string_view without_ending(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool key_listed(std::string_view line, const std::vector<std::string>& keys) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view key = vault::trim_blanks(line.substr(0, colon));
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return vault::equals_ascii_nocase(k, key); });
}

}  // namespace

std::string strip_front_matter_keys(std::string_view text, const std::vector<std::string>& keys) {
    if (keys.empty() || text.substr(0, 3) != "---") return std::string(text);
    std::string out;
    out.reserve(text.size());
    bool inside = true;
    bool first = true;
    for (std::string_view line : split_lines(text)) {
        if (first) {
            first = false;
            out += line;
            continue;
        }
        if (inside) {
            if (is_fence(without_ending(line))) {
                inside = false;
            } else if (key_listed(without_ending(line), keys)) {
                continue;
            }
        }
        out += line;
    }
    return out;
}

std::string split_front_matter(std::string_view text, const std::vector<std::string>& names) {
    return strip_front_matter_keys(text, names);
}

}  // namespace tavrik
