#include "ui/pages/settings/workspace_file.h"

#include <algorithm>

#include "core/vault/state_writer.h"
#include "core/vault/text_file.h"
#include "fs/vault_path.h"
#include "shared/utf8.h"
#include "core/history/history_fields.h"
#include "ui/pages/settings/setting_number.h"
#include "ui/pages/settings/workspace_write.h"

namespace tavrik {
using session::TabEntry;
using session::TabGroup;
using session::ViewEntry;

namespace {

bool is_drive(const std::string& part) {
    return part.size() >= 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

std::optional<std::filesystem::path> under_root(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return std::nullopt;
    }
    std::filesystem::path rest;
    for (; p != path.end(); ++p) {
        if (!p->empty()) rest /= *p;
    }
    if (rest.empty()) return std::nullopt;
    return rest;
}

}  // namespace

bool is_plain_relative_path(const std::filesystem::path& path) {
    if (path.empty() || path.has_root_name() || path.has_root_directory()) return false;
    // The vault's file systems refuse control characters in a path.
    if (has_control_character(path.string())) return false;
    for (const auto& part : path) {
        const std::string text = part.string();
        if (text == "." || text == ".." || is_drive(text) || text.find('\\') != std::string::npos) return false;
    }
    return true;
}

namespace {

// The value of a "scroll" line: the top line, the offset and the path; none when any of them
// doesn't read or the path doesn't stay inside the vault.
std::optional<NoteScroll> read_scroll(std::string_view value, const std::filesystem::path& root) {
    const std::size_t first = value.find('\t');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = value.find('\t', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::optional<std::size_t> line = read_setting_index(value.substr(0, first));
    const std::optional<float> offset =
        read_finite_setting_number(value.substr(first + 1, second - first - 1), 0.0f, kLargestScrollOffset);
    const std::filesystem::path path(std::string(value.substr(second + 1)));
    if (!line || !offset || !is_plain_relative_path(path)) return std::nullopt;
    return NoteScroll{root / path, static_cast<std::uint64_t>(*line), *offset};
}

// The value of a "caret" line: the anchor, the head and the path, as for a scroll.
std::optional<std::pair<std::filesystem::path, NoteCaret>> read_caret(std::string_view value,
                                                                      const std::filesystem::path& root) {
    const std::size_t first = value.find('\t');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = value.find('\t', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::optional<std::size_t> anchor = read_setting_index(value.substr(0, first));
    const std::optional<std::size_t> head = read_setting_index(value.substr(first + 1, second - first - 1));
    const std::filesystem::path path(std::string(value.substr(second + 1)));
    if (!anchor || !head || !is_plain_relative_path(path)) return std::nullopt;
    return std::pair{root / path, NoteCaret{*anchor, *head}};
}

// The note's one entry, whichever of its lines came first.
NoteScroll& note_entry(Workspace& w, const std::filesystem::path& path) {
    auto it = std::find_if(w.scrolls.begin(), w.scrolls.end(), [&](const NoteScroll& s) { return s.path == path; });
    if (it == w.scrolls.end()) it = w.scrolls.insert(w.scrolls.end(), NoteScroll{path});
    return *it;
}

}  // namespace

TabGroup workspace_tab_entries(const TabGroup& group, const std::filesystem::path& root) {
    TabGroup relative;
    const std::optional<std::size_t> chosen = chosen_tab(group);
    for (std::size_t i = 0; i < group.entries.size(); ++i) {
        if (const auto* path = std::get_if<std::filesystem::path>(&group.entries[i])) {
            // The file travels with the vault: a path outside it would tell others where this
            // computer keeps its files, and means nothing elsewhere.
            std::optional<std::filesystem::path> rest = under_root(*path, root);
            if (!rest) continue;
            if (chosen == i) relative.current = relative.entries.size();
            relative.entries.emplace_back(*rest);
        } else {
            if (chosen == i) relative.current = relative.entries.size();
            relative.entries.push_back(group.entries[i]);
        }
    }
    return relative;
}

std::string workspace_text(const Workspace& workspace, const std::filesystem::path& root) {
    std::string out(kWorkspaceFirstLine);
    out += '\n';
    for (const TabGroup& group : workspace.groups) out += "group\t" + write_group_lines(workspace_tab_entries(group, root)) + "\n";
    if (workspace.layout) out += "layout\t" + *workspace.layout + "\n";
    if (workspace.focus) out += "focus\t" + std::to_string(*workspace.focus) + "\n";
    // "scroll", the top line, the offset, then the path (last, so nothing in it can shift the
    // numbers); a note at the very top needs no line.
    // "caret", the anchor, the head, then the path; a caret at the very start needs none.
    for (const NoteScroll& scroll : workspace.scrolls) {
        std::optional<std::filesystem::path> rest = under_root(scroll.path, root);
        if (!rest || !is_plain_relative_path(*rest)) continue;
        if (scroll.line != 0 || scroll.offset > 0.0f)
            out += "scroll\t" + std::to_string(scroll.line) + "\t" + setting_number_text(scroll.offset) + "\t" +
                   rest->string() + "\n";
        if (scroll.caret != NoteCaret{})
            out += "caret\t" + std::to_string(scroll.caret.anchor) + "\t" + std::to_string(scroll.caret.head) + "\t" +
                   rest->string() + "\n";
    }
    return out;
}

Workspace parse_workspace(std::string_view text, const std::filesystem::path& root) {
    Workspace w;
    for (std::string_view line : text_lines(text)) {
        const std::optional<KeyedLine> keyed = keyed_line(line);
        if (!keyed) continue;
        const auto [key, value] = *keyed;
        if (key == "group") {
            TabGroup read = session::parse_group_line(value);
            // The current tab keeps its place among the entries that stay (an equal tab
            // elsewhere in the group is another tab).
            std::optional<std::size_t> chosen = chosen_tab(read);
            std::optional<std::size_t> current;
            std::vector<TabEntry> kept;
            for (std::size_t i = 0; i < read.entries.size(); ++i) {
                const auto* path = std::get_if<std::filesystem::path>(&read.entries[i]);
                if (path && !is_plain_relative_path(*path)) continue;
                if (chosen == i) current = kept.size();
                kept.push_back(std::move(read.entries[i]));
            }
            read.entries = std::move(kept);
            read.current = current;
            for (TabEntry& entry : read.entries) {
                if (auto* path = std::get_if<std::filesystem::path>(&entry)) *path = root / *path;
            }
            w.groups.push_back(std::move(read));
        } else if (key == "layout") {
            w.layout = std::string(value);
        } else if (key == "focus") {
            w.focus = read_setting_index(value);
        } else if (key == "scroll") {
            if (std::optional<NoteScroll> scroll = read_scroll(value, root)) {
                NoteScroll& kept = note_entry(w, scroll->path);
                kept.line = scroll->line;
                kept.offset = scroll->offset;
            }
        } else if (key == "caret") {
            if (auto caret = read_caret(value, root)) note_entry(w, caret->first).caret = caret->second;
        }
    }
    return w;
}

std::optional<Workspace> read_workspace_file(Fs& fs) {
    wait_for_state_writes();
    FsResult<std::string> read = fs.read(kWorkspacePath);
    if (!read.ok() || !is_utf8(*read)) return std::nullopt;
    return parse_workspace(*read, fs.root());
}

void write_workspace_file(std::shared_ptr<Fs> fs, const Workspace& workspace) {
    std::string text = workspace_text(workspace, fs->root());
    std::filesystem::path key = fs->root() / std::string(kWorkspacePath);
    const Fs* vault = fs.get();
    WorkspaceWriteJob job{std::string(kWorkspacePath), std::move(text), std::string(kWorkspaceIgnorePath), std::move(fs)};
    // The job logs its own failures, once each; the next save tries again.
    StateWriter::process().queue(std::move(key), false,
                                 [job = std::move(job)]() mutable {
                                     workspace_write_job(job);
                                     return Result<void>{};
                                 },
                                 vault);
}

}  // namespace tavrik
