#include "ui/shell/palette/palette_results.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "core/markdown/unicode_text.h"
#include "core/search/search_index.h"
#include "core/search/search_query.h"
#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "shared/utf8.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {
namespace {

constexpr std::size_t max_rows = 10;
constexpr std::size_t text_hit_limit = 6;

std::string_view trim_query_start(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    return s;
}

char mode_prefix(PaletteMode mode) {
    switch (mode) {
        case PaletteMode::Text:
            return '/';
        case PaletteMode::Tags:
            return '#';
        case PaletteMode::Commands:
            return '>';
        case PaletteMode::Notes:
            break;
    }
    return 0;
}

const std::vector<PreparedNote>& prepared_notes(PaletteState& state, const PaletteSources& s) {
    PreparedNotesCache& cache = state.prepared;
    if (!cache.valid || cache.notes_stamp != s.notes_stamp ||
        cache.notes.size() != s.notes.size()) {
        cache.notes = prepare_notes(s.notes, s.vault_folder, s.index);
        cache.matches.clear();
        cache.notes_stamp = s.notes_stamp;
        cache.valid = true;
    }
    return cache.notes;
}

constexpr std::size_t kept_matches = 8;
constexpr std::size_t kept_rows = 8;

// The ten best of the candidates, as palette_top_notes; `matched`, when given, receives every
// candidate that has a score, in the candidates' order.
std::vector<PaletteItem> top_notes(std::span<const std::size_t> candidates, std::string_view query,
                                   PaletteState& state, const PaletteSources& s,
                                   std::vector<std::size_t>* matched) {
    const std::vector<PreparedNote>& prepared = prepared_notes(state, s);
    NoteScoring scoring(query, s.recent_notes, s.vault_folder, s.index);
    std::vector<std::pair<int, std::size_t>> scored;
    for (std::size_t i : candidates)
        if (auto score = palette_score(scoring, s.notes[i], prepared[i]))
            scored.emplace_back(*score, i);
    if (matched) {
        matched->reserve(scored.size());
        for (const auto& entry : scored) matched->push_back(entry.second);
    }
    const std::size_t n = std::min(max_rows, scored.size());
    std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(n), scored.end(),
                      [](const auto& a, const auto& b) {
                          return a.first != b.first ? a.first > b.first : a.second < b.second;
                      });
    std::vector<PaletteItem> rows;
    for (std::size_t i = 0; i < n; ++i) rows.emplace_back(palette_note_entry(s.notes[scored[i].second], s));
    return rows;
}

// Whether every character of `inner` occurs in `outer` in the same order.
bool holds_in_order(std::u32string_view outer, std::u32string_view inner) {
    std::size_t at = 0;
    for (char32_t c : outer)
        if (at < inner.size() && c == inner[at]) ++at;
    return at == inner.size();
}

std::vector<PaletteItem> notes_rows(std::string_view rest, PaletteState& state,
                                    const PaletteSources& s) {
    (void)prepared_notes(state, s);
    PreparedNotesCache& cache = state.prepared;
    std::u32string chars;
    append_lower_chars(chars, rest, true);
    // A note scores only when the query's characters occur in its text in order, so the notes
    // an earlier query held in order matched are the only ones this query can match.
    const QueryNoteMatches* narrowest = nullptr;
    if (!chars.empty())
        for (const QueryNoteMatches& m : cache.matches)
            if (holds_in_order(chars, m.chars) && (!narrowest || m.notes.size() < narrowest->notes.size()))
                narrowest = &m;
    std::vector<std::size_t> all;
    std::span<const std::size_t> candidates;
    if (narrowest) {
        candidates = narrowest->notes;
    } else {
        all.resize(s.notes.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        candidates = all;
    }
    const bool remember = !chars.empty() && (!narrowest || narrowest->chars != chars);
    std::vector<std::size_t> matched;
    std::vector<PaletteItem> rows = top_notes(candidates, rest, state, s, remember ? &matched : nullptr);
    if (remember) {
        if (cache.matches.size() >= kept_matches) cache.matches.erase(cache.matches.begin());
        cache.matches.push_back({std::move(chars), std::move(matched)});
    }
    if (!rest.empty()) {
        const bool named = std::any_of(rows.begin(), rows.end(), [&](const PaletteItem& r) {
            return mdtext::equals_ignore_ascii_case(std::get<palette_row::Note>(r).title, rest);
        });
        if (!named) rows.emplace_back(palette_row::Create{std::string(rest)});
    }
    return rows;
}

std::vector<PaletteItem> tags_rows(std::string_view query, PaletteState& state,
                                   const PaletteSources& s) {
    std::string_view after = query.substr(1);
    const std::size_t space = after.find(' ');
    const std::string_view word = after.substr(0, space);
    std::string_view scoring_query =
        space == std::string_view::npos ? std::string_view() : trim_query(after.substr(space));
    std::vector<std::size_t> candidates;
    if (word.empty()) {
        for (std::size_t i = 0; i < s.notes.size(); ++i) candidates.push_back(i);
        scoring_query = {};
    } else {
        std::string tag(word);
        const std::string key = tag_key(word);
        for (const TagCount& t : sorted_tags(s.index))
            if (tag_key(t.name) == key) {
                tag = t.name;
                break;
            }
        for (std::size_t i = 0; i < s.notes.size(); ++i)
            if (note_has_tag(s.index, s.notes[i].path, tag)) candidates.push_back(i);
    }
    return palette_top_notes(candidates, scoring_query, state, s);
}

std::vector<PaletteItem> command_rows(std::string_view rest, const PaletteSources& s) {
    CommandScoring scoring(rest, s.recent_commands);
    struct Scored {
        CommandScore score;
        std::size_t index;
    };
    std::vector<Scored> scored;
    for (std::size_t i = 0; i < s.commands.size(); ++i)
        if (auto sc = command_score(scoring, s.commands[i])) scored.push_back({std::move(*sc), i});
    const std::size_t n = std::min(max_rows, scored.size());
    std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(n), scored.end(),
                      [](const Scored& a, const Scored& b) {
                          if (a.score.score != b.score.score) return a.score.score > b.score.score;
                          return a.score.text < b.score.text;
                      });
    std::vector<PaletteItem> rows;
    for (std::size_t i = 0; i < n; ++i) {
        const PaletteCommandEntry& e = s.commands[scored[i].index];
        rows.emplace_back(palette_row::Command{e.id, e.label, e.section, e.chord});
    }
    return rows;
}

