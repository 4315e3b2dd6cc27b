#include "editor/find/find_state.h"

#include <algorithm>

#include "shared/utf8.h"

namespace tavrik {

namespace {

std::optional<std::string> offered_query(std::string_view selected) {
    if (selected.empty()) return std::nullopt;
    if (selected.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return std::string(selected);
}

}  // namespace

void open_find(std::optional<FindState>& state, std::string_view selected, CharIdx selection_start,
               FindFlags remembered) {
    auto candidate = offered_query(selected);
    if (!state) {
        FindState s;
        s.reveal = candidate.has_value();
        s.query = std::move(candidate).value_or(std::string());
        s.match_case = remembered.match_case;
        s.regex = remembered.regex;
        s.origin = selection_start;
        state = std::move(s);
        return;
    }
    state->focus_request = FindFocus::FindField;
    if (candidate) {
        state->query = std::move(*candidate);
        state->origin = selection_start;
        state->reveal = true;
    }
}

void open_replace(std::optional<FindState>& state, std::string_view selected,
                  CharIdx selection_start, FindFlags remembered, bool writable) {
    open_find(state, selected, selection_start, remembered);
    if (!state || !writable) return;
    state->replacing = true;
    if (!state->query.empty()) state->focus_request = FindFocus::ReplaceField;
}

std::vector<FindCharRange> byte_ranges_to_chars(std::string_view text,
                                                const std::vector<FindByteRange>& ranges) {
    std::vector<FindCharRange> out;
    out.reserve(ranges.size());
    std::size_t byte = 0;
    std::size_t chars = 0;
    const auto advance_to = [&](std::size_t target) {
        target = std::min(target, text.size());
        if (target < byte) {  // not ascending: count again from the start
            byte = 0;
            chars = 0;
        }
        for (; byte < target; ++byte)
            if (!is_utf8_continuation(text[byte])) ++chars;
        return CharIdx(chars);
    };
    for (const auto& r : ranges) {
        const CharIdx s = advance_to(r.start.value);
        const CharIdx e = advance_to(r.end.value);
        out.push_back({s, e});
    }
    return out;
}

ByteIdx char_to_byte(std::string_view text, CharIdx pos) {
    return ByteIdx(std::min(text.size(), utf8_byte_of_char(text, pos.value)));
}

std::optional<FindCharRange> run_find_stage(FindState& state, std::string_view text,
                                            std::uint64_t edit_version) {
    const FindStamp stamp{state.query, state.flags()};
    if (state.pattern_stamp != stamp) {
        if (!find_needs_pattern(state.query, state.match_case, state.regex)) {
            state.pattern = std::monostate{};
        } else if (auto compiled = compile_find_pattern(state.query, state.match_case, state.regex)) {
            state.pattern = std::move(compiled.value());
        } else {
            state.pattern = compiled.error();
        }
        state.pattern_stamp = stamp;
    }
    if (!state.matches_stamp || state.matches_stamp->first != stamp ||
        state.matches_stamp->second != edit_version) {
        if (state.pattern_failed()) {
            state.matches.clear();
        } else {
            const auto* pattern = std::get_if<FindPattern>(&state.pattern);
            state.matches = byte_ranges_to_chars(
                text, find_matches(text, state.query, pattern ? pattern->get() : nullptr,
                                   find_match_limit));
        }
        state.matches_stamp = std::pair{stamp, edit_version};
    }
    if (state.matches.empty()) {
        state.current.reset();
        return std::nullopt;
    }
    if (state.reveal) {
        state.reveal = false;
        const auto it = std::find_if(state.matches.begin(), state.matches.end(),
                                     [&](const FindCharRange& m) { return m.start >= state.origin; });
        state.current = it == state.matches.end()
                            ? 0
                            : static_cast<std::size_t>(it - state.matches.begin());
        return state.matches[*state.current];
    }
    state.current = state.current ? std::min(*state.current, state.matches.size() - 1) : 0;
    return std::nullopt;
}

std::optional<FindCharRange> step_find(FindState& state, FindAction action) {
    const std::size_t n = state.matches.size();
    if (n == 0 || (action != FindAction::Next && action != FindAction::Previous))
        return std::nullopt;
    std::size_t next = 0;
    if (state.current && *state.current < n)
        next = action == FindAction::Next ? (*state.current + 1) % n : (*state.current + n - 1) % n;
    state.current = next;
    return state.matches[next];
}

FindLabel find_count_label(const FindState& state) {
    if (state.query.empty()) return {};
    if (state.pattern_failed()) return {"Not a pattern", true};
    const std::size_t n = state.matches.size();
    if (n > 0 && state.current)
        return {std::to_string(*state.current + 1) + " of " + std::to_string(n), false};
    if (n > 0) return {std::to_string(n) + " found", false};
    if (state.replaced) return {std::to_string(*state.replaced) + " replaced", false};
    return {"No matches", false};
}

std::optional<FindReplacement> plan_replace_one(const FindState& state, std::string_view text,
                                                std::uint64_t edit_version, bool writable) {
    if (!writable || state.pattern_failed() || !state.current) return std::nullopt;
    if (!state.matches_stamp || state.matches_stamp->second != edit_version ||
        state.matches_stamp->first != FindStamp{state.query, state.flags()})
        return std::nullopt;
    if (*state.current >= state.matches.size()) return std::nullopt;
    const FindCharRange range = state.matches[*state.current];
    const ByteIdx start = char_to_byte(text, range.start);
    const ByteIdx end = char_to_byte(text, range.end);
    auto replaced = replace_one_match(text, start, end, state.query, state.replacement,
                                      state.match_case, state.regex);
    if (!replaced) return std::nullopt;
    return FindReplacement{range, std::move(*replaced)};
}

CharIdx after_replace_one(FindState& state, const FindReplacement& done) {
    const CharIdx caret = done.range.start + utf8_char_count(done.text);
    state.origin = caret;
    state.reveal = true;
    return caret;
}

std::optional<std::pair<std::string, std::size_t>> plan_replace_all(const FindState& state,
                                                                    std::string_view text,
                                                                    bool writable) {
    if (!writable || state.query.empty() || state.pattern_failed()) return std::nullopt;
    auto result = replace_all_matches(text, state.query, state.replacement, state.match_case,
                                      state.regex);
    if (!result || result->second == 0) return std::nullopt;
    return result;
}

}  // namespace tavrik
