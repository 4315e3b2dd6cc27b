#include "editor/find/find_match.h"

#include <re2/re2.h>

#include "core/markdown/unicode_text.h"
#include "shared/utf8.h"

namespace tavrik {

struct FindRegex {
    re2::RE2 re;
    FindRegex(const std::string& pattern, const re2::RE2::Options& options) : re(pattern, options) {}
};

namespace {

re2::RE2::Options find_options(bool match_case) {
    re2::RE2::Options options;
    options.set_log_errors(false);
    options.set_case_sensitive(match_case);
    options.set_encoding(re2::RE2::Options::EncodingUTF8);
    options.set_max_mem(find_pattern_max_mem);
    return options;
}

std::string tidy_error(std::string message) {
    if (message.ends_with("\r\n")) message.resize(message.size() - 2);
    else if (message.ends_with('\n')) message.pop_back();
    std::string trimmed(mdtext::trim_white(message));
    constexpr std::string_view prefix = "error: ";
    if (trimmed.starts_with(prefix)) trimmed.erase(0, prefix.size());
    return trimmed;
}

// Byte just past the character that starts at `pos`.
std::size_t next_char(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return text.size() + 1;
    const std::size_t len = utf8_sequence_length(static_cast<unsigned char>(text[pos]));
    return std::min(text.size(), pos + std::max<std::size_t>(len, 1));
}

re2::StringPiece piece(std::string_view s) { return re2::StringPiece(s.data(), s.size()); }

// Walks the pattern's matches; `visit` gets the groups of each (index 0 the whole match) and
// returns false to stop.
template <typename Visit>
void each_regex_match(std::string_view text, const FindRegex& pattern, int group_count,
                      Visit&& visit) {
    std::vector<re2::StringPiece> groups(static_cast<std::size_t>(group_count) + 1);
    std::size_t pos = 0;
    std::optional<std::size_t> last_end;
    while (pos <= text.size()) {
        if (!pattern.re.Match(piece(text), pos, text.size(), re2::RE2::UNANCHORED, groups.data(),
                              static_cast<int>(groups.size())))
            break;
        const std::size_t s = static_cast<std::size_t>(groups[0].data() - text.data());
        const std::size_t e = s + groups[0].size();
        if (s == e) {
            // An empty match right where the previous match ended is not a new match.
            const bool skip = last_end && *last_end == s;
            pos = next_char(text, s);
            if (!skip && !visit(groups)) return;
        } else {
            pos = e;
            if (!visit(groups)) return;
        }
        last_end = e;
    }
}

std::vector<std::optional<std::string_view>> group_views(
    const std::vector<re2::StringPiece>& groups) {
    std::vector<std::optional<std::string_view>> out;
    out.reserve(groups.size());
    for (const auto& g : groups) {
        if (g.data() == nullptr) out.emplace_back(std::nullopt);
        else out.emplace_back(std::string_view(g.data(), g.size()));
    }
    return out;
}

}  // namespace

bool find_needs_pattern(std::string_view query, bool match_case, bool regex) {
    return !query.empty() && !(match_case && !regex);
}

Result<FindPattern> compile_find_pattern(std::string_view query, bool match_case, bool regex) {
    const std::string body = regex ? std::string(query) : re2::RE2::QuoteMeta(piece(query));
    const auto options = find_options(match_case);
    auto pattern = std::make_shared<const FindRegex>("(?m)" + body, options);
    if (pattern->re.ok()) return FindPattern(std::move(pattern));
    // The message of the query as written, without the multi-line flag in front of it.
    const re2::RE2 bare(body, options);
    return Error{tidy_error(bare.ok() ? pattern->re.error() : bare.error())};
}

std::vector<FindByteRange> find_matches(std::string_view text, std::string_view query,
                                        const FindRegex* pattern,
                                        std::optional<std::size_t> limit) {
    std::vector<FindByteRange> out;
    if (query.empty() || (limit && *limit == 0)) return out;
    const auto full = [&] { return limit && out.size() >= *limit; };
    if (pattern == nullptr) {
        for (std::size_t pos = text.find(query); pos != std::string_view::npos;
             pos = text.find(query, pos + query.size())) {
            out.push_back({ByteIdx(pos), ByteIdx(pos + query.size())});
            if (full()) break;
        }
        return out;
    }
    each_regex_match(text, *pattern, 0, [&](const std::vector<re2::StringPiece>& g) {
        const auto s = static_cast<std::size_t>(g[0].data() - text.data());
        out.push_back({ByteIdx(s), ByteIdx(s + g[0].size())});
        return !full();
    });
    return out;
}

std::string expand_replacement(std::string_view template_text, const FindRegex& pattern,
                               const std::vector<std::optional<std::string_view>>& groups) {
    const auto group_text = [&](std::string_view ref) -> std::string_view {
        if (ref.empty()) return {};
        std::size_t index = 0;
        bool numeric = true;
        for (char c : ref) {
            if (c < '0' || c > '9') { numeric = false; break; }
            index = std::min<std::size_t>(index * 10 + static_cast<std::size_t>(c - '0'), 1u << 20);
        }
        if (!numeric) {
            const auto& names = pattern.re.NamedCapturingGroups();
            const auto it = names.find(std::string(ref));
            if (it == names.end()) return {};
            index = static_cast<std::size_t>(it->second);
        }
        if (index >= groups.size() || !groups[index]) return {};
        return *groups[index];
    };
    std::string out;
    out.reserve(template_text.size());
    for (std::size_t i = 0; i < template_text.size();) {
        const char c = template_text[i];
        if (c != '$' || i + 1 >= template_text.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        const char next = template_text[i + 1];
        if (next == '$') {
            out.push_back('$');
            i += 2;
        } else if (next >= '0' && next <= '9') {
            std::size_t j = i + 1;
            while (j < template_text.size() && template_text[j] >= '0' && template_text[j] <= '9')
                ++j;
            out.append(group_text(template_text.substr(i + 1, j - i - 1)));
            i = j;
        } else if (next == '{') {
            const std::size_t close = template_text.find('}', i + 2);
            if (close == std::string_view::npos) {
                out.push_back('$');
                ++i;
                continue;
            }
            out.append(group_text(template_text.substr(i + 2, close - i - 2)));
            i = close + 1;
        } else {
            out.push_back('$');
            ++i;
        }
    }
    return out;
}

Result<Replacer> prepare_replacement(std::string_view query, std::string_view replacement,
                                     bool match_case, bool regex) {
    Replacer r{std::string(query), std::string(replacement), nullptr, match_case, regex};
    if (find_needs_pattern(query, match_case, regex)) {
        auto pattern = compile_find_pattern(query, match_case, regex);
        if (!pattern) return std::move(pattern).take_error();
        r.pattern = std::move(pattern.value());
    }
    return r;
}

std::vector<ReplaceEdit> replacement_edits(const Replacer& replacer, std::string_view text) {
    std::vector<ReplaceEdit> edits;
    if (!replacer.regex || !replacer.pattern) {
        for (const auto& m : find_matches(text, replacer.query, replacer.pattern.get(), std::nullopt))
            edits.push_back({m.start, m.end, replacer.replacement});
        return edits;
    }
    if (replacer.query.empty()) return edits;
    const FindRegex& pattern = *replacer.pattern;
    each_regex_match(text, pattern, pattern.re.NumberOfCapturingGroups(),
                     [&](const std::vector<re2::StringPiece>& g) {
                         const auto s = static_cast<std::size_t>(g[0].data() - text.data());
                         edits.push_back({ByteIdx(s), ByteIdx(s + g[0].size()),
                                          expand_replacement(replacer.replacement, pattern,
                                                             group_views(g))});
                         return true;
                     });
    return edits;
}

std::optional<std::pair<std::string, std::size_t>> replace_all_matches(
    std::string_view text, std::string_view query, std::string_view replacement, bool match_case,
    bool regex) {
    auto replacer = prepare_replacement(query, replacement, match_case, regex);
    if (!replacer) return std::nullopt;
    const auto edits = replacement_edits(*replacer, text);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (const auto& e : edits) {
        out.append(text.substr(at, e.start.value - at));
        out.append(e.text);
        at = e.end.value;
    }
    out.append(text.substr(at));
    return std::pair{std::move(out), edits.size()};
}

std::optional<std::string> replace_one_match(std::string_view text, ByteIdx start, ByteIdx end,
                                             std::string_view query,
                                             std::string_view replacement, bool match_case,
                                             bool regex) {
    if (!regex) return std::string(replacement);
    if (start.value > end.value || end.value > text.size()) return std::nullopt;
    auto pattern = compile_find_pattern(query, match_case, regex);
    if (!pattern) return std::nullopt;
    const FindRegex& re = *pattern.value();
    std::vector<re2::StringPiece> groups(
        static_cast<std::size_t>(re.re.NumberOfCapturingGroups()) + 1);
    if (!re.re.Match(piece(text), start.value, text.size(), re2::RE2::UNANCHORED, groups.data(),
                     static_cast<int>(groups.size())))
        return std::nullopt;
    const auto s = static_cast<std::size_t>(groups[0].data() - text.data());
    if (s != start.value || s + groups[0].size() != end.value) return std::nullopt;
    return expand_replacement(replacement, re, group_views(groups));
}

}  // namespace tavrik
