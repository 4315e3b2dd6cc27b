#include "app/frame/plugin_bridge/document_paths.h"

#include <string>

#include "app/notes/documents/document_files.h"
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
bool drawing_kind(std::string_view path) { return is_drawing_path(std::filesystem::path(std::string(path))); }

// A name that already says what kind of file it is.
bool names_a_known_kind(std::string_view text) {
    return is_note_path(text) || board_kind(text) || drawing_kind(text) || is_image_path(text) ||
           is_pdf_path(text) || media_kind(text).has_value();
}

Result<std::filesystem::path> resolve(const App& app, std::string_view written, const DocumentKind& kind) {
    if (!app.vault_path || !app.fs) return make_error("there's no vault open");
    std::string_view text = trim_ascii_space(written);
    while (text.starts_with("./")) text.remove_prefix(2);
    std::optional<std::string> inside = normalize_vault_path(text);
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

}  // namespace

Result<std::filesystem::path> plugin_board_path(const App& app, std::string_view text) {
    return resolve(app, text, {"canvas", "a board (a .canvas file)", board_kind});
}

Result<std::filesystem::path> plugin_drawing_path(const App& app, std::string_view text) {
    return resolve(app, text, {"excalidraw", "a drawing (an .excalidraw file)", drawing_kind});
}

}  // namespace tavrik
