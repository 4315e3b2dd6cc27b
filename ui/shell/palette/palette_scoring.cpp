#include "ui/shell/palette/palette_scoring.h"

#include <algorithm>

#include "core/vault/path_compare.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "shared/fault_seam.h"
#include "shared/text_case.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

bool is_blank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
           c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool word_start_after(char32_t c) {
    return c == U' ' || c == U'-' || c == U'/' || c == U'_';
}

int quarter_length(std::u32string_view candidate) {
    return static_cast<int>(candidate.size() / 4);
}

bool contains(std::u32string_view hay, std::u32string_view needle) {
    return hay.find(needle) != std::u32string_view::npos;
}

std::string note_name_stem(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return std::string(name);
    return std::string(name.substr(0, dot));
}

}  // namespace

std::string_view trim_query(std::string_view query) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!query.empty() && blank(query.front())) query.remove_prefix(1);
    while (!query.empty() && blank(query.back())) query.remove_suffix(1);
    return query;
}

void append_lower_chars(std::u32string& out, std::string_view text, bool drop_blanks) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            const char32_t c = byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
            if (!(drop_blanks && is_blank(c))) out.push_back(c);
            continue;
        }
        const std::size_t start = i;
        const char32_t c = next_utf8(text, i);
        if (drop_blanks && is_blank(c)) continue;
        out += lower_code_points(text.substr(start, i - start));
    }
}

std::optional<int> fuzzy_score(std::u32string_view query, std::u32string_view candidate) {
    int sum = 0;
    std::size_t from = 0;
    std::optional<std::size_t> previous;
    for (char32_t q : query) {
        const std::size_t at = candidate.find(q, from);
        if (at == std::u32string_view::npos) return std::nullopt;
        sum += previous && at == *previous + 1 ? 7 : 1;
        if (at == 0 || word_start_after(candidate[at - 1])) sum += 4;
        previous = at;
        from = at + 1;
    }
    return sum * 4 - quarter_length(candidate);
}

std::optional<int> palette_matches(std::string_view query, std::string_view candidate) {
    std::u32string q, c;
    append_lower_chars(q, query, true);
    append_lower_chars(c, candidate, false);
    if (q.empty()) return -quarter_length(c);
    return fuzzy_score(q, c);
}

namespace {

// The name and folder of a note as views into the path and the index; `fallback` holds them
// when the path does not lie plainly under the vault folder.
struct LabelView {
    std::string_view name;
    std::optional<std::string_view> folder;
    NoteLabel fallback;
};

bool is_sep(char c) {
    return c == '/';
}

// The path below the folder when it starts with the folder's text and a separator; none for
// any path that needs the component-wise comparison.
std::optional<std::string_view> plainly_below(std::string_view path, std::string_view folder) {
    while (folder.size() > 1 && is_sep(folder.back())) folder.remove_suffix(1);
    if (folder.empty() || path.size() <= folder.size() || !path.starts_with(folder))
        return std::nullopt;
    if (!is_sep(path[folder.size()]) && !is_sep(folder.back())) return std::nullopt;
    std::string_view rest = path.substr(folder.size());
    while (!rest.empty() && is_sep(rest.front())) rest.remove_prefix(1);
    // "." and ".." components are left to the careful path.
    if (rest.empty() || rest.find("/.") != std::string_view::npos ||
        (rest.starts_with('.') && rest.find('/') != std::string_view::npos))
        return std::nullopt;
    return rest;
}

std::string_view stem_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return name;
    return name.substr(0, dot);
}

NoteLabel careful_label(const std::filesystem::path& path,
                        const std::filesystem::path& vault_folder, const VaultIndex& index) {
    std::filesystem::path rel = path;
    if (!vault_folder.empty())
        if (auto inside = vault::strip_root(path, vault_folder)) rel = *inside;
    NoteLabel out;
    if (auto title = note_title(index, path))
        out.name = *title;
    else
        out.name = note_name_stem(rel.filename().string());
    const std::filesystem::path parent = rel.parent_path();
    if (!parent.empty() && parent != rel.root_path()) out.folder = parent.generic_string();
    return out;
}

LabelView label_view(std::string_view path, const std::filesystem::path& vault_folder, const VaultIndex& index) {
    LabelView v;
    const std::optional<std::string_view> rel = plainly_below(path, vault_folder.native());
    if (!rel) {
        v.fallback = careful_label(std::filesystem::path(path), vault_folder, index);
        v.name = v.fallback.name;
        if (v.fallback.folder) v.folder = *v.fallback.folder;
        return v;
    }
    const std::size_t slash = rel->rfind('/');
    const std::string_view file = slash == std::string_view::npos ? *rel : rel->substr(slash + 1);
    if (slash != std::string_view::npos) {
        std::string_view folder = rel->substr(0, slash);
        while (!folder.empty() && is_sep(folder.back())) folder.remove_suffix(1);
        if (!folder.empty()) v.folder = folder;
    }
    const NoteEntry* entry = find_entry(index, path);
    if (entry && entry->title)
        v.name = *entry->title;
    else
        v.name = stem_of(file);
    return v;
}

}  // namespace

NoteLabel note_label_parts(const std::filesystem::path& path,
                           const std::filesystem::path& vault_folder, const VaultIndex& index) {
    const LabelView v = label_view(path.native(), vault_folder, index);
    NoteLabel out;
    out.name = std::string(v.name);
    if (v.folder) out.folder = std::string(*v.folder);
    return out;
}

