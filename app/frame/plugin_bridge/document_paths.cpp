#include "app/frame/plugin_bridge/document_paths.h"

#include <string>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/note_ops/new_files.h"
#include "app/process/record/app.h"
#include "core/board/board.h"
#include "core/excalidraw/drawing_library.h"
#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "fs/fs_error.h"
#include "fs/vault_path.h"
#include "shared/ascii_trim.h"

namespace tavrik {

namespace {

struct DocumentKind {
    std::string_view extension;
    std::string_view noun;
    bool (*has_kind)(std::string_view);
};

bool board_kind(std::string_view path) { return is_board_path(path); }
bool note_kind(std::string_view path) { return is_note_path(path); }
bool drawing_kind(std::string_view path) { return is_drawing_path(std::filesystem::path(std::string(path))); }

// A name that already says what kind of file it is.
bool names_a_known_kind(std::string_view text) {
    return is_note_path(text) || board_kind(text) || drawing_kind(text) || is_image_path(text) ||
           is_pdf_path(text) || media_kind(text).has_value();
}

// The text trimmed and without its leading "./"s.
std::string_view as_given(std::string_view written) {
    std::string_view text = trim_ascii_space(written);
    while (text.starts_with("./")) text.remove_prefix(2);
    return text;
}

// A path a script gives names a place in the vault only relative to its root: "/outside/x" is
// refused like "../x", not read as "outside/x".
std::optional<std::string> script_vault_path(std::string_view text) {
    if (text.starts_with('/')) return std::nullopt;
    return normalize_vault_path(text);
}

Result<std::filesystem::path> resolve(const App& app, std::string_view written, const DocumentKind& kind) {
    if (!app.vault_path || !app.fs) return make_error("there's no vault open");
    std::string_view text = as_given(written);
    std::optional<std::string> inside = script_vault_path(text);
    if (!inside) return make_error(curly_quoted(text) + " isn't a path in the vault");
    if (kind.has_kind(*inside)) {
        if (std::optional<std::filesystem::path> path = vault_abs_path(app, *inside)) return *path;
        return make_error(curly_quoted(text) + " isn't a path in the vault");
    }
    if (names_a_known_kind(*inside)) return make_error(curly_quoted(text) + " isn't " + std::string(kind.noun));
    std::optional<std::filesystem::path> path = vault_abs_path(app, *inside + "." + std::string(kind.extension));
    if (!path) return make_error(curly_quoted(text) + " isn't a path in the vault");
    return *path;
}

bool is_vault_file(const App& app, const std::filesystem::path& path) {
    std::optional<std::string> inside = path_in_vault(app, path);
    if (!inside || !app.fs) return false;
    FsResult<FsMeta> meta = app.fs->metadata(*inside);
    return meta && !meta->is_dir;
}

}  // namespace

Result<std::filesystem::path> plugin_text_file_path(const App& app, std::string_view written) {
    if (!app.vault_path || !app.fs) return make_error("there's no vault open");
    std::optional<std::string> inside = script_vault_path(as_given(written));
    std::optional<std::filesystem::path> path = inside ? vault_abs_path(app, *inside) : std::nullopt;
    if (!path) return make_error(curly_quoted(written) + " isn't a path in the vault");
    if (!is_vault_file(app, *path)) {
        Result<std::filesystem::path> note = plugin_note_path(app, written);
        if (!note) return note;
        path = *note;
    }
    if (!is_vault_file(app, *path)) return make_error("there's no file " + curly_quoted(written));
    const std::string name = path->generic_string();
    if (board_kind(name) || drawing_kind(name))
        return make_error(curly_quoted(written) + " opens with boards::open or drawings::open");
    if (is_note_path(name)) return *path;
    const std::string not_text = curly_quoted(written) + " isn't text to show in a tab";
    if (is_image_path(name) || is_pdf_path(name) || media_kind(name)) return make_error(not_text);
    FsResult<std::string> read = read_text_anywhere(app, *path);
    if (!read || read->find('\0') != std::string::npos) return make_error(not_text);
    return *path;
}

Result<std::filesystem::path> plugin_note_path(const App& app, std::string_view text) {
    return resolve(app, text, {"md", "a note", note_kind});
}

Result<std::filesystem::path> plugin_board_path(const App& app, std::string_view text) {
    return resolve(app, text, {"canvas", "a board (a .canvas file)", board_kind});
}

Result<std::filesystem::path> plugin_drawing_path(const App& app, std::string_view text) {
    return resolve(app, text, {"excalidraw", "a drawing (an .excalidraw file)", drawing_kind});
}

Result<void> write_plugin_document(App& app, const std::filesystem::path& path, std::string_view text) {
    std::optional<std::string> inside = path_in_vault(app, path);
    const bool existed = inside && app.fs && app.fs->exists(*inside);
    if (FsResult<void> written = write_file_for_script(app, path, text); !written) return make_error(written.error());
    if (!existed) rescan_vault(app);
    return {};
}

}  // namespace tavrik
