#include "core/markdown/tags.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/markdown/lines.h"
#include "core/markdown/parse.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

// Keeps the first written form of each tag, compared fully lower-cased.
void remove_repeats(std::vector<std::string>& tags) {
    if (tags.size() < 2) return;
    // A few ASCII tags, the usual case, compare in place: for ASCII, lower-casing fully is
    // lower-casing ASCII letters.
    constexpr std::size_t kComparedInPlace = 48;
    const auto ascii = [](const std::string& tag) {
        return std::all_of(tag.begin(), tag.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    const bool all_ascii = std::all_of(tags.begin(), tags.end(), ascii);
    if (tags.size() <= kComparedInPlace && all_ascii) {
        // Each kept tag's length and first letters, folded, decide most comparisons.
        const auto key = [](const std::string& tag) {
            std::uint64_t k = tag.size();
            for (std::size_t i = 0; i < tag.size() && i < 7; ++i) {
                char c = tag[i];
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
                k |= static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << (8 * (i + 1));
            }
            return k;
        };
        std::array<std::uint64_t, kComparedInPlace> kept_keys{};
        std::size_t out = 0;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const std::uint64_t k = key(tags[i]);
            bool seen = false;
            for (std::size_t j = 0; j < out && !seen; ++j) {
                seen = kept_keys[j] == k && equals_ignore_ascii_case(tags[j], tags[i]);
            }
            if (seen) continue;
            if (out != i) tags[out] = std::move(tags[i]);
            kept_keys[out] = k;
            ++out;
        }
        tags.resize(out);
        return;
    }
    // Sorted by lower-cased form and then by position, the first of each run of equal forms
    // is the one kept: one vector instead of a hash set's node per tag.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) keys.emplace_back(all_ascii ? lower_ascii(tags[i]) : lower_full(tags[i]), i);
    std::sort(keys.begin(), keys.end());
    std::vector<char> keep(tags.size(), 0);
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (k == 0 || keys[k].first != keys[k - 1].first) keep[keys[k].second] = 1;
    std::size_t out = 0;
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (keep[i]) {
            if (out != i) tags[out] = std::move(tags[i]);
            ++out;
        }
    tags.resize(out);
}

std::string_view strip_hashes(std::string_view s) {
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    return s;
}

}  // namespace

std::vector<std::string> front_matter_tags(std::string_view text) {
    return front_matter_tags(front_matter_lines(text));
}

std::vector<std::string> front_matter_tags(const std::optional<std::vector<std::string_view>>& lines) {
    std::vector<std::string> out;
    if (!lines) return out;
    bool list = false;
    for (std::string_view line : *lines) {
        if (auto split = split_property_line(line)) {
            if (is_tag_key(split->key)) {
                list = trim_white(split->rest).empty();
                for (auto [a, b] : split_tag_list(split->rest)) out.emplace_back(split->rest.substr(a, b - a));
            } else {
                list = false;
            }
            continue;
        }
        if (!list) continue;
        std::string_view t = trim_white_start(line);
        if (t.size() >= 2 && t.substr(0, 2) == "- ") {
            std::string_view rest = t.substr(2);
            auto [a, b] = trim_tag_piece(rest, 0, rest.size());
            if (a < b) out.emplace_back(rest.substr(a, b - a));
        }
    }
    return out;
}

bool may_hold_tag(std::string_view text) {
    for (std::size_t h = text.find('#'); h != std::string_view::npos; h = text.find('#', h + 1)) {
        std::size_t j = h + 1;
        if (j >= text.size()) break;
        const char32_t c = decode_utf8(text, j);
        if (is_letter_or_digit(c) || c == '-' || c == '_' || c == '/') return true;
    }
    return false;
}

std::vector<std::string> extract_tags(std::string_view text) {
    return extract_tags(text, front_matter_lines(text));
}

std::vector<std::string> extract_tags(std::string_view text,
                                      const std::optional<std::vector<std::string_view>>& front_lines) {
    if (!may_hold_tag(text)) return tags_from_runs(text, front_lines, {});
    return tags_from_runs(text, front_lines, body_tag_runs(text, default_parse_options()).runs);
}

std::vector<std::string> tags_from_runs(std::string_view text,
                                        const std::optional<std::vector<std::string_view>>& front_lines,
                                        const std::vector<std::pair<std::size_t, std::size_t>>& runs) {
    std::vector<std::string> tags = front_matter_tags(front_lines);
    tags.reserve(tags.size() + runs.size());
    for (auto [start, end] : runs) tags.emplace_back(strip_hashes(text.substr(start, end - start)));
    remove_repeats(tags);
    return tags;
}

bool is_valid_tag(std::string_view name) {
    if (name.empty()) return false;
    std::string text(1, '#');
    text.append(name);
    const auto tags = extract_tags(text);
    return tags.size() == 1 && tags[0] == name;
}

std::vector<std::pair<std::size_t, std::size_t>> tag_ranges(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    const auto parsed = parse_markdown(text, default_parse_options());
    const auto ranges = markdown::split_lines(text);
    for (std::size_t l = 0; l < parsed.size() && l < ranges.size(); ++l) {
        for (const StyleRun& r : parsed[l].runs) {
            if (!(r.mask & TAG)) continue;
            std::size_t start = ranges[l].start + r.start;
            const std::size_t end = ranges[l].start + r.end;
            if (r.end > r.start && text[start] == '#') ++start;
            out.emplace_back(start, end);
        }
    }
    return out;
}

std::vector<TagEdit> rename_tag_edits(std::string_view text, std::string_view old_tag,
                                      std::string_view new_tag) {
    std::vector<TagEdit> edits;
    const std::string old_lower = lower_full(strip_hashes(old_tag));
    const std::string_view replacement = strip_hashes(new_tag);
    const std::size_t n = count_chars(old_lower);
    if (n == 0) return edits;
    for (auto [start, end] : tag_ranges(text)) {
        std::string_view tag = text.substr(start, end - start);
        std::size_t taken = 0, chars = 0;
        while (taken < tag.size() && chars < n) {
            decode_utf8(tag, taken);
            ++chars;
        }
        if (taken < tag.size() && tag[taken] != '/') continue;
        if (lower_full(tag.substr(0, taken)) != old_lower) continue;
        edits.push_back({start, end, std::string(replacement) + std::string(tag.substr(taken))});
    }
    return edits;
}

}  // namespace tavrik
