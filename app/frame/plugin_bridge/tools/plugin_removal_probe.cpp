// A plugin removed with its data, as the Plugins page removes it, against the system keychain.
// "keep CONFIG_HOME" installs the plugin test.keys (its folder, and a store that lists the
// secret "token", kept in the keychain) and prints the keychain entry's name; "remove
// CONFIG_HOME" removes the plugin with its data and prints "removed". The keychain test of
// plugin removal drives it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame/plugin_bridge/plugin_packages.h"
#include "app/process/record/app.h"
#include "app/process/vault/secret_store_choice.h"
#include "app/process/vault/system_keychain.h"
#include "core/secrets/keychain_store.h"
#include "core/vault/state_writer.h"
#include "plugin/plugin_folders.h"
#include "plugin/plugin_secrets.h"
#include "plugin/store_file.h"

int plugin_removal_probe_main(int argc, char** argv) {
    using namespace tavrik;
    if (argc != 3) {
        std::fprintf(stderr, "usage: plugin_removal_probe keep|remove CONFIG_HOME\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::filesystem::path home = argv[2];
    const std::string id = "test.keys";
    App app;
    app.persists = false;
    app.config_home = home;
    app.keychain = KeychainStore::make(system_keychain);
    if (std::optional<std::string> message = app.keychain->take_error()) {
        std::fprintf(stderr, "keychain: %s\n", message->c_str());
        return 1;
    }
    int status = 0;
    if (mode == "keep") {
        const std::filesystem::path folder = home / "plugins" / id;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "plugin.toml") << "id = \"" << id << "\"\nname = \"Keys\"\nversion = \"1.0.0\"\n";
        Store store;
        if (Result<void> kept = write_secret(SecretHandle{id, secret_store(app, 0)}, store, "token", "s3cret"); !kept) {
            std::fprintf(stderr, "couldn't keep the secret: %s\n", kept.error().c_str());
            return 1;
        }
        Result<std::string> text = store_text(store);
        if (!text) return 1;
        const std::filesystem::path store_path = store_toml_path(home, id);
        std::filesystem::create_directories(store_path.parent_path());
        std::ofstream(store_path) << *text;
        std::puts((id + "/token").c_str());
    } else if (mode == "remove") {
        remove_plugin(app, id, false, 0);
        std::puts("removed");
    } else {
        status = 2;
    }
    wait_for_state_writes();
    return status;
}
