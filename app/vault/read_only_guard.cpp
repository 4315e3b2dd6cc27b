#include "app/vault/read_only_guard.h"

#include <algorithm>

#include "app/record/app.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

bool refuse_read_only(App& app, const std::filesystem::path& path, double now) {
    const bool read_only = std::any_of(app.notes.begin(), app.notes.end(), [&](const OpenNote& note) {
        return note.read_only && vault::same_components(note.path, path);
    });
    if (read_only) set_status(app, "This is only to read", now);
    return read_only;
}

}  // namespace tavrik
