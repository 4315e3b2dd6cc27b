#include "app/notes/note_ops/new_files.h"

#include <system_error>
#include <vector>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "fs/disk_fs.h"
#include "fs/vault_path.h"
#include "shared/text_case.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// How many taken names a new file steps past before giving up.
constexpr int kFreeNameTries = 10000;

std::string name_for(std::string_view base, std::string_view ext, int n) {
    std::string name(base);
    if (n > 1) name += " " + std::to_string(n);
    if (!ext.empty()) {
        name += '.';
        name += ext;
    }
    return name;
}

std::string extension_text(const std::filesystem::path& path) {
    std::string ext = path_component_text(path.extension());
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    return ext;
}

}  // namespace

namespace {

// The name among `names` equal to `path`'s own once both are lower-cased, the exact one first.
std::optional<std::filesystem::path> twin_among(const std::vector<std::string>& names, const std::filesystem::path& path) {
    const std::string wanted = lower_text(path_component_text(path.filename()));
    std::optional<std::filesystem::path> found;
    for (const std::string& name : names) {
        if (lower_text(name) != wanted) continue;
        found = path.parent_path() / name;
        if (found->filename() == path.filename()) break;
    }
    return found;
}

}  // namespace

std::optional<std::filesystem::path> case_twin(Fs& fs, const std::filesystem::path& path) {
    std::optional<std::string> inside = vault_path_of(fs.root(), path);
    if (!inside || inside->empty()) return std::nullopt;
    const std::size_t slash = inside->rfind('/');
    const std::optional<std::string_view> folder =
        slash == std::string::npos ? std::nullopt : std::optional<std::string_view>(std::string_view(*inside).substr(0, slash));
    FsResult<std::vector<ListEntry>> listed = fs.list(folder);
    if (!listed) return std::nullopt;
    std::vector<std::string> names;
    for (ListEntry& entry : *listed) names.push_back(std::move(entry.name));
    return twin_among(names, path);
}

std::optional<std::filesystem::path> case_twin(const App& app, const std::filesystem::path& path) {
    if (app.fs && path_in_vault(app, path)) return case_twin(*app.fs, path);
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(path_component_text(it->path().filename()));
    return twin_among(names, path);
}

std::optional<std::string> create_dir_all_anywhere(const App& app, const std::filesystem::path& folder) {
    if (std::optional<std::string> inside = path_in_vault(app, folder)) {
        if (inside->empty()) return std::nullopt;
        FsResult<void> made = app.fs->create_dir_all(*inside);
        if (!made) return made.error();
        return std::nullopt;
    }
    if (app.vault_path && folder == *app.vault_path) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    return std::nullopt;
}

FsResult<void> write_file_for_script(const App& app, const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) {
        if (std::optional<std::string> problem = create_dir_all_anywhere(app, path.parent_path()))
            return fs_other(std::move(*problem));
    }
    return write_file(app, path, bytes);
}

std::filesystem::path free_attachment_path(const App& app, const std::filesystem::path& folder,
                                           std::string_view base, std::string_view ext) {
    for (int n = 1;; ++n) {
        std::filesystem::path candidate = folder / name_for(base, ext, n);
        std::optional<std::string> inside = path_in_vault(app, candidate);
        if (!inside) return candidate;
        if (!app.fs->exists(*inside) && !case_twin(app, candidate)) return candidate;
    }
}

FsResult<void> make_parent_folder(const App& app, const std::filesystem::path& path) {
    if (app.vault_path && app.fs && path.parent_path() == *app.vault_path) return {};
    std::optional<std::string> inside = path_in_vault(app, path.parent_path());
    if (!inside) return fs_other(curly_quoted(path.parent_path().string()) + " isn't a place in this vault");
    if (inside->empty()) return {};
    return app.fs->create_dir_all(*inside);
}

