#include "app/notes/documents/favourite_list.h"

#include "app/process/record/app.h"
#include "core/vault/favourites.h"
#include "fs/state_db.h"
#include "fs/vault_path.h"

namespace tavrik {

void store_favourites(App& app) {
    put_db_value(app.vault_state.state_db, "favourites", encode_favourites(app.vault_state.favourite_paths));
    write_state_db(app.vault_state.state_db, app.fs);
    app.favourite_paths.clear();
    if (app.vault_path)
        for (const std::string& favourite : app.vault_state.favourite_paths)
            app.favourite_paths.insert(disk_path_of(*app.vault_path, favourite));
    app.favourites_sidebar_section.reset();
}

void repoint_favourites(App& app, const std::filesystem::path& old_path, const std::filesystem::path& new_path) {
    if (!app.vault_path || !app.fs) return;
    if (rename_in_favourites(app.vault_state.favourite_paths, *app.vault_path, old_path, new_path))
        store_favourites(app);
}

void forget_favourites(App& app, const std::filesystem::path& path) {
    if (!app.vault_path || !app.fs) return;
    const std::optional<std::string> inside = vault_path_of(*app.vault_path, path);
    if (inside && forget_favourites_under(app.vault_state.favourite_paths, *inside)) store_favourites(app);
}

}  // namespace tavrik
