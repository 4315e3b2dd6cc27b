#include "app/panels/links_panel.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/panels/outgoing_links.h"
#include "app/notes/note_ops/follow_link.h"
#include "app/process/record/app.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/link_lookup.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "editor/menus/link_menu.h"
#include "fs/vault_path.h"
#include "shared/text_case.h"
#include "shared/utf8.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/shell/panels/links_panel.h"

#include <imgui.h>
#include <variant>

namespace tavrik {
namespace {

constexpr std::size_t kMostSnippets = 3;

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lower_text(a) == lower_text(b);
}

std::string shown_name(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> title = note_title(app.index, path)) return *title;
    return link_file_stem(vault::lossy_utf8(path.filename().native()));
}

std::optional<Color32> colour_of(const App& app, const std::filesystem::path& path) {
    std::optional<std::string> colour = note_color(app.index, path);
    if (!colour) return std::nullopt;
    return color_from_name_or_hex(*colour);
}

std::string relative_text(const App& app, const std::filesystem::path& path) {
    if (app.vault_path) {
        if (std::optional<std::string> inside = vault_path_of(*app.vault_path, path)) return *inside;
    }
    return vault::lossy_utf8(path.native());
}

// The note's folder from the vault root, "/" separated (the whole folder outside the vault).
std::string shown_folder_text(const App& app, const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    std::string text = vault::lossy_utf8(folder.generic_string());
    if (app.vault_path) {
        if (std::optional<std::filesystem::path> inside = vault::strip_root(folder, *app.vault_path))
            text = vault::lossy_utf8(inside->generic_string());
    }
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The open tab's live text, else the file's; an unreadable note is empty.
std::string text_of(const App& app, const std::filesystem::path& path) {
    for (const OpenNote& n : app.notes)
        if (vault::same_components(n.path, path)) return n.editor.doc.rope().to_string();
    FsResult<std::string> read = read_text_anywhere(app, path);
    return read ? std::move(*read) : std::string();
}

bool resolves_to(const App& app, const std::filesystem::path& from, std::string_view target,
                 const std::filesystem::path& note) {
    const std::string* found = resolve_link(app.links, link_folder_of(app.links, from), target);
    return found && vault::same_components(*found, note);
}

// The row's head: the linking note's name, colour and folder.
LinkRow link_row_head(const App& app, const std::filesystem::path& linking) {
    return {linking, shown_name(app, linking), colour_of(app, linking), shown_folder_text(app, linking), {}};
}

// The links with those targets to show, earliest first and overlaps left out.
std::vector<ByteRange> snippet_ranges(const std::vector<NoteLink>& links, const std::vector<std::string>& targets) {
    std::vector<ByteRange> ranges;
    for (const NoteLink& link : links) {
        if (std::find(targets.begin(), targets.end(), link.target) != targets.end())
            ranges.emplace_back(link.start, link.end);
    }
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
    std::vector<ByteRange> kept;
    for (const ByteRange& r : ranges) {
        if (kept.size() == kMostSnippets) break;
        if (!kept.empty() && r.first < kept.back().second) continue;
        kept.push_back(r);
    }
    return kept;
}

// mention_context of the whole text, read from the lines of the rope the range lies on.
MentionLine rope_context(const Rope& rope, ByteRange r) {
    const std::size_t bytes = rope.len_bytes().value;
    const std::size_t start = std::min(r.first, bytes);
    const std::size_t end = std::clamp(r.second, start, bytes);
    const LineIdx last = rope.byte_to_line(ByteIdx(end));
    const std::size_t from = rope.line_to_byte(rope.byte_to_line(ByteIdx(start))).value;
    const std::size_t to = last.value + 1 < rope.len_lines() ? rope.line_to_byte(LineIdx(last.value + 1)).value : bytes;
    const std::string lines = rope.slice(rope.byte_to_char(ByteIdx(from)), rope.byte_to_char(ByteIdx(to)));
    MentionLine line = mention_context(lines, start - from, end - from);
    line.at += from;
    return line;
}

// What an open tab shows: its rope and the links read from it.
struct OpenTab {
    const Rope* text = nullptr;
    const std::vector<NoteLink>* links = nullptr;
};

// The links of each open tab that the index knows but the note's own, by its id: what the tab
// shows counts, an edit not saved yet too. A tab whose rope is the one `kept` read last time is
// not read again; `kept` is left holding the tabs listed, which the answer points into.
std::unordered_map<NoteId, OpenTab> open_links(const App& app, const std::filesystem::path& note,
                                               std::unordered_map<std::string, OpenTabLinks>& kept) {
    std::unordered_map<std::string, OpenTabLinks> now;
    std::unordered_map<NoteId, OpenTab> open;
    for (const OpenNote& n : app.notes) {
        if (vault::same_components(n.path, note)) continue;
        const auto known = app.index.paths.find(std::string_view(n.path.native()));
        if (known == app.index.paths.end()) continue;
        auto [slot, fresh] = now.try_emplace(n.path.native());
        if (!fresh) continue;  // a second tab of the note shows the same text
        const Rope& rope = n.editor.doc.rope();
        OpenTabLinks& links = slot->second;
        if (auto before = kept.find(n.path.native()); before != kept.end() && rope.has_tree(before->second.text)) {
            links = std::move(before->second);
        } else {
            links = {rope.tree_token(), note_links(rope.to_string())};
        }
        open.emplace(known->second, OpenTab{&rope, &links.links});
    }
    kept.swap(now);
    return open;
}

std::vector<BacklinkRow> build_backlinks(const App& app, const std::filesystem::path& note,
                                         std::unordered_map<std::string, OpenTabLinks>& kept) {
    const std::unordered_map<NoteId, OpenTab> open = open_links(app, note, kept);
    std::vector<BacklinkRow> rows;
    for (const auto& [id, entry] : app.index.entries) {
        if (!entry.path) continue;
        const std::filesystem::path from(*entry.path);
        if (vault::same_components(from, note)) continue;
        const auto shown = open.find(id);
        // Each target written is resolved once, however often the note links with it.
        std::vector<std::string> targets;
        std::unordered_set<std::string_view> looked_at;
        auto add_target = [&](const std::string& target) {
            if (looked_at.insert(target).second && resolves_to(app, from, target, note)) targets.push_back(target);
        };
        LinkRow row;
        if (shown != open.end()) {
            // The tab's snippets come from the lines of its links alone.
            for (const NoteLink& link : *shown->second.links) add_target(link.target);
            if (targets.empty()) continue;
            row = link_row_head(app, from);
            for (const ByteRange& r : snippet_ranges(*shown->second.links, targets))
                row.snippets.push_back(rope_context(*shown->second.text, r));
        } else {
            const bool links_here = std::any_of(entry.links.begin(), entry.links.end(),
                                                [&](const std::string& t) { return resolves_to(app, from, t, note); });
            if (!links_here) continue;
            const std::string text = text_of(app, from);
            for (const NoteLink& link : note_links(text)) add_target(link.target);
            row = link_row(app, from, text, targets);
        }
        rows.push_back({std::move(row.path), relative_text(app, from), std::move(row.title), row.color, {},
                        std::move(row.snippets)});
    }
    std::sort(rows.begin(), rows.end(), [](const BacklinkRow& a, const BacklinkRow& b) { return a.path < b.path; });
    return rows;
}

// The ranges of every name in the text, the earliest first, overlaps left out.
std::vector<ByteRange> mention_ranges(std::string_view text, const std::vector<std::string>& names) {
    std::vector<ByteRange> all;
    for (const std::string& name : names) {
        std::vector<ByteRange> found = unlinked_mentions(text, name);
        all.insert(all.end(), found.begin(), found.end());
    }
    std::sort(all.begin(), all.end());
    std::vector<ByteRange> kept;
    for (const ByteRange& r : all) {
        if (kept.empty() || r.first >= kept.back().second) kept.push_back(r);
    }
    return kept;
}

std::vector<MentionRow> build_mentions(const App& app, const std::filesystem::path& note,
                                       const std::vector<std::string>& names) {
    std::map<std::string, std::string_view> candidates;
    for (const std::string& name : names) {
        for (const auto& [path, text] : app.search.mentions(name)) {
            if (path) candidates.emplace(*path, text);
        }
    }
    std::vector<MentionRow> rows;
    for (const auto& [key, stored] : candidates) {
        const std::filesystem::path path(key);
        if (vault::same_components(path, note)) continue;
        std::string live;
        std::string_view text = stored;
        for (const OpenNote& n : app.notes) {
            if (vault::same_components(n.path, path)) {
                live = n.editor.doc.rope().to_string();
                text = live;
            }
        }
        std::vector<ByteRange> ranges = mention_ranges(text, names);
        if (ranges.empty()) continue;
        const std::size_t count = ranges.size();
        std::vector<MentionLine> lines;
        for (const ByteRange& r : ranges) lines.push_back(mention_context(text, r.first, r.second));
        rows.push_back({path, shown_name(app, path), relative_text(app, path), colour_of(app, path), std::move(ranges),
                        count, std::move(lines)});
    }
    std::sort(rows.begin(), rows.end(), [](const MentionRow& a, const MentionRow& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.name < b.name;
    });
    return rows;
}

// Each distinct target once (however its letters are cased), in the order of first appearance.
std::vector<OutgoingRow> build_outgoing(const App& app, const std::filesystem::path& note, std::string_view text) {
    std::vector<NoteLink> links;
    std::set<std::string> seen;
    for (NoteLink& link : note_links(text)) {
        if (seen.insert(lower_text(link.target)).second) links.push_back(std::move(link));
    }
    std::vector<OutgoingRow> rows;
    for (OutgoingLinkRow& r : outgoing_link_rows(app, note, links))
        rows.push_back({std::move(r.label), std::move(r.link.target), std::move(r.target), r.color, r.is_file});
    return rows;
}

}  // namespace

