#include "app/notes/note_ops/duplicate_note.h"

#include <system_error>

#include "app/process/record/note_targets.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/note_ops/new_files.h"
#include "app/process/record/app.h"
#include "core/vault/text_file.h"

namespace tavrik {

void duplicate_note(App& app, const std::filesystem::path& path, double now) {
    if (refuse_read_only(app, path, now)) return;
    if (auto open = note_index_of_path(app, path)) (void)save_document(app, *open, true, now);
    const std::string stem = file_stem_text(path);
    if (stem.empty() || !path.has_parent_path() || !app.fs) return;
    const std::filesystem::path copy = free_path_in(*app.fs, path.parent_path(), stem + " copy");
    std::optional<std::filesystem::path> made;
    if (path_in_vault(app, path) && path_in_vault(app, copy)) {
        FsResult<std::string> bytes = app.fs->read(*path_in_vault(app, path));
        if (!bytes) {
            set_status(app, "Couldn't duplicate: " + bytes.error(), now);
            return;
        }
        FsResult<std::filesystem::path> written = create_with_free_name(app, copy, *bytes);
        if (!written) {
            set_status(app, "Couldn't duplicate: " + written.error(), now);
            return;
        }
        made = *written;
    } else {
        std::error_code ec;
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::none, ec);
        if (ec) {
            set_status(app, "Couldn't duplicate: " + ec.message(), now);
            return;
        }
        made = copy;
    }
    rescan_vault(app);
    open_document(app, *made, true, {}, now);
}

}  // namespace tavrik
