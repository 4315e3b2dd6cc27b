#include "app/notes/rewrite/replace_all.h"

#include "app/notes/note_ops/path_lists.h"

#include <algorithm>
#include <chrono>
#include <set>

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/path_lists.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "core/dates/dates.h"
#include "core/vault/index_queries.h"
#include "core/history/history_store.h"
#include "core/markdown/tags.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "editor/find/find_match.h"
#include "fs/vault_path.h"
#include "shared/text_case.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

std::string one_or_many(std::size_t n, std::string_view one, std::string_view many) {
    return std::string(n == 1 ? one : many);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string new_tag_name(std::string_view query) {
    std::string_view name = vault::trim_blanks(query);
    while (!name.empty() && name.front() == '#') name.remove_prefix(1);
    return std::string(name);
}

std::string input_text(const ReplaceAllDialog& d) {
    if (!d.replace_mode) return d.query;
    std::string out = d.query;
    out += '\0';
    out += d.with_text;
    out += '\0';
    out += d.match_case ? "true" : "false";
    out += d.use_pattern ? "true" : "false";
    return out;
}

std::vector<TextEdit> to_text_edits(std::vector<ReplaceEdit> edits) {
    std::vector<TextEdit> out;
    out.reserve(edits.size());
    for (ReplaceEdit& e : edits) out.push_back({e.start.value, e.end.value, std::move(e.text)});
    return out;
}

std::vector<TextEdit> tag_edits(std::string_view text, std::string_view old_tag, std::string_view new_name) {
    std::vector<TextEdit> out;
    for (TagEdit& e : rename_tag_edits(text, old_tag, new_name)) out.push_back({e.start, e.end, std::move(e.replacement)});
    return out;
}

std::optional<std::filesystem::path> disk_vault_folder(const App& app) {
    if (!app.vault_path || !app.fs || !app.fs->is_on_disk()) return std::nullopt;
    return app.vault_path;
}

// The corpus notes a pattern may match: those holding the literal pieces any match needs
// (RE2's prefilter), looked up through the trigram filter, which folds ASCII case and lets
// every note through for other texts. None when the pattern needs no such piece.
std::optional<std::set<std::string>> pattern_candidates(const SearchIndex& search, std::string_view pattern) {
    re2::FilteredRE2 filter(3);
    RE2::Options options;
    options.set_case_sensitive(false);  // atoms come lower-cased: a superset either way
    options.set_max_mem(1 << 20);
    options.set_log_errors(false);
    int id = 0;
    if (filter.Add(re2::StringPiece(pattern.data(), pattern.size()), options, &id) != RE2::NoError)
        return std::nullopt;
    std::vector<std::string> atoms;
    filter.Compile(&atoms);
    std::vector<int> passed;
    filter.AllPotentials({}, &passed);
    if (atoms.empty() || !passed.empty()) return std::nullopt;
    std::map<std::string, std::vector<int>> held;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        for (const auto& [key, text] : search.mentions(atoms[i])) held[*key].push_back(static_cast<int>(i));
    }
    std::set<std::string> out;
    for (const auto& [key, found] : held) {
        filter.AllPotentials(found, &passed);
        if (!passed.empty()) out.insert(key);
    }
    return out;
}

}  // namespace

void ask_rename_tag(App& app, std::string_view tag) {
    ReplaceAllDialog d;
    std::vector<const VaultTreeNode*> nodes;
    collect_note_nodes(app.tree.nodes, nodes);
    std::vector<std::filesystem::path> tagged;
    for (const VaultTreeNode* node : nodes) {
        if (note_has_tag(app.index, node->path, tag)) tagged.push_back(node->path);
    }
    for (NoteText& note : notes_for_rename(app, tagged)) d.tagged_notes.emplace_back(std::move(note.path), std::move(note.text));
    d.with_text = std::string(tag);
    d.query = std::string(tag);
    app.replace_all = std::move(d);
}

void start_replace_in_notes(App& app) {
    if (!app.corpus_ready) app.corpus_wanted = true;
    ReplaceAllDialog d;
    d.replace_mode = true;
    app.replace_all = std::move(d);
}

