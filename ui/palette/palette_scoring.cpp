#include "ui/palette/palette_scoring.h"

#include <algorithm>

#include "core/vault/path_compare.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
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

std::string_view trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\n' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\n' || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

int quarter_length(std::u32string_view candidate) {
    return static_cast<int>(candidate.size() / 4);
}

bool contains(std::u32string_view hay, std::u32string_view needle) {
    return hay.find(needle) != std::u32string_view::npos;
}

std::string file_stem(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return std::string(name);
    return std::string(name.substr(0, dot));
}

}  // namespace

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

NoteLabel note_label_parts(const std::filesystem::path& path,
                           const std::filesystem::path& vault_folder, const VaultIndex& index) {
    std::filesystem::path rel = path;
    if (!vault_folder.empty())
        if (auto inside = vault::strip_root(path, vault_folder)) rel = *inside;
    NoteLabel out;
    if (auto title = note_title(index, path))
        out.name = *title;
    else
        out.name = file_stem(rel.filename().string());
    const std::filesystem::path parent = rel.parent_path();
    if (!parent.empty() && parent != rel.root_path()) out.folder = parent.generic_string();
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
    : query_empty(trim(query).empty()),
      recent(recent_notes),
      vault_folder(std::move(folder)),
      index(vault_index) {
    append_lower_chars(query_typed, query, false);
    append_lower_chars(query_chars, query, true);
}

std::optional<int> palette_score(NoteScoring& s, const PaletteNote& note) {
    if (s.query_empty) {
        for (std::size_t i = 0; i < s.recent.size(); ++i)
            if (same_path(s.recent[i].native(), note.path.native()))
                return 1000 - 10 * static_cast<int>(i);
        return 0;
    }
    const NoteLabel label = note_label_parts(note.path, s.vault_folder, s.index);
    s.candidate_buffer.clear();
    if (label.folder) {
        append_lower_chars(s.candidate_buffer, *label.folder, false);
        s.candidate_buffer.push_back(U'/');
    }
    append_lower_chars(s.candidate_buffer, label.name, false);
    if (note.tree_name != label.name) {
        s.candidate_buffer.push_back(U' ');
        append_lower_chars(s.candidate_buffer, note.tree_name, false);
    }
    const std::optional<int> fuzzy = fuzzy_score(s.query_chars, s.candidate_buffer);
    if (!fuzzy) return std::nullopt;
    s.name_buffer.clear();
    append_lower_chars(s.name_buffer, label.name, false);
    return *fuzzy + (contains(s.name_buffer, s.query_typed) ? 40 : 0);
}

CommandScoring::CommandScoring(std::string_view query, std::span<const std::string> recent)
    : query_empty(trim(query).empty()), recent_ids(recent) {
    append_lower_chars(query_chars, query, true);
}

std::optional<CommandScore> command_score(CommandScoring& s, const PaletteCommandEntry& entry) {
    std::string text = entry.section + ": " + entry.label;
    text = lower_text(text);
    int fuzzy = 0;
    if (!s.query_empty) {
        s.candidate_buffer.clear();
        append_lower_chars(s.candidate_buffer, text, false);
        const std::optional<int> f = fuzzy_score(s.query_chars, s.candidate_buffer);
        if (!f) return std::nullopt;
        fuzzy = *f;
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