LinkRow link_row(const App& app, const std::filesystem::path& linking, std::string_view text,
                 const std::vector<std::string>& targets) {
    std::string live;
    for (const OpenNote& n : app.notes) {
        if (vault::same_components(n.path, linking)) {
            live = n.editor.doc.rope().to_string();
            text = live;
            break;
        }
    }
    LinkRow row = link_row_head(app, linking);
    for (const ByteRange& r : snippet_ranges(note_links(text), targets))
        row.snippets.push_back(mention_context(text, r.first, r.second));
    return row;
}

std::vector<std::string> note_names(const App& app, const std::filesystem::path& note) {
    std::vector<std::string> names;
    const std::string stem = link_file_stem(vault::lossy_utf8(note.filename().native()));
    names.push_back(stem);
    if (std::optional<std::string> title = note_title(app.index, note)) {
        const std::string trimmed(mdtext::trim_white(*title));
        if (!same_ignoring_ascii_case(trimmed, mdtext::trim_white(stem))) names.push_back(trimmed);
    }
    std::erase_if(names, [](const std::string& n) { return utf8_char_count(mdtext::trim_white(n)) < 2; });
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return utf8_char_count(a) > utf8_char_count(b);
    });
    return names;
}

void refresh_links_panel(App& app, std::size_t note_index) {
    if (note_index >= app.notes.size()) return;
    LinksPanelCache& cache = app.vault_state.links_panel;
    const OpenNote& front = app.notes[note_index];
    const bool rebuild = !cache.note || !vault::same_components(*cache.note, front.path);
    if (rebuild) {
        std::unordered_map<std::string, OpenTabLinks> kept = std::move(cache.open_links);
        cache = LinksPanelCache{};
        cache.open_links = std::move(kept);
    }
    const bool was_reading = cache.reading;
    if (rebuild || cache.backlinks_stale) {
        cache.backlinks = build_backlinks(app, front.path, cache.open_links);
        cache.shown.reset();
    }
    cache.reading = !app.corpus_ready;
    if (cache.reading) app.corpus_wanted = true;
    if (cache.reading != was_reading) cache.shown.reset();
    std::vector<std::string> names = note_names(app, front.path);
    if (rebuild || cache.mentions_stale || names != cache.names) {
        cache.mentions = cache.reading ? std::vector<MentionRow>{} : build_mentions(app, front.path, names);
        cache.shown.reset();
    }
    if (rebuild || front.edit_version() != cache.edit_version) {
        cache.outgoing = build_outgoing(app, front.path, front.editor.doc.rope().to_string());
        cache.shown.reset();
    }
    cache.note = front.path;
    cache.names = std::move(names);
    cache.edit_version = front.edit_version();
    cache.backlinks_stale = false;
    // Mentions wait for the search entries; once they are ready the list is built.
    cache.mentions_stale = cache.reading;
}