FsResult<void> write_new_file(const App& app, const std::filesystem::path& path, std::string_view bytes) {
    std::optional<std::string> inside = path_in_vault(app, path);
    if (!inside) return fs_other(curly_quoted(path.string()) + " isn't a place in this vault");
    return app.fs->create_new(*inside, bytes);
}

FsResult<std::filesystem::path> create_with_free_name(const App& app, const std::filesystem::path& path,
                                                      std::string_view bytes) {
    if (!path_in_vault(app, path)) {
        // Outside the vault: the disk's own exclusive create, with the same free-name steps.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        const std::string base = file_stem_text(path);
        const std::string ext = extension_text(path);
        for (int n = 1; n <= kFreeNameTries; ++n) {
            const std::filesystem::path candidate = n == 1 ? path : path.parent_path() / name_for(base, ext, n);
            if (case_twin(app, candidate)) continue;
            DiskFs folder(candidate.parent_path());
            FsResult<void> made = folder.create_new(path_component_text(candidate.filename()), bytes);
            if (made) return candidate;
            if (made.kind() != FsErrorKind::already_exists) return std::move(made).take_fs_error();
        }
        return fs_error(FsErrorKind::already_exists, "every free name is taken");
    }
    if (FsResult<void> folder = make_parent_folder(app, path); !folder) return std::move(folder).take_fs_error();
    const std::string base = file_stem_text(path);
    const std::string ext = extension_text(path);
    std::filesystem::path candidate = path;
    for (int tries = 0; tries < kFreeNameTries; ++tries) {
        if (!case_twin(app, candidate)) {
            FsResult<void> made = write_new_file(app, candidate, bytes);
            if (made) return candidate;
            if (made.kind() != FsErrorKind::already_exists) return std::move(made).take_fs_error();
        }
        candidate = free_attachment_path(app, path.parent_path(), base, ext);
    }
    return fs_error(FsErrorKind::already_exists, "every free name is taken");
}

namespace {

// Plugins hear of a note made: by its path in the vault, else its whole path.
void tell_note_created(App& app, const std::filesystem::path& path) {
    const std::optional<std::string> inside = path_in_vault(app, path);
    emit_event(app, app_events::NoteCreated{inside ? *inside : lossy_utf8(path.string())});
}

// A note just written or found: the vault rescanned, the note open in a tab that is current.
void open_new_note(App& app, const std::filesystem::path& path, bool name_from_title, double now) {
    rescan_vault(app);
    open_document(app, path, true, {}, now);
    if (std::optional<std::size_t> index = note_index_of_path(app, path)) {
        app.notes[*index].name_from_title = name_from_title;
        place_tab(app, app.notes[*index].tab_id, now);
    }
}

}  // namespace

std::optional<std::filesystem::path> create_and_open(App& app, const std::filesystem::path& path,
                                                     std::string_view text, bool name_from_title, double now) {
    FsResult<std::filesystem::path> made = create_with_free_name(app, path, text);
    if (!made) {
        set_status(app, "Couldn't create note: " + made.error(), now);
        return std::nullopt;
    }
    open_new_note(app, *made, name_from_title, now);
    tell_note_created(app, *made);
    return *made;
}

std::optional<FixedNote> create_or_open_fixed(App& app, const std::filesystem::path& path, std::string_view text,
                                              double now) {
    FsResult<void> made = make_parent_folder(app, path);
    std::optional<std::filesystem::path> found = made ? case_twin(app, path) : std::nullopt;
    if (made && !found) {
        made = write_new_file(app, path, text);
        if (!made && made.kind() == FsErrorKind::already_exists) found = case_twin(app, path).value_or(path);
    }
    if (!made && !found) {
        set_status(app, "Couldn't create note: " + made.error(), now);
        return std::nullopt;
    }
    open_new_note(app, found.value_or(path), false, now);
    if (found) return FixedNote::found;
    tell_note_created(app, path);
    return FixedNote::made;
}

}  // namespace tavrik