std::uint32_t line_of(const SearchIndex& search, std::string_view path, std::uint64_t position) {
    const SearchEntry* entry = search.find(path);
    if (!entry) return 0;
    const std::string_view text = entry->text;
    const std::size_t end = std::min<std::size_t>(position, text.size());
    return static_cast<std::uint32_t>(
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

std::optional<Color32> index_colour(const VaultIndex& index, const std::filesystem::path& path) {
    if (auto value = note_color(index, path)) return color_from_name_or_hex(*value);
    return std::nullopt;
}

// Where fuzzy_score finds the query's characters in the text, as byte ranges of the text.
std::vector<std::pair<std::size_t, std::size_t>> match_ranges(std::string_view query, std::string_view text) {
    std::u32string wanted;
    append_lower_chars(wanted, query, true);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (wanted.empty()) return ranges;
    std::size_t next = 0;
    std::u32string lowered;
    for (std::size_t i = 0; i < text.size() && next < wanted.size();) {
        const std::size_t start = i;
        next_utf8(text, i);
        lowered.clear();
        append_lower_chars(lowered, text.substr(start, i - start), false);
        for (char32_t c : lowered) {
            if (next == wanted.size() || c != wanted[next]) continue;
            ++next;
            if (!ranges.empty() && ranges.back().second >= start)
                ranges.back().second = i;
            else
                ranges.emplace_back(start, i);
        }
    }
    if (next < wanted.size()) ranges.clear();
    return ranges;
}

}  // namespace

std::vector<PaletteShownNote> palette_note_entries(std::span<const PaletteNoteCandidate> candidates,
                                                   std::string_view query, const VaultIndex& index) {
    std::vector<PaletteShownNote> shown;
    shown.reserve(candidates.size());
    for (const PaletteNoteCandidate& c : candidates)
        shown.push_back({c.path, match_ranges(query, c.path.string()), index_colour(index, c.path), c.flag,
                         c.excerpt});
    return shown;
}

palette_row::Note palette_note_entry(const PaletteNote& note, const PaletteSources& s) {
    NoteRowTexts texts = note_row_texts(note.path, s.vault_folder, s.index);
    const std::optional<Color32> colour = index_colour(s.index, note.path);
    return {note.path, std::move(texts.title), std::move(texts.subtitle), colour,
            note_tags(s.index, note.path)};
}

std::vector<PaletteItem> palette_top_notes(std::span<const std::size_t> candidates, std::string_view query,
                                           PaletteState& state, const PaletteSources& s) {
    return top_notes(candidates, query, state, s, nullptr);
}

std::vector<PaletteItem> palette_top_hits(std::string_view rest, const PaletteSources& s) {
    std::vector<PaletteItem> rows;
    if (rest.empty() || !s.search || s.search_reading) return rows;
    std::optional<std::string> root;
    if (!s.vault_folder.empty()) root = s.vault_folder.string();
    for (const auto& hit : search_vault(*s.search, root, rest, text_hit_limit, &s.index)) {
        const std::filesystem::path path(hit.path);
        NoteRowTexts texts = note_row_texts(path, s.vault_folder, s.index);
        palette_row::TextHit row{path,         std::move(texts.title), std::move(texts.subtitle),
                                 std::nullopt, std::nullopt,           hit.match_count};
        row.colour = index_colour(s.index, path);
        if (!hit.snippets.empty()) {
            const Snippet& first = hit.snippets.front();
            palette_row::HitLine line{line_of(*s.search, hit.path, first.position), first.text, {}};
            for (const auto& [a, b] : first.highlights)
                line.ranges.emplace_back(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
            row.line = std::move(line);
        }
        rows.emplace_back(std::move(row));
    }
    return rows;
}

PaletteMode palette_mode_of(std::string_view query) {
    if (query.empty()) return PaletteMode::Notes;
    switch (query.front()) {
        case '/':
            return PaletteMode::Text;
        case '#':
            return PaletteMode::Tags;
        case '>':
            return PaletteMode::Commands;
        default:
            return PaletteMode::Notes;
    }
}

std::string_view palette_rest(std::string_view query, PaletteMode mode) {
    const char prefix = mode_prefix(mode);
    if (prefix && !query.empty() && query.front() == prefix) query.remove_prefix(1);
    return trim_query(query);
}

std::string palette_query_for_mode(std::string_view query, PaletteMode target) {
    const char prefix = mode_prefix(palette_mode_of(query));
    if (prefix && !query.empty() && query.front() == prefix) query.remove_prefix(1);
    const std::string rest(trim_query_start(query));
    switch (target) {
        case PaletteMode::Notes:
            return rest;
        case PaletteMode::Text:
            return "/ " + rest;
        case PaletteMode::Tags:
            return "#" + rest;
        case PaletteMode::Commands:
            return "> " + rest;
    }
    return rest;
}

std::vector<PaletteItem> picker_results(const PalettePicker& picker, std::string_view query) {
    std::vector<PaletteItem> rows;
    auto row_of = [](const PickerItem& i) {
        return PaletteItem(palette_row::Picker{i.key, i.title, i.subtitle, i.preview, i.in_use});
    };
    if (trim_query(query).empty()) {
        for (const PickerItem& item : picker.items) rows.push_back(row_of(item));
        return rows;
    }
    struct Scored {
        bool by_title;
        int score;
        std::size_t index;
    };
    std::vector<Scored> scored;
    for (std::size_t i = 0; i < picker.items.size(); ++i) {
        const PickerItem& item = picker.items[i];
        if (auto sc = palette_matches(query, item.title))
            scored.push_back({true, *sc, i});
        else if (auto sub = palette_matches(query, item.subtitle + " " + item.title))
            scored.push_back({false, *sub, i});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.by_title != b.by_title) return a.by_title;
        return a.score > b.score;
    });
    for (const Scored& s : scored) rows.push_back(row_of(picker.items[s.index]));
    return rows;
}

