#include "ui/shell/palette/palette_results.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <numeric>
#include <optional>

#include "core/markdown/unicode_text.h"
#include "core/search/search_index.h"
#include "core/search/search_run.h"
#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "perf/clock.h"
#include "shared/processors.h"
#include "shared/utf8.h"
#include "ui/kit/theme/color_words.h"
#include "ui/shell/palette/tag_prefix.h"

namespace tavrik {
namespace {

constexpr std::size_t max_rows = 10;
// A frame's share of time for checking text-search candidates: beside a corpus being listed or
// taken in (3.5 ms of the frame) and the rest of the frame, it leaves a busy processor room.
constexpr std::chrono::microseconds text_search_share{5000};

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

// The candidate texts are made for each note when it is first scored, so a palette opened on
// a large vault prepares no more notes in a frame than it scores.
void ready_prepared(PaletteState& state, const PaletteSources& s) {
    PreparedNotesCache& cache = state.prepared;
    if (!cache.valid || cache.notes_stamp != s.notes_stamp || cache.count != s.notes.size()) {
        let_go_of_blocks(cache.blocks);
        cache.blocks.resize((s.notes.size() + PreparedNotesBlock::size - 1) / PreparedNotesBlock::size);
        cache.count = s.notes.size();
        cache.matches.clear();
        cache.notes_stamp = s.notes_stamp;
        cache.valid = true;
    }
}

const PreparedNote& prepared_note(PreparedNotesCache& cache, const PaletteSources& s, std::size_t i) {
    std::unique_ptr<PreparedNotesBlock>& block = cache.blocks[i / PreparedNotesBlock::size];
    if (!block) block = std::make_unique<PreparedNotesBlock>();
    const std::size_t at = i % PreparedNotesBlock::size;
    if (!block->made[at]) {
        prepare_note(block->notes[at], s.notes[i], s.vault_folder, s.index);
        block->made[at] = true;
    }
    return block->notes[at];
}

constexpr std::size_t kept_matches = 8;
constexpr std::size_t kept_rows = 8;
// Candidates one frame scores at most: a vault of this many notes or fewer is scored in one
// frame unless the frame's share of time runs out first.
constexpr std::size_t scored_per_frame = 10'000;
// A frame's share of time for scoring, looked at after each piece of candidates.
constexpr double scoring_budget_ms = 3.0;
constexpr std::size_t scored_per_piece = 500;

// Scores candidates [from, to) of the list into `best` (kept to the ten best, best first) and,
// when given, every match into `matched`.
void score_slice(const PaletteCandidates& candidates, std::size_t from, std::size_t to, NoteScoring& scoring,
                 PaletteState& state, const PaletteSources& s, std::vector<RankedNote>& best,
                 std::vector<std::size_t>* matched) {
    for (std::size_t k = from; k < to; ++k) {
        const std::size_t i = candidates[k];
        const PreparedNote& prepared = prepared_note(state.prepared, s, i);
        if (auto score = palette_score(scoring, s.notes[i], prepared)) {
            best.push_back({*score, name_match(scoring, prepared), i});
            if (matched) matched->push_back(i);
            // Trimmed now and then, so `best` stays small while the order of the ten is exact.
            if (best.size() >= 4 * max_rows) {
                std::partial_sort(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(max_rows), best.end(),
                                  note_ranked_before);
                best.resize(max_rows);
            }
        }
    }
    const std::size_t n = std::min(max_rows, best.size());
    std::partial_sort(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(n), best.end(), note_ranked_before);
    best.resize(n);
}

std::vector<PaletteItem> rows_of(const std::vector<RankedNote>& best, const PaletteSources& s) {
    std::vector<PaletteItem> rows;
    rows.reserve(best.size() + 1);
    for (const RankedNote& entry : best) rows.emplace_back(palette_note_entry(s.notes[entry.note], s));
    return rows;
}

// Whether every character of `inner` occurs in `outer` in the same order.
bool holds_in_order(std::u32string_view outer, std::u32string_view inner) {
    std::size_t at = 0;
    for (char32_t c : outer)
        if (at < inner.size() && c == inner[at]) ++at;
    return at == inner.size();
}

// A Notes query's run: a note scores only when the query's characters occur in its text in
// order, so the notes an earlier query held in order matched are the only ones it can match.
void start_notes_run(PaletteScoringRun& run, std::string_view rest, PaletteState& state, const PaletteSources& s) {
    PreparedNotesCache& cache = state.prepared;
    append_lower_chars(run.chars, rest, true);
    const QueryNoteMatches* narrowest = nullptr;
    if (!run.chars.empty())
        for (const QueryNoteMatches& m : cache.matches)
            if (holds_in_order(run.chars, m.chars) && (!narrowest || m.notes->size() < narrowest->notes->size()))
                narrowest = &m;
    if (narrowest) run.candidates.listed = narrowest->notes;
    else run.candidates.every = s.notes.size();
    run.scoring_query = std::string(rest);
    run.remember = !run.chars.empty() && (!narrowest || narrowest->chars != run.chars);
    run.offers_create = true;
}

// The rows of a run so far: its best notes, then for a Notes query naming no note exactly a
// row that creates it, once every note is listed and scored (Return on a row offered before
// that made a second note of a name a note not scored yet had).
std::vector<PaletteItem> run_rows(const PaletteScoringRun& run, const PaletteSources& s) {
    std::vector<PaletteItem> rows = rows_of(run.best, s);
    const std::string_view rest = run.scoring_query;
    const bool complete = run.next >= run.candidates.size() && !s.notes_listing;
    if (run.offers_create && complete && !rest.empty()) {
        const bool named = std::any_of(rows.begin(), rows.end(), [&](const PaletteItem& r) {
            return mdtext::equals_ignore_ascii_case(std::get<palette_row::Note>(r).title, rest);
        });
        if (!named) rows.emplace_back(palette_row::Create{std::string(rest)});
    }
    return rows;
}

// Scores the next slice of the run; true once every candidate is scored.
bool step_run(PaletteScoringRun& run, PaletteState& state, const PaletteSources& s) {
    NoteScoring scoring(run.scoring_query, s.recent_notes, s.vault_folder, s.index);
    const std::size_t last = std::min(run.candidates.size(), run.next + scored_per_frame);
    const PerfClock::time_point started = perf_now();
    while (run.next < last) {
        const std::size_t to = std::min(last, run.next + scored_per_piece);
        score_slice(run.candidates, run.next, to, scoring, state, s, run.best, run.remember ? &run.matched : nullptr);
        run.next = to;
        if (ms_between(started, perf_now()) >= scoring_budget_ms) break;
    }
    if (run.next < run.candidates.size()) return false;
    if (run.remember) {
        PreparedNotesCache& cache = state.prepared;
        if (cache.matches.size() >= kept_matches) cache.matches.erase(cache.matches.begin());
        cache.matches.push_back(
            {std::move(run.chars), std::make_shared<const std::vector<std::size_t>>(std::move(run.matched))});
    }
    return true;
}

void start_tags_run(PaletteScoringRun& run, std::string_view query, const PaletteSources& s) {
    std::string_view after = query.substr(1);
    const std::vector<TagCount> tags = sorted_tags(s.index);
    std::vector<std::string> names;
    names.reserve(tags.size());
    for (const TagCount& t : tags) names.push_back(t.name);
    // A known tag the query begins with; else the word up to the first space.
    const std::size_t known = tag_prefix_length(names, after, 0);
    const std::size_t space = known > 0 ? known : after.find(' ');
    const std::string_view word = after.substr(0, space);
    std::string_view scoring_query =
        space == std::string_view::npos ? std::string_view() : trim_query(after.substr(space));
    if (word.empty()) {
        run.candidates.every = s.notes.size();
        scoring_query = {};
    } else {
        std::string tag(word);
        const std::string key = tag_key(word);
        for (const TagCount& t : tags)
            if (tag_key(t.name) == key) {
                tag = t.name;
                break;
            }
        std::vector<std::size_t> tagged;
        for (std::size_t i = 0; i < s.notes.size(); ++i)
            if (const NoteEntry* entry = find_entry(s.index, std::string_view(s.notes[i].path));
                entry && entry_has_tag(*entry, tag))
                tagged.push_back(i);
        run.candidates.listed = std::make_shared<const std::vector<std::size_t>>(std::move(tagged));
    }
    run.scoring_query = std::string(scoring_query);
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

}  // namespace

palette_row::Note palette_note_entry(const PaletteNote& note, const PaletteSources& s) {
    const std::filesystem::path path(note.path);
    NoteRowTexts texts = note_row_texts(path, s.vault_folder, s.index);
    const std::optional<Color32> colour = index_colour(s.index, path);
    return {path, std::move(texts.title), std::move(texts.subtitle), colour, note_tags(s.index, path)};
}

namespace {

// A row for each hit, with its first snippet's line.
// `lines`, when given, are the hits' lines, else they are counted in the index's texts.
std::vector<PaletteItem> palette_hit_rows(const SearchResults& hits, const PaletteSources& s,
                                          std::span<const std::uint32_t> lines = {}) {
    std::vector<PaletteItem> rows;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const auto& hit = hits[i];
        const std::filesystem::path path(hit.path);
        NoteRowTexts texts = note_row_texts(path, s.vault_folder, s.index);
        palette_row::TextHit row{path,         std::move(texts.title), std::move(texts.subtitle),
                                 std::nullopt, std::nullopt,           hit.match_count};
        row.colour = index_colour(s.index, path);
        if (!hit.snippets.empty()) {
            const Snippet& first = hit.snippets.front();
            const std::uint32_t at = i < lines.size() ? lines[i] : s.search ? line_of(*s.search, hit.path, first.position) : 0;
            palette_row::HitLine line{at, first.text, {}};
            for (const auto& [a, b] : first.highlights)
                line.ranges.emplace_back(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
            row.line = std::move(line);
        }
        rows.emplace_back(std::move(row));
    }
    return rows;
}

}  // namespace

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
    cache.scoring = false;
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
        const bool first_hits = s.first_hits && s.first_hits_query == rest && !s.first_hits->hits.empty();
        if (s.whole_answer && s.whole_answer_query == rest) {
            cache.valid = false;
            cache.rows = palette_hit_rows(s.whole_answer->hits, s, s.whole_answer->lines);
            return cache.rows;
        }
        if (s.search_reading || !s.search) {
            cache.valid = false;
            cache.rows.clear();
            if (first_hits) {
                cache.rows = palette_hit_rows(s.first_hits->hits, s, s.first_hits->lines);
                cache.scoring = true;
            }
            return cache.rows;
        }
        cache.valid = false;
        if (!text.valid || text.rest != rest) {
            // A large vault's query is checked a frame's share at a time; the best hits so
            // far show meanwhile.
            if (!text.run || text.run_rest != rest) {
                std::optional<std::string> root;
                if (!s.vault_folder.empty()) root = s.vault_folder.string();
                text.run = std::make_shared<SearchRun>(start_search_run(rest, std::move(root), palette_text_hit_limit, &s.index));
                text.run_rest = std::string(rest);
            }
            const bool done = continue_search_run(*s.search, *text.run, logical_processors(),
                                                  std::chrono::steady_clock::now() + text_search_share);
            if (!done) {
                cache.rows = first_hits && text.run->best.size() < s.first_hits->hits.size()
                                 ? palette_hit_rows(s.first_hits->hits, s, s.first_hits->lines)
                                 : palette_hit_rows(search_run_hits(*text.run), s);
                cache.scoring = true;
                // What this frame's share read of the notes' texts does not stay mapped: a
                // query over a large vault would otherwise hold every text it passed.
                s.search->let_go_of_text_pages();
                return cache.rows;
            }
            text.hits = palette_hit_rows(finish_search_run(*s.search, *text.run), s);
            s.search->let_go_of_text_pages();
            text.run.reset();
            text.rest = std::string(rest);
            text.valid = true;
        }
        cache.rows = text.hits;
        return cache.rows;
    }
    const bool same_stamps = cache.notes_stamp == s.notes_stamp && cache.recent_stamp == s.recent_stamp;
    if (cache.valid && cache.query == state.query && same_stamps) return cache.rows;
    PaletteScoringRun& run = cache.run;
    const bool going_on = run.active && run.query == state.query && run.notes_stamp == s.notes_stamp &&
                          run.recent_stamp == s.recent_stamp;
    if (!going_on) {
        // The rows of the query before, when complete, are kept for going back to it.
        if (cache.valid) {
            if (cache.earlier.size() >= kept_rows) cache.earlier.erase(cache.earlier.begin());
            cache.earlier.push_back({std::move(cache.query), cache.notes_stamp, cache.recent_stamp, std::move(cache.rows)});
            cache.valid = false;
        }
        const auto kept = std::find_if(cache.earlier.begin(), cache.earlier.end(), [&](const PaletteQueryRows& e) {
            return e.query == state.query && e.notes_stamp == s.notes_stamp && e.recent_stamp == s.recent_stamp;
        });
        if (kept != cache.earlier.end()) {
            cache.rows = std::move(kept->rows);
            cache.earlier.erase(kept);
            run = PaletteScoringRun{};
            cache.scoring = false;
            cache.valid = true;
            cache.query = state.query;
            cache.notes_stamp = s.notes_stamp;
            cache.recent_stamp = s.recent_stamp;
            return cache.rows;
        }
        run = PaletteScoringRun{};
        run.active = true;
        run.query = state.query;
        run.notes_stamp = s.notes_stamp;
        run.recent_stamp = s.recent_stamp;
        ready_prepared(state, s);
        if (mode == PaletteMode::Tags) start_tags_run(run, state.query, s);
        else start_notes_run(run, rest, state, s);
    }
    bool done = false;
    try {
        ready_prepared(state, s);
        done = step_run(run, state, s);
    } catch (const std::bad_alloc&) {
        // The run ends with the rows it has; the next frame starts the query again.
        cache.rows = rows_of(run.best, s);
        run = PaletteScoringRun{};
        cache.scoring = false;
        return cache.rows;
    }
    cache.rows = run_rows(run, s);
    cache.scoring = !done;
    if (!done) return cache.rows;
    run = PaletteScoringRun{};
    cache.valid = true;
    cache.query = state.query;
    cache.notes_stamp = s.notes_stamp;
    cache.recent_stamp = s.recent_stamp;
    return cache.rows;
}

}  // namespace tavrik
