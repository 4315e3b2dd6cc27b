#pragma once
// A fixture plugin (script/tests/data/plugins/NAME) started as the application starts one:
// its manifest read, granted all it asks for, with the whole script API, its data under `home`.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "plugin/installed_plugins.h"
#include "script/api/install_api.h"
#include "script/compile_script.h"
#include "script/runtime/script_thread.h"
#include "script/services/tests/loopback_server.h"

namespace tavrik::script::api::testing {

inline ScriptStart fixture_plugin_start(const std::string& name, const std::filesystem::path& home) {
    const std::filesystem::path folder = std::filesystem::path(TAVRIK_SOURCE_DIR) / "script/tests/data/plugins" / name;
    LoadedPluginOrProblems loaded = load_installed_plugin(folder);
    if (auto* problems = std::get_if<std::vector<std::string>>(&loaded))
        ADD_FAILURE() << name << ": " << (problems->empty() ? "" : problems->front());
    ScriptStart start;
    if (auto* read = std::get_if<PluginWithProblems>(&loaded)) start.manifest = read->manifest;
    start.folder = folder;
    start.grant.id = start.grant.name = start.manifest.id;
    start.grant.permissions = start.manifest.permissions;
    start.grant.sites = start.manifest.sites;
    start.grant.sockets = start.manifest.sockets;
    start.data_folder = home / "plugin-data" / start.manifest.id;
    start.secrets = std::make_shared<MemorySecretStore>();
    start.services.modules = api_installers();
    return start;
}

// The plugin's one site and its first account's hosts become the loopback server; the
// account signs in at its /authorize (each test gives the token address).
inline void reach_loopback(ScriptStart& start, const script::testing::LoopbackServer& server) {
    const std::string site = "127.0.0.1:" + std::to_string(server.port());
    start.grant.sites = std::get<std::vector<SitePattern>>(parse_site_pattern({site}));
    AccountSpec& account = start.manifest.accounts.at(0);
    account.authorize_url = server.at() + "/authorize";
    account.hosts = {site};
}

// The text as the main.rn of a plugin folder `dir`, compiled against the API these
// permissions open, as `tavrik plugin check` compiles it.
inline CompileScriptResult compile_main(const std::filesystem::path& dir, const std::string& text,
                                        const PermissionSet& held) {
    std::ofstream(dir / "main.rn", std::ios::trunc) << text;
    PluginManifest manifest;
    manifest.main = "main.rn";
    return compile_script(dir, manifest, held, build_api);
}

}  // namespace tavrik::script::api::testing