NoteMatches note_matches(const VaultIndex& index, const std::optional<std::filesystem::path>& vault_folder,
                         const std::filesystem::path& path, std::string_view text,
                         const std::vector<TextEdit>& edits) {
    NoteMatches out;
    out.path = path;
    out.title = note_title(index, path).value_or(file_stem_text(path));
    if (vault_folder) out.path_text = vault_path_of(*vault_folder, path).value_or("");
    out.count = edits.size();
    std::size_t i = 0;
    while (out.lines.size() < kPreviewLines && i < edits.size()) {
        const std::size_t at = std::min(edits[i].start, text.size());
        const std::size_t feed_before = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
        const std::size_t line_start = feed_before == std::string_view::npos ? 0 : feed_before + 1;
        const std::size_t line_end = std::min(text.find('\n', at), text.size());
        MatchLine line;
        std::size_t pos = line_start;
        // The edit that names the line always counts, even one that starts at its line feed.
        std::size_t j = i;
        while (j < edits.size() && (j == i || edits[j].start < line_end)) {
            const std::size_t start = std::min(edits[j].start, text.size());
            if (start > pos) line.text.append(text.substr(pos, start - pos));
            const std::size_t from = line.text.size();
            line.text += edits[j].replacement;
            line.highlights.emplace_back(from, line.text.size());
            pos = std::max(pos, std::min(edits[j].end, text.size()));
            ++j;
        }
        if (pos < line_end) line.text.append(text.substr(pos, line_end - pos));
        std::size_t lead = 0;
        while (lead < line.text.size() && is_blank(line.text[lead])) ++lead;
        std::size_t tail = line.text.size();
        while (tail > lead && is_blank(line.text[tail - 1])) --tail;
        line.text = line.text.substr(lead, tail - lead);
        for (auto& [a, b] : line.highlights) {
            a = std::min(a > lead ? a - lead : 0, line.text.size());
            b = std::min(b > lead ? b - lead : 0, line.text.size());
        }
        out.lines.push_back(std::move(line));
        i = j;
    }
    return out;
}

std::vector<std::pair<std::filesystem::path, std::string>> replace_candidates(const App& app, std::string_view find,
                                                                              bool pattern) {
    std::map<std::filesystem::path, std::string> found;
    if (pattern) {
        const std::optional<std::set<std::string>> narrowed = pattern_candidates(app.search, find);
        for (const auto& [key, slot] : app.search.entries()) {
            if (!narrowed || narrowed->contains(*slot.key)) found[*slot.key] = std::string(slot.entry.text.view());
        }
    } else {
        for (const auto& [key, text] : app.search.mentions(find)) found[*key] = std::string(text);
    }
    for (const OpenNote& note : app.notes) {
        if (path_in_vault(app, note.path)) found[note.path] = note.editor.doc.rope().to_string();
    }
    // Only notes of the open vault are ever rewritten, whatever the corpus still holds.
    std::erase_if(found, [&](const auto& item) {
        return !app.vault_path || !vault::starts_with_components(item.first, *app.vault_path);
    });
    return {found.begin(), found.end()};
}

void recompute_matches(const App& app, ReplaceAllDialog& d) {
    const std::string input = input_text(d);
    if (d.matched_for == input || (d.replace_mode && !app.corpus_ready)) return;
    std::vector<NoteMatches> matches;
    std::optional<std::string> error;
    const std::optional<std::filesystem::path> folder = disk_vault_folder(app);
    if (!d.replace_mode) {
        const std::string name = new_tag_name(d.query);
        if (name.empty()) {
            error = "A tag needs a name.";
        } else if (!is_valid_tag(name)) {
            error = "A tag can't have a space, a # or a comma in it.";
        } else if (name != d.with_text) {
            for (const auto& [path, text] : d.tagged_notes) {
                std::vector<TextEdit> edits = tag_edits(text, d.with_text, name);
                if (!edits.empty()) matches.push_back(note_matches(app.index, folder, path, text, edits));
            }
        }
    } else if (!d.query.empty()) {
        Result<Replacer> finder = prepare_replacement(d.query, d.with_text, d.match_case, d.use_pattern);
        if (!finder) {
            error = "That isn't a pattern: " + finder.error();
        } else {
            for (const auto& [path, text] : replace_candidates(app, d.query, d.use_pattern)) {
                std::vector<TextEdit> edits = to_text_edits(replacement_edits(*finder, text));
                if (!edits.empty()) matches.push_back(note_matches(app.index, folder, path, text, edits));
            }
        }
    }
    d.matches = std::move(matches);
    d.error = std::move(error);
    d.matched_for = input;
}

std::size_t note_count(const ReplaceAllDialog& d) { return d.matches.size(); }

std::size_t match_count(const ReplaceAllDialog& d) {
    std::size_t n = 0;
    for (const NoteMatches& m : d.matches) n += m.count;
    return n;
}

bool action_enabled(const ReplaceAllDialog& d) { return note_count(d) > 0 && !d.error; }