void link_mention(App& app, std::size_t front, const std::filesystem::path& mentioning, ByteRange range,
                  double now) {
    if (front >= app.notes.size() || !app.vault_path) return;
    LinksPanelCache& cache = app.vault_state.links_panel;
    OpenNote* open = nullptr;
    for (OpenNote& n : app.notes)
        if (vault::same_components(n.path, mentioning)) open = &n;
    std::string text;
    if (open) {
        text = open->editor.doc.rope().to_string();
    } else {
        FsResult<std::string> read = read_text_anywhere(app, mentioning);
        if (!read) {
            set_status(app, "Couldn't read that note: " + read.error(), now);
            return;
        }
        text = std::move(*read);
    }
    const std::filesystem::path note = app.notes[front].path;
    bool still_there = false;
    for (const std::string& name : note_names(app, note)) {
        for (const ByteRange& r : unlinked_mentions(text, name)) still_there = still_there || r == range;
    }
    if (!still_there || range.second > text.size()) {
        set_status(app, "That mention has moved since; the list is looked at again", now);
        cache.mentions_stale = true;
        return;
    }
    const std::string target = link_target_text(note, app.tree.nodes, *app.vault_path);
    const std::string shown = text.substr(range.first, range.second - range.first);
    const std::string link = shown == target ? "[[" + target + "]]" : "[[" + target + "|" + shown + "]]";
    if (open) {
        const Rope& rope = open->editor.doc.rope();
        const CharIdx from = rope.byte_to_char(ByteIdx(range.first));
        const CharIdx to = rope.byte_to_char(ByteIdx(range.second));
        (void)open->editor.doc.replace_range(from, to, link);
    } else {
        text.replace(range.first, range.second - range.first, link);
        if (FsResult<void> written = write_file(app, mentioning, text); !written) {
            set_status(app, "Couldn't write that note: " + written.error(), now);
            return;
        }
        update_note_entry(app.index, mentioning, text);
        app.search.update_note(mentioning.native(), text, true);
    }
    cache.backlinks_stale = true;
    cache.mentions_stale = true;
}