NoteRowTexts note_row_texts(const std::filesystem::path& path,
                            const std::filesystem::path& vault_folder, const VaultIndex& index) {
    NoteLabel label = note_label_parts(path, vault_folder, index);
    return {std::move(label.name), label.folder.value_or(std::string())};
}

NoteScoring::NoteScoring(std::string_view query,
                         std::span<const std::filesystem::path> recent_notes,
                         std::filesystem::path folder, const VaultIndex& vault_index)
    : query_empty(trim_query(query).empty()),
      recent(recent_notes),
      vault_folder(std::move(folder)),
      index(vault_index) {
    append_lower_chars(query_typed, query, false);
    append_lower_chars(query_chars, query, true);
    append_lower_chars(query_name, trim_query(query), false);
}

void prepare_note(PreparedNote& out, const PaletteNote& note,
                  const std::filesystem::path& vault_folder, const VaultIndex& index) {
    fault_point(FaultSite::palette_scoring);
    const LabelView label = label_view(note.path, vault_folder, index);
    out.candidate.clear();
    if (label.folder) {
        append_lower_chars(out.candidate, *label.folder, false);
        out.candidate.push_back(U'/');
    }
    const std::size_t name_start = out.candidate.size();
    append_lower_chars(out.candidate, label.name, false);
    out.name_end = out.candidate.size();
    out.name_start = name_start;
    if (note.tree_name != label.name) {
        out.candidate.push_back(U' ');
        append_lower_chars(out.candidate, note.tree_name, false);
    }
}

std::optional<int> palette_score(NoteScoring& s, const PaletteNote& note,
                                 const PreparedNote& prepared) {
    if (s.query_empty) {
        for (std::size_t i = 0; i < s.recent.size(); ++i)
            if (same_path(s.recent[i].native(), note.path))
                return 1000 - 10 * static_cast<int>(i);
        return 0;
    }
    const std::u32string_view candidate = prepared.candidate;
    const std::optional<int> fuzzy = fuzzy_score(s.query_chars, candidate);
    if (!fuzzy) return std::nullopt;
    const std::u32string_view name =
        candidate.substr(prepared.name_start, prepared.name_end - prepared.name_start);
    return *fuzzy + (contains(name, s.query_typed) ? 40 : 0);
}

NameMatch name_match(const NoteScoring& s, const PreparedNote& prepared) {
    if (s.query_name.empty()) return NameMatch::none;
    const std::u32string_view name =
        std::u32string_view(prepared.candidate).substr(prepared.name_start, prepared.name_end - prepared.name_start);
    if (name == s.query_name) return NameMatch::exact;
    return name.starts_with(s.query_name) ? NameMatch::prefix : NameMatch::none;
}

bool note_ranked_before(const RankedNote& a, const RankedNote& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.name != b.name) return a.name > b.name;
    return a.note < b.note;
}

std::optional<int> palette_score(NoteScoring& s, const PaletteNote& note) {
    if (s.query_empty) return palette_score(s, note, s.prepared_buffer);
    prepare_note(s.prepared_buffer, note, s.vault_folder, s.index);
    return palette_score(s, note, s.prepared_buffer);
}

CommandScoring::CommandScoring(std::string_view query, std::span<const std::string> recent)
    : query_empty(trim_query(query).empty()), query_lower(lower_text(trim_query(query))), recent_ids(recent) {
    append_lower_chars(query_chars, query, true);
}

namespace {

// Whether `word` is one of the blank-separated words.
bool word_listed(std::string_view words, std::string_view word) {
    while (!words.empty()) {
        const std::size_t blank = words.find(' ');
        if (words.substr(0, blank) == word) return true;
        if (blank == std::string_view::npos) break;
        words.remove_prefix(blank + 1);
    }
    return false;
}

// A query that is the command's whole label, or one of its search words, ranks it first; one
// that begins its label ranks it above commands matched in the middle of theirs.
int label_bonus(const CommandScoring& s, const PaletteCommandEntry& entry) {
    const std::string label = lower_text(entry.label);
    if (label == s.query_lower || word_listed(lower_text(entry.words), s.query_lower)) return 2000;
    if (label.starts_with(s.query_lower)) return 30;
    return 0;
}

}  // namespace

std::optional<CommandScore> command_score(CommandScoring& s, const PaletteCommandEntry& entry) {
    std::string text = entry.section + ": " + entry.label;
    text = lower_text(text);
    int fuzzy = 0;
    if (!s.query_empty) {
        s.candidate_buffer.clear();
        append_lower_chars(s.candidate_buffer, text, false);
        if (!entry.words.empty()) {
            s.candidate_buffer.push_back(U' ');
            append_lower_chars(s.candidate_buffer, entry.words, false);
        }
        const std::optional<int> f = fuzzy_score(s.query_chars, s.candidate_buffer);
        if (!f) return std::nullopt;
        fuzzy = *f + label_bonus(s, entry);
    }
    int bonus = 0;
    for (std::size_t i = 0; i < s.recent_ids.size(); ++i)
        if (s.recent_ids[i] == entry.id) {
            bonus = 1000 - 10 * static_cast<int>(i);
            break;
        }
    return CommandScore{std::move(text), fuzzy + (s.query_empty ? bonus : bonus / 50)};
}

}  // namespace tavrik
