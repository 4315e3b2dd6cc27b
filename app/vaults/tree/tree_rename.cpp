#include "app/vaults/tree/tree_rename.h"

#include "app/notes/disk_paths.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/rename_entry.h"
#include "app/panels/tree_reveal.h"
#include "app/process/count_text.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_file.h"
#include "fs/vault_path.h"
#include "shared/text_case.h"

namespace tavrik {
namespace {

constexpr std::string_view kLinkBreakers = "[]^|#";

// After the last "." of the name; none without one, when the only one leads, and for "..".
std::optional<std::string> kept_extension(const std::string& name) {
    if (name == "..") return std::nullopt;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

}  // namespace

std::string links_updated_text(std::uint64_t links, std::uint64_t notes) {
    return "Updated " + counted(links, "link", "links") + " in " + counted(notes, "note", "notes");
}

std::string rewrite_outcome_text(const RewriteCounts& counts) {
    std::string text = counts.links > 0 ? links_updated_text(counts.links, counts.notes) : std::string();
    // Said with the count, not before it: a count alone would read as every link updated.
    if (!counts.failed.empty()) text += (text.empty() ? "" : " \u00b7 ") + links_not_updated(counts.failed);
    return text;
}

std::optional<std::filesystem::path> renamed_path(const std::filesystem::path& old_path, bool folder,
                                                  std::string_view title) {
    const std::filesystem::path last = old_path.filename();
    if (last.empty() || !old_path.has_parent_path() || old_path.parent_path() == old_path) return std::nullopt;
    std::string name = file_name_from_title(title);
    if (name.empty()) return std::nullopt;
    if (folder) return old_path.parent_path() / name;
    const std::string extension = kept_extension(path_component_text(last)).value_or("md");
    const std::string suffix = "." + extension;
    if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
    return old_path.parent_path() / (name + suffix);
}

namespace {

// The rename's steps; the links it rewrote, its folder note's included, once it renamed.
std::optional<RewriteCounts> rename_from_tree(App& app, const std::filesystem::path& old_path, std::string_view title,
                                              double now) {
    if (!app.fs || refuse_read_only(app, old_path, now)) return std::nullopt;
    if (std::size_t bad = title.find_first_of(kLinkBreakers); bad != std::string_view::npos) {
        set_status(app, "Names can't contain \u201c" + std::string(1, title[bad]) + "\u201d: links to the note would break",
                   now);
        return std::nullopt;
    }
    const bool folder = is_folder(*app.fs, old_path);
    const std::optional<std::filesystem::path> new_path = renamed_path(old_path, folder, title);
    if (!new_path || vault::same_components(*new_path, old_path)) return std::nullopt;

    // On a case-insensitive disk a change of letter case names the same file, which is no clash.
    const bool case_only = lower_text(path_component_text(new_path->native())) ==
                           lower_text(path_component_text(old_path.native()));
    if (path_exists(app.fs.get(), *new_path) && !(case_only && same_file(old_path, *new_path))) {
        set_status(app, "\u201c" + path_component_text(new_path->filename()) + "\u201d already exists", now);
        return std::nullopt;
    }
    FsResult<RewriteCounts> renamed = rename_entry(app, old_path, *new_path, now);
    if (!renamed) {
        set_status(app, "Couldn't rename: " + renamed.error(), now);
        return std::nullopt;
    }
    RewriteCounts counts = std::move(*renamed);
    if (std::string outcome = rewrite_outcome_text(counts); !outcome.empty()) set_status(app, std::move(outcome), now);
    if (!folder) return counts;
    follow_rename_in_tree(app, old_path, *new_path);
    const std::string old_name = path_component_text(old_path.filename());
    const std::optional<std::filesystem::path> note = find_note_by_stem(*app.fs, *new_path, old_name);
    if (!note || file_stem_text(*note) == title) return counts;
    std::optional<RewriteCounts> note_counts = rename_from_tree(app, *note, title, now);
    const std::optional<std::filesystem::path> note_path = renamed_path(*note, false, title);
    if (!note_counts || !note_path) return counts;
    // To the person the folder and its note are one rename: a link both changed counts once.
    counts = joined_counts(std::move(counts), std::move(*note_counts), repoint_through(*note, *note_path));
    if (std::string outcome = rewrite_outcome_text(counts); !outcome.empty()) set_status(app, std::move(outcome), now);
    return counts;
}

}  // namespace

bool sidebar_item_action(App& app, const std::filesystem::path& old_path, std::string_view title, double now) {
    return rename_from_tree(app, old_path, title, now).has_value();
}

}  // namespace tavrik