namespace {

// The cache as the panel draws it; paths are the notes' disk paths, handed back unchanged.
LinksPanelData panel_data(const LinksPanelCache& cache) {
    LinksPanelData data;
    data.reading = cache.reading;
    for (const BacklinkRow& b : cache.backlinks)
        data.backlinks.push_back({b.path.native(), b.name, b.relative, b.lines, b.color});
    for (const MentionRow& m : cache.mentions)
        data.unlinked.push_back({m.path.native(), m.name, m.relative, m.lines, m.color});
    for (const OutgoingRow& o : cache.outgoing) {
        std::optional<std::string> resolved;
        if (o.resolved) resolved = o.resolved->native();
        data.outgoing.push_back({o.name, o.target, resolved, o.color, o.flag});
    }
    return data;
}

// Opens the note and puts the caret at the byte, when one is given.
void open_at(App& app, const std::filesystem::path& path, std::optional<std::size_t> byte, double now) {
    open_document(app, path, true, {}, now);
    if (!byte || !app.current_note || *app.current_note >= app.notes.size()) return;
    OpenNote& note = app.notes[*app.current_note];
    if (note.path != path) return;
    const Rope& rope = note.editor.doc.rope();
    const std::size_t at = std::min(*byte, rope.len_bytes().value);
    note.editor.doc.set_selection(Selection::caret(rope.byte_to_char(ByteIdx(at))));
    note.editor.reveal_request = true;
    app.focus_editor_request = true;
}

}  // namespace

void show_links_panel(App& app, const ImRect& region, std::size_t note_index, double now) {
    if (note_index >= app.notes.size()) return;
    refresh_links_panel(app, note_index);
    std::vector<LinksPanelAction> actions;
    LinksPanelCache& cache = app.vault_state.links_panel;
    if (!cache.shown) cache.shown = panel_data(cache);
    scroll_panel(region, make_id("links-scroll"), 0.0f,
                 [&] { backlinks_panel(KitContext{app.theme, app.face}, *cache.shown, actions); });
    for (LinksPanelAction& action : actions) {
        if (auto* open = std::get_if<links_panel_action::Open>(&action)) {
            open_at(app, std::filesystem::path(open->path), open->at, now);
        } else if (auto* create = std::get_if<links_panel_action::Create>(&action)) {
            follow_link(app, LinkTarget::Note(create->target), now);
        } else if (auto* link = std::get_if<links_panel_action::LinkIt>(&action)) {
            link_mention(app, note_index, std::filesystem::path(link->path), ByteRange{link->start, link->end}, now);
        }
    }
}

}  // namespace tavrik
