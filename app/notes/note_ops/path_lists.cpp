#include "app/notes/note_ops/path_lists.h"

#include <algorithm>

#include "app/notes/documents/document_files.h"
#include "core/daily/daily_note.h"
#include "core/text/rope.h"
#include "core/vault/vault_tree.h"
#include "shared/ascii_trim.h"

namespace tavrik {
std::vector<DailyEntry> daily_note_entries(const std::vector<VaultFileEntry>& entries, std::string_view folder,
                                           std::string_view pattern) {
    std::vector<DailyEntry> out;
    for (const VaultFileEntry& entry : entries) {
        if (std::optional<CivilDate> date = daily_note_date(entry.path, folder, pattern))
            out.push_back({*date, entry.path, entry.flag});
    }
    return out;
}

std::pair<std::vector<std::filesystem::path>, std::vector<std::filesystem::path>> split_dropped_paths(
    std::vector<std::filesystem::path> paths) {
    std::pair<std::vector<std::filesystem::path>, std::vector<std::filesystem::path>> out;
    for (std::filesystem::path& p : paths) {
        const std::string name = p.filename().string();
        const std::size_t dot = name.rfind('.');
        const bool package = name != ".." && dot != std::string::npos && dot != 0 &&
                             std::string_view(name).substr(dot + 1) == "tavrik-plugin";
        (package ? out.first : out.second).push_back(std::move(p));
    }
    return out;
}

std::vector<std::filesystem::path> outermost_selected(const std::vector<std::filesystem::path>& selected) {
    std::vector<std::filesystem::path> out;
    for (const std::filesystem::path& path : selected) {
        const bool inside = std::any_of(selected.begin(), selected.end(), [&](const std::filesystem::path& member) {
            return !vault::same_components(member, path) && vault::starts_with_components(path, member);
        });
        if (!inside) out.push_back(path);
    }
    return out;
}

std::vector<NoteText> notes_for_rename(const App& app, const std::vector<std::filesystem::path>& paths) {
    std::vector<NoteText> out;
    for (const std::filesystem::path& p : paths) {
        if (std::optional<std::string> text = read_note_text(app, p)) out.push_back({p, std::move(*text)});
    }
    return out;
}

std::string outline_title(std::string_view line, const ParsedLine& parsed) {
    std::string shown;
    std::size_t at = 0;
    for (const StyleRun& run : parsed.runs) {
        const std::size_t start = std::min(run.start, line.size()), end = std::min(run.end, line.size());
        if (start < at || start >= end) continue;
        shown.append(line.substr(at, start - at));
        at = end;
        if (run.mask & SYNTAX) continue;
        std::string_view piece = line.substr(start, end - start);
        if (run.mask & WIKILINK) {
            if (const std::size_t bar = piece.find('|'); bar != std::string_view::npos) piece.remove_prefix(bar + 1);
        }
        shown.append(piece);
    }
    shown.append(line.substr(std::min(at, line.size())));
    std::string_view t = trim_ascii_space(shown);
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    while (!t.empty() && t.back() == '#') t.remove_suffix(1);
    return std::string(trim_ascii_space(t));
}

std::vector<OutlineHeading> outline_titles(const Rope& text, const std::vector<ParsedLine>& parsed,
                                           const std::vector<OutlineEntry>& headings) {
    std::vector<OutlineHeading> out;
    for (const OutlineEntry& heading : headings) {
        if (heading.line.value >= text.len_lines() || heading.line.value >= parsed.size()) continue;
        out.push_back({outline_title(text.line(heading.line), parsed[heading.line.value]), heading.line.value,
                       std::clamp<std::uint8_t>(heading.level, 1, 6)});
    }
    return out;
}

}  // namespace tavrik
