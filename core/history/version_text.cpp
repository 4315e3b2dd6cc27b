#include "core/history/version_text.h"

#include <algorithm>
#include <optional>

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

namespace {

// The index of the line closing the front matter that opens `lines`, or none when the text
// opens none or never closes it.
std::optional<std::size_t> closing_fence(const std::vector<std::string_view>& lines) {
    if (lines.empty() || lines.front().substr(0, 3) != "---") return std::nullopt;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (is_fence(without_ending(lines[i]))) return i;
    return std::nullopt;
}

std::string_view key_of(std::string_view line) { return vault::trim_blanks(line.substr(0, line.find(':'))); }

}  // namespace

std::string split_front_matter(std::string_view text, const std::vector<std::string>& names) {
    std::string out = strip_front_matter_keys(text, names);
    if (names.empty()) return out;
    const std::vector<std::string_view> lines = split_lines(out);
    if (closing_fence(lines) != 1) return out;
    return out.substr(lines[0].size() + lines[1].size());
}

std::string restored_text(std::string_view version, std::string_view current, const std::vector<std::string>& keys) {
    const std::vector<std::string_view> now = split_lines(current);
    std::vector<std::string_view> stamps;
    const std::optional<std::size_t> now_close = keys.empty() ? std::nullopt : closing_fence(now);
    if (now_close) {
        for (std::size_t i = 1; i < *now_close; ++i)
            if (key_listed(without_ending(now[i]), keys)) stamps.push_back(now[i]);
    }
    if (stamps.empty()) return split_front_matter(version, keys);

    const std::vector<std::string_view> lines = split_lines(version);
    std::string out;
    out.reserve(version.size() + 64);
    const std::optional<std::size_t> close = closing_fence(lines);
    if (!close) {
        if (!lines.empty() && lines.front().substr(0, 3) == "---") return split_front_matter(version, keys);
        // A version without front matter gets the note's own block of them.
        out += now.front();
        for (std::string_view line : stamps) out += line;
        out += now[*now_close];
        if (!out.ends_with('\n')) out += now.front().ends_with("\r\n") ? "\r\n" : "\n";
        out += version;
        return out;
    }
    std::vector<bool> used(stamps.size(), false);
    out += lines.front();
    for (std::size_t i = 1; i < *close; ++i) {
        const std::string_view line = without_ending(lines[i]);
        if (!key_listed(line, keys)) {
            out += lines[i];
            continue;
        }
        // The version's line makes way for the note's line of the same key, in its place.
        for (std::size_t k = 0; k < stamps.size(); ++k) {
            if (used[k] || !vault::equals_ascii_nocase(key_of(stamps[k]), key_of(line))) continue;
            used[k] = true;
            out += stamps[k];
            break;
        }
    }
    for (std::size_t k = 0; k < stamps.size(); ++k)
        if (!used[k]) out += stamps[k];
    for (std::size_t i = *close; i < lines.size(); ++i) out += lines[i];
    return out;
}

namespace {

// The lines holding more than blanks, without their endings.
std::vector<std::string_view> lines_with_text(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::string_view line : split_lines(text))
        if (!vault::trim_blanks(without_ending(line)).empty()) out.push_back(without_ending(line));
    return out;
}

}  // namespace

QuietChange quiet_change(std::optional<std::string_view> before, std::string_view version) {
    if (!before) return QuietChange::Made;
    return lines_with_text(*before) == lines_with_text(version) ? QuietChange::BlankLines : QuietChange::Properties;
}

}  // namespace tavrik
