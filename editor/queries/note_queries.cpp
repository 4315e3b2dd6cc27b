#include "editor/queries/note_queries.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "core/markdown/partial.h"
#include "core/markdown/style_tags.h"
#include "core/markdown/unicode_text.h"
#include "editor/timing/edit_span.h"
#include "editor/queries/text_utils.h"

namespace tavrik {

namespace {

std::uint64_t words_in(std::string_view chunk) {
    std::uint64_t words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < chunk.size();) {
        const bool white = mdtext::is_white_space(mdtext::decode_utf8(chunk, i));
        if (!white && !in_word) ++words;
        in_word = !white;
    }
    return words;
}

bool is_ascii_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Bytes [from, to) of the text, both moved back to a character's start; `start` gets where they begin.
std::string bytes_between(const Rope& text, std::size_t from, std::size_t to, std::size_t& start) {
    const CharIdx f = text.byte_to_char(ByteIdx(from));
    start = text.char_to_byte(f).value;
    return text.slice(f, text.byte_to_char(ByteIdx(to)));
}

// The words an edit took away and the words it made, counted from white space before the edit
// to white space after it (so the words around are counted as before): none when no white
// space is near enough, and the changed lines are counted instead.
std::optional<std::pair<std::uint64_t, std::uint64_t>> words_around(const Rope& old_text, const Rope& new_text,
                                                                     const ChangedBytes& edit) {
    constexpr std::size_t kReach = 4096;
    const std::size_t old_len = old_text.len_bytes().value, new_len = new_text.len_bytes().value;
    std::size_t at = 0;
    const std::size_t lo = edit.start > kReach ? edit.start - kReach : 0;
    const std::string before = bytes_between(old_text, lo, edit.start, at);
    const auto white_before = std::find_if(before.rbegin(), before.rend(), is_ascii_white);
    if (white_before == before.rend() && lo > 0) return std::nullopt;
    const std::size_t from = at + static_cast<std::size_t>(before.rend() - white_before);
    const std::size_t hi = std::min(old_len, edit.old_end + kReach);
    const std::string after = bytes_between(old_text, edit.old_end, hi, at);
    const auto white_after = std::find_if(after.begin(), after.end(), is_ascii_white);
    if (white_after == after.end() && hi < old_len) return std::nullopt;
    // A white byte is never inside the character the edit's end cut.
    const std::size_t to = white_after == after.end() ? old_len : at + static_cast<std::size_t>(white_after - after.begin());
    std::size_t ignored = 0;
    return std::pair{words_in(bytes_between(old_text, from, to, ignored)),
                     words_in(bytes_between(new_text, from, std::min(new_len, to - edit.old_end + edit.new_end), ignored))};
}

}  // namespace

std::uint64_t words_in_lines(const Rope& text, LineIdx first, LineIdx end) {
    const std::size_t lines = text.len_lines();
    if (first.value >= lines) return 0;
    const CharIdx from = text.line_to_char(first);
    const CharIdx to = end.value >= lines ? text.len_chars() : text.line_to_char(end);
    if (to <= from) return 0;
    return words_in(text.slice(from, to));
}

namespace {

// The words of a front matter block (its "---" lines and the properties between them, such as
// the created and updated stamps): not the note's own words.
std::uint64_t front_matter_words(const Rope& text) {
    const std::size_t lines = text.len_lines();
    const auto fence = [&](std::size_t i) {
        const std::string line = text.line(LineIdx(i));
        return mdtext::trim_white(line) == "---";
    };
    if (lines < 2 || !fence(0)) return 0;
    for (std::size_t i = 1; i < std::min<std::size_t>(lines, 1000); ++i)
        if (fence(i)) return words_in_lines(text, LineIdx(0), LineIdx(i + 1));
    return 0;
}

}  // namespace