const std::vector<PaletteItem>& palette_results(PaletteState& state, const PaletteSources& s) {
    PaletteResultCache& cache = state.results;
    if (state.picker) {
        cache.valid = false;
        cache.rows = picker_results(*state.picker, state.query);
        return cache.rows;
    }
    const PaletteMode mode = palette_mode_of(state.query);
    const std::string_view rest = palette_rest(state.query, mode);
    if (mode == PaletteMode::Commands) {
        cache.valid = false;
        cache.rows = command_rows(rest, s);
        return cache.rows;
    }
    if (mode == PaletteMode::Text) {
        TextSearchCache& text = state.text_search;
        if (s.search_reading || !s.search) {
            cache.valid = false;
            cache.rows.clear();
            return cache.rows;
        }
        if (!text.valid || text.rest != rest) {
            text.hits = palette_top_hits(rest, s);
            text.rest = std::string(rest);
            text.valid = true;
        }
        cache.valid = false;
        cache.rows = text.hits;
        return cache.rows;
    }
    if (cache.valid && cache.query == state.query && cache.notes_stamp == s.notes_stamp &&
        cache.recent_stamp == s.recent_stamp)
        return cache.rows;
    std::vector<PaletteItem> rows;
    const auto kept = std::find_if(cache.earlier.begin(), cache.earlier.end(), [&](const PaletteQueryRows& e) {
        return e.query == state.query && e.notes_stamp == s.notes_stamp && e.recent_stamp == s.recent_stamp;
    });
    if (kept != cache.earlier.end()) {
        rows = std::move(kept->rows);
        cache.earlier.erase(kept);
    } else {
        rows = mode == PaletteMode::Tags ? tags_rows(state.query, state, s) : notes_rows(rest, state, s);
    }
    if (cache.valid) {
        if (cache.earlier.size() >= kept_rows) cache.earlier.erase(cache.earlier.begin());
        cache.earlier.push_back({std::move(cache.query), cache.notes_stamp, cache.recent_stamp, std::move(cache.rows)});
    }
    cache.rows = std::move(rows);
    cache.valid = true;
    cache.query = state.query;
    cache.notes_stamp = s.notes_stamp;
    cache.recent_stamp = s.recent_stamp;
    return cache.rows;
}

}  // namespace tavrik