std::string summary_line(const App& app, const ReplaceAllDialog& d) {
    const std::size_t notes = note_count(d);
    const std::size_t hits = match_count(d);
    if (d.replace_mode) {
        if (!app.corpus_ready) return "Reading your notes…";
        if (d.query.empty()) return "Type what to find.";
        if (action_enabled(d))
            return std::to_string(hits) + " " + one_or_many(hits, "match", "matches") + " in " + std::to_string(notes) +
                   " " + one_or_many(notes, "note", "notes") + ".";
        return "Found in no note.";
    }
    if (action_enabled(d)) {
        const std::string name = new_tag_name(d.query);
        std::string tail;
        const bool known = std::any_of(app.tags.begin(), app.tags.end(),
                                       [&](const std::string& t) { return vault::equals_ascii_nocase(t, name); });
        if (known && !vault::equals_ascii_nocase(name, d.with_text)) tail = " #" + name + " is a tag already, so the two become one.";
        return std::to_string(hits) + " " + one_or_many(hits, "place", "places") + " in " + std::to_string(notes) + " " +
               one_or_many(notes, "note", "notes") + " become #" + name + "." + tail;
    }
    const std::size_t tagged = d.tagged_notes.size();
    return "#" + d.with_text + " is in " + std::to_string(tagged) + " " + one_or_many(tagged, "note", "notes") +
           ". Type its new name.";
}

std::string dialog_title(const ReplaceAllDialog& d) {
    return d.replace_mode ? "Replace in all notes" : "Rename #" + d.with_text;
}

std::string dialog_message(const ReplaceAllDialog& d) {
    return d.replace_mode ? "In every note, as Replace in the find bar would in one. Each note that isn't open keeps "
                            "its old version in its History."
                          : "Everywhere it is written, in front matter and in text, and every tag nested below it "
                            "with it. Each note that isn't open keeps its old version in its History.";
}

std::string action_label(const ReplaceAllDialog& d) {
    const std::string verb = d.replace_mode ? "Replace" : "Rename";
    if (!action_enabled(d)) return verb;
    const std::size_t notes = note_count(d);
    return verb + " in " + std::to_string(notes) + " " + one_or_many(notes, "note", "notes");
}

void run_rewrite(App& app, const ReplaceAllDialog& d, double now) {
    const std::string name = new_tag_name(d.query);
    std::vector<std::filesystem::path> paths;
    std::optional<Replacer> finder;
    if (!d.replace_mode) {
        std::vector<const VaultTreeNode*> nodes;
        collect_note_nodes(app.tree.nodes, nodes);
        for (const VaultTreeNode* node : nodes) {
            if (note_has_tag(app.index, node->path, d.with_text)) paths.push_back(node->path);
        }
    } else {
        Result<Replacer> built = prepare_replacement(d.query, d.with_text, d.match_case, d.use_pattern);
        if (!built) return;
        finder = std::move(*built);
        for (auto& [path, text] : replace_candidates(app, d.query, d.use_pattern)) paths.push_back(path);
    }
    std::optional<HistoryStore> store;
    if (app.fs && !app.device_id.empty()) store = HistoryStore::open(app.fs, app.device_id);

    std::size_t changed = 0;
    std::size_t failed = 0;
    for (const std::filesystem::path& path : paths) {
        const std::optional<std::size_t> open = note_index_of_path(app, path);
        std::optional<std::string> text = read_note_text(app, path);
        if (!text) {
            ++failed;
            continue;
        }
        std::vector<TextEdit> edits =
            finder ? to_text_edits(replacement_edits(*finder, *text)) : tag_edits(*text, d.with_text, name);
        if (edits.empty()) continue;
        if (open && app.notes[*open].read_only) {
            // Shown only to read: left as it is, and counted with the notes that couldn't be written.
            ++failed;
            continue;
        }
        const std::string new_text = apply_text_edits(*text, edits);
        if (open) {
            const std::size_t from = edits.front().start;
            const std::size_t to = edits.back().end;
            const std::vector<TextEdit> shifted = shift_edits(edits, from);
            const std::string span = apply_text_edits(std::string_view(*text).substr(from, to - from), shifted);
            Document& doc = app.notes[*open].editor.doc;
            const CharIdx a(utf8_char_count(std::string_view(*text).substr(0, from)));
            const CharIdx b(a.value + utf8_char_count(std::string_view(*text).substr(from, to - from)));
            if (!doc.replace_range(a, b, span)) {
                ++failed;
                continue;
            }
            if (path_in_vault(app, path)) update_note_entry(app.index, path, new_text);
        } else {
            std::optional<std::string> inside = path_in_vault(app, path);
            if (inside && store) (void)store->save_version(*inside, *text, unix_now(), true);
            if (!write_file(app, path, new_text)) {
                ++failed;
                continue;
            }
            if (inside) {
                update_note_entry(app.index, path, new_text);
                if (!app.search.entries().empty()) app.search.update_note(path.string(), new_text, true);
            }
        }
        ++changed;
    }
    app.tags = tag_names_of(app.index);
    if (d.replace_mode) app.corpus_wanted = true;
    std::string status = d.replace_mode
                             ? "Replaced in " + std::to_string(changed) + " " + one_or_many(changed, "note", "notes")
                             : "Renamed #" + d.with_text + " to #" + name + " in " + std::to_string(changed) + " " +
                                   one_or_many(changed, "note", "notes");
    if (failed > 0) status += "; " + std::to_string(failed) + " couldn't be written, and are as they were";
    set_status(app, std::move(status), now);
}

}  // namespace tavrik