std::uint64_t word_count(WordCountCache& cache, const Document& doc) {
    const std::uint64_t version = doc.change_counter();
    if (cache.version == version) return cache.body;
    EditSpan span("editor: word count");
    const Rope& text = doc.rope();
    if (!cache.snapshot) {
        cache.count = words_in_lines(text, LineIdx(0), LineIdx(text.len_lines()));
    } else if (auto bytes = changed_byte_range(*cache.snapshot, text)) {
        // A long line is not counted again for a key typed in it.
        if (auto around = words_around(*cache.snapshot, text, *bytes)) {
            cache.count = cache.count - around->first + around->second;
        } else if (auto changed = changed_line_range(*cache.snapshot, text)) {
            cache.count = cache.count -
                          words_in_lines(*cache.snapshot, LineIdx(changed->start), LineIdx(changed->old_end)) +
                          words_in_lines(text, LineIdx(changed->start), LineIdx(changed->new_end));
        }
    }
    cache.version = version;
    cache.snapshot = text;
    const std::uint64_t stamps = front_matter_words(text);
    cache.body = cache.count > stamps ? cache.count - stamps : 0;
    return cache.body;
}

std::pair<std::uint64_t, std::uint64_t> caret_line_column(const Document& doc) {
    const CharIdx head = doc.primary_selection().head;
    const LineIdx line = doc.rope().char_to_line(head);
    return {line.value + 1, head - doc.rope().line_to_char(line) + 1};
}

std::vector<BareLink> bare_links_of_line(const NoteParse& note, LineIdx line) {
    std::vector<BareLink> out;
    if (!note.current || line.value >= note.lines.size()) return out;
    const ParsedLine& parsed = note.lines[line.value];
    std::vector<const StyleRun*> runs;
    for (const StyleRun& run : parsed.runs) {
        if (!(run.mask & URL)) continue;
        const bool written = std::any_of(parsed.links.begin(), parsed.links.end(), [&](const LineLink& l) {
            return l.start <= run.start && run.end <= l.end;
        });
        if (!written) runs.push_back(&run);
    }
    if (runs.empty()) return out;
    const std::string text = note.text.line(line);
    const CharIdx s0 = note.text.line_to_char(line);
    for (const StyleRun* run : runs) {
        if (run->start > run->end || run->end > text.size() ||
            !mdtext::is_char_boundary(text, run->start) || !mdtext::is_char_boundary(text, run->end))
            continue;
        out.push_back({s0 + chars_in_bytes(text, run->start), text.substr(run->start, run->end - run->start)});
    }
    return out;
}

std::optional<BareLink> bare_link_at(const NoteParse& note, CharIdx position) {
    const LineIdx line = note.text.char_to_line(position);
    for (BareLink& link : bare_links_of_line(note, line)) {
        if (link.start <= position && position <= link.start + mdtext::count_chars(link.text))
            return std::move(link);
    }
    return std::nullopt;
}

std::vector<BareLink> bare_links_of_note(const NoteParse& note) {
    std::vector<BareLink> out;
    if (!note.current) return out;
    for (std::size_t i = 0; i < note.lines.size(); ++i) {
        auto links = bare_links_of_line(note, LineIdx(i));
        std::move(links.begin(), links.end(), std::back_inserter(out));
    }
    return out;
}

std::vector<OutlineEntry> outline_headings(std::span<const ParsedLine> lines, std::size_t i0,
                                           const std::vector<ParsedLine>& all) {
    auto table_line = [](const ParsedLine& l) { return l.kind == LineKind::TableLine; };
    std::vector<OutlineEntry> out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t i = i0 + k;
        const ParsedLine& line = lines[k];
        if (i > 0 && table_line(line) && i - 1 < all.size() && table_line(all[i - 1])) continue;
        if (line.kind == LineKind::Heading) out.push_back({LineIdx(i), line.level});
    }
    return out;
}

std::optional<DrawnBlockPick> pick_drawn_blocks(
    const std::vector<std::pair<std::string_view, LineIdx>>& blocks, LineIdx clicked) {
    DrawnBlockPick pick;
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (mdtext::equals_ignore_ascii_case(blocks[i].first, "math")) continue;
        if (!start && blocks[i].second == clicked) start = pick.blocks.size();
        pick.blocks.push_back(i);
    }
    if (!start) return std::nullopt;
    pick.start = *start;
    return pick;
}

}  // namespace tavrik
