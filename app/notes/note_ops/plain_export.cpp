#include "app/notes/note_ops/plain_export.h"

#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include "app/process/record/note_targets.h"
#include "app/process/vault/place_names.h"
#include "app/notes/documents/document_files.h"
#include "app/process/record/app.h"
#include "core/vault/text_file.h"
#include "fs/disk_file.h"
#include "core/vault/link_lookup.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

// A path as "/"-joined components relative to the vault root, or whole outside it.
std::string vault_text(const std::filesystem::path& root, const std::filesystem::path& path) {
    if (path == root) return {};
    if (auto inside = vault_path_of(root, path)) return *inside;
    return path.generic_string();
}

class PlainExportResolver final : public PlainLinkResolver {
public:
    PlainExportResolver(const LinkLookup& lookup, std::filesystem::path folder) : lookup_(lookup), folder_(std::move(folder)) {}

    std::optional<std::string> resolve(std::string_view note_part) const override {
        const std::string* found = resolve_link(lookup_, folder_, note_part);
        if (!found) return std::nullopt;
        return relative_path(vault_text(lookup_.root, folder_), vault_text(lookup_.root, *found));
    }

private:
    const LinkLookup& lookup_;
    std::filesystem::path folder_;
};

}  // namespace

std::unique_ptr<PlainLinkResolver> plain_export_resolver(const App& app, const std::filesystem::path& note) {
    std::filesystem::path folder = note.has_parent_path() ? note.parent_path() : app.links.root;
    return std::make_unique<PlainExportResolver>(app.links, std::move(folder));
}

std::string plain_markdown_text(const App& app, const std::filesystem::path& note, std::string_view text) {
    const auto resolver = plain_export_resolver(app, note);
    return markdown_to_plain(text, app.settings.plain_front_matter, *resolver);
}

std::optional<std::filesystem::path> export_start_folder(const App& app) {
    if (!app.vault_path) return std::nullopt;
    std::error_code ec;
    const auto status = std::filesystem::status(*app.vault_path, ec);
    if (ec) return app.vault_path;
    if (std::filesystem::is_directory(status)) return app.vault_path;
    return app.vault_path->parent_path();
}

namespace {

FsResult<std::string> read_disk_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fs_other("it can't be read");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void export_plain_or_throw(App& app, const std::filesystem::path& note, double now) {
    const std::optional<std::string> text = read_note_text(app, note);
    if (!text) {
        set_status(app, "Couldn't read " + quoted_name(app, note), now);
        return;
    }
    std::string plain = plain_markdown_text(app, note, *text);
    const std::string stem = file_stem_text(note);
    FileDialogRequest request;
    request.title = "Export as plain markdown";
    request.file_name = (stem.empty() ? std::string("Note") : stem) + ".md";
    request.filter = FileFilter{"Markdown", {"md"}};
    request.folder = export_start_folder(app);
    choose_paths(app, DialogKind::Save, std::move(request),
                 [note, plain = std::move(plain)](App& app, std::vector<std::filesystem::path> chosen, double now) {
                     if (chosen.empty()) return;
                     const std::filesystem::path& picked = chosen.front();
                     if (same_file(picked, note)) {
                         set_status_str(app, "That's the note itself: export it somewhere else", now);
                         return;
                     }
                     write_picked_export(app, picked, plain, "Exported as plain markdown",
                                         "export " + quoted_name(app, note), now);
                 },
                 now);
}

void save_copy_or_throw(App& app, const std::filesystem::path& note, double now) {
    FsResult<std::string> bytes = app.fs ? read_bytes_anywhere(*app.fs, note) : read_disk_bytes(note);
    if (!bytes) {
        set_status(app, "Couldn't read " + quoted_name(app, note) + ": " + reason_without_path(bytes.error()), now);
        return;
    }
    FileDialogRequest request;
    request.title = "Save a copy";
    request.file_name = note.has_filename() ? note.filename().string() : std::string("note.md");
    request.folder = export_start_folder(app);
    choose_paths(app, DialogKind::Save, std::move(request),
                 [note, bytes = std::move(*bytes)](App& app, std::vector<std::filesystem::path> chosen, double now) {
                     if (chosen.empty()) return;
                     const std::filesystem::path& picked = chosen.front();
                     write_picked_export(app, picked, bytes, "Copy saved",
                                         "save a copy of " + quoted_name(app, note), now);
                 },
                 now);
}

}  // namespace

// Each export holds the note's whole text a few times over: one that runs out of memory ends
// there, and says so.
void export_plain_markdown(App& app, const std::filesystem::path& note, double now) {
    try {
        export_plain_or_throw(app, note, now);
    } catch (const std::bad_alloc&) {
        tell_out_of_memory(app, "export " + quoted_name(app, note), now);
    }
}

void save_copy(App& app, const std::filesystem::path& note, double now) {
    try {
        save_copy_or_throw(app, note, now);
    } catch (const std::bad_alloc&) {
        tell_out_of_memory(app, "save a copy of " + quoted_name(app, note), now);
    }
}

}  // namespace tavrik
