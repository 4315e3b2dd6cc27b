#include "app/process/command_line/plugin_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/process/command_line/cli_output.h"
#include "app/process/command_line/package_plugin_tools.h"
#include "app/process/command_line/plugin_signers.h"
#include "app/process/instance/claim_instance.h"
#include "core/secrets/secret_store.h"
#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "fs/private_file.h"
#include "plugin/grants.h"
#include "plugin/grants_file.h"
#include "plugin/manifest/plugin_id.h"
#include "plugin/package/package_file.h"
#include "plugin/plugin_folders.h"
#include "plugin/plugin_secrets.h"
#include "plugin/tools_seam/plugin_tools.h"
#include "script/api/api_reference.h"
#include "shared/config_dir.h"
#include "shared/semver.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

Result<stdfs::path> home_or_error() {
    std::optional<stdfs::path> home = config_dir();
    if (!home) return make_error(std::string(kNoConfigHome));
    return *home;
}

std::optional<std::string> read_text(const stdfs::path& path) {
    FsResult<std::string> read = read_disk_file(path);
    if (!read || !is_utf8(*read)) return std::nullopt;
    return *read;
}

// Creates or truncates, then writes whole; the system's error text on failure.
Result<void> write_whole(const stdfs::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return make_error(std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return make_error(std::strerror(err));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return make_error(std::strerror(errno));
    return {};
}

Result<void> run_new(const PluginCommand::New& c) {
    if (Result<std::string> id = check_plugin_id(c.id); !id) return make_error(id.error());
    stdfs::path folder = c.folder ? *c.folder : stdfs::path(c.id);
    std::error_code ec;
    if (stdfs::symlink_status(folder, ec).type() != stdfs::file_type::not_found) {
        return make_error(folder.string() + " is there already");
    }
    std::size_t dot = c.id.find('.');
    std::string author = c.id.substr(0, dot);
    std::string name = plugin_name_from_id(c.id);
    stdfs::create_directories(folder, ec);
    if (ec) return make_error(ec.message());
    const std::string manifest = "id = \"" + c.id + "\"\nname = \"" + name + "\"\nversion = \"0.1.0\"\nauthor = \"" + author +
                                 "\"\nlicense = \"MIT\"\ndescription = \"\"\nmain = \"main.rn\"\ntavrik = \"1.0\"\n"
                                 "permissions = [\"notes.read\"]\n";
    // A working start: it passes its own check and logs each saved note.
    const std::string script = "use tavrik::{events, log, Event};\n\n// tavrik calls ready() once " + name +
                               " is loaded.\npub fn ready() {\n    events::on(Event::NoteSaved, |e| log::info(`Saved ${e.path}`));\n}\n";
    const std::string readme = "# " + name +
                               "\n\nA tavrik plugin. The script API is in tavrik's docs/plugins/api.md, and\n"
                               "`tavrik plugin api` prints it.\n\n    tavrik plugin check\n"
                               "    tavrik plugin dev\n    tavrik plugin pack\n";
    const std::pair<const char*, const std::string*> files[] = {
        {"plugin.toml", &manifest}, {"main.rn", &script}, {"README.md", &readme}};
    for (const auto& [file, text] : files) {
        if (Result<void> written = write_whole(folder / file, *text); !written) {
            return make_error("couldn't write " + std::string(file) + ": " + written.error());
        }
    }
    print(stdout, "Made " + folder.string() + ". Next: tavrik plugin dev " + folder.string() + "\n");
    return {};
}

Result<void> make_key_at(const stdfs::path& key_path) {
    if (!key_path.has_parent_path()) return make_error("no folder for the key");
    std::error_code ec;
    stdfs::create_directories(key_path.parent_path(), ec);
    if (ec) return make_error(ec.message());
    SigningKey key = SigningKey::generate();
    std::string secret = key.secret_hex();
    Result<void> written = write_private_file(key_path, secret);
    std::fill(secret.begin(), secret.end(), '\0');
    if (!written) return make_error("couldn't write " + key_path.string() + ": " + written.error());
    print(stdout, "Your signing key: " + key_fingerprint(key.public_hex()) +
                      "\nPublic key (give it to a teammate to add you): " + key.public_hex() + "\nKept in " +
                      key_path.string() + ": back it up.\n");
    return {};
}

Result<void> run_keygen(const PluginCommand::Keygen& c) {
    Result<stdfs::path> home = home_or_error();
    if (!home) return make_error(home.error());
    const stdfs::path key_path = *home / "signing.key";
    const stdfs::path old_path = *home / "signing.key.old";
    std::error_code ec;
    const bool key_there = stdfs::symlink_status(key_path, ec).type() != stdfs::file_type::not_found;
    if (!c.rotate) {
        if (key_there && !c.force) {
            std::string fingerprint;
            if (std::optional<std::string> text = read_text(key_path)) {
                if (Result<SigningKey> key = parse_signing_key(*text)) fingerprint = key_fingerprint(key->public_hex());
            }
            return make_error("there's a key already (" + fingerprint +
                              "). --rotate makes a new one your plugins can hand over to; --force replaces it outright, "
                              "and plugins signed with it can't be updated any more");
        }
        return make_key_at(key_path);
    }
    if (!key_there) return make_error("there's no key to move on from: make one with tavrik plugin keygen");
    if (stdfs::symlink_status(old_path, ec).type() != stdfs::file_type::not_found) {
        return make_error("there's an old key still handing over (" + old_path.string() +
                          "): run tavrik plugin signers rotate in each of your plugins, publish them, then delete it");
    }
    stdfs::rename(key_path, old_path, ec);
    if (ec) return make_error("couldn't keep the old key: " + ec.message());
    if (Result<void> made = make_key_at(key_path); !made) return made;
    print(stdout, "Your old key is kept as " + old_path.string() +
                      " until your plugins hand over from it: run tavrik plugin signers rotate in each one's folder, pack "
                      "and publish it, then delete the old key.\n");
    return {};
}

// Copied from one made once: GCC 12 at -O3 takes the move of a fresh message here for a short
// string's copy past its buffer.
Result<void> not_in_build() {
    static const Error refused{std::string(kPluginPackagesNotInBuild)};
    return refused;
}

stdfs::path folder_or_here(const std::optional<stdfs::path>& folder) { return folder ? *folder : stdfs::path("."); }

Result<LoadedPlugin> load_plugin(const PluginTools& tools, const stdfs::path& folder) {
    PluginLoad loaded = tools.load_installed_plugin(folder);
    if (auto* problems = std::get_if<Problems>(&loaded)) {
        return make_error(folder.string() + " has problems:" + problem_lines(*problems));
    }
    return std::get<LoadedPlugin>(std::move(loaded));
}

// grants.toml; a missing file reads as empty. One that is there but can't be read or
// doesn't parse stops the command: writing over it would drop every plugin's pinned keys.
Result<Grants> load_home_grants(const stdfs::path& home) {
    const stdfs::path path = grants_toml_path(home);
    auto unreadable = [&](const std::string& why) {
        return make_error(path.string() + " can't be read (" + why +
                          "), so nothing was changed: it holds the keys your plugins' updates must be signed with. "
                          "Mend it, or move it aside to start again without them");
    };
    FsResult<std::string> text = read_disk_file(path);
    if (!text) {
        if (text.kind() == FsErrorKind::not_found) return Grants{};
        return unreadable(text.error());
    }
    if (!is_utf8(*text)) return unreadable("it isn't UTF-8 text");
    toml::ReadResult<Grants> parsed = parse_grants(*text);
    if (!parsed) return unreadable(parsed.error().message);
    return std::move(parsed).value();
}

// Whole, through a temporary sibling: a crash never leaves a grants file without its pins.
Result<void> save_home_grants(const stdfs::path& home, const Grants& grants) {
    Result<std::string> text = grants_text(grants);
    if (!text) return make_error(text.error());
    const stdfs::path path = grants_toml_path(home);
    std::error_code ec;
    stdfs::create_directories(path.parent_path(), ec);
    if (ec) return make_error(ec.message());
    FsResult<void> written = atomic_write(path, *text);
    if (!written) return make_error(written.error());
    return {};
}

std::string signed_text(const PackageReview& package) {
    return package.author_key ? "signed; its key is " + key_fingerprint(*package.author_key) : std::string("unsigned");
}

// A package file read and checked as install takes it.
Result<PackageReview> read_and_check_package(const stdfs::path& file, const PluginTools& tools) {
    Result<std::string> bytes = read_package_file(file);
    if (!bytes) return make_error("couldn't read " + file.string() + ": " + bytes.error());
    if (!tools.available()) return make_error(std::string(kPluginPackagesNotInBuild));
    auto checked = tools.check_package(*bytes);
    if (auto* problems = std::get_if<Problems>(&checked)) {
        return make_error("it can't be installed:" + problem_lines(*problems));
    }
    return std::get<PackageReview>(std::move(checked));
}

// The folder's manifest, files and script as both check and pack hold them; the script's
// warnings go to standard error.
Result<LoadedPlugin> ready_to_pack(const stdfs::path& folder, const PluginTools& tools) {
    if (!tools.available()) return make_error(std::string(kPluginPackagesNotInBuild));
    Result<LoadedPlugin> plugin = load_plugin(tools, folder);
    if (!plugin) return make_error(plugin.error());
    auto files = tools.plugin_files(folder);
    if (auto* problems = std::get_if<Problems>(&files)) return make_error("it can't be packed:" + problem_lines(*problems));
    if (plugin->main) {
        ScriptCheck script = tools.compile_script(folder, *plugin);
        if (!script.compiled) {
            std::string lines;
            for (const std::string& d : script.diagnostics) lines += (lines.empty() ? "" : "\n") + d;
            return make_error("its script doesn't compile:\n" + lines);
        }
        if (!script.warnings.empty()) print(stderr, script.warnings + "\n");
    }
    return plugin;
}

Result<void> run_check(const PluginCommand::Check& c, const PluginTools& tools) {
    const stdfs::path folder = folder_or_here(c.folder);
    std::error_code ec;
    if (c.folder && !stdfs::is_directory(folder, ec) && stdfs::exists(folder, ec)) {
        // A package file: checked as install checks it, nothing installed.
        Result<PackageReview> package = read_and_check_package(folder, tools);
        if (!package) return make_error(package.error());
        print(stdout, package->plugin.name + " " + package->plugin.version + " (" + signed_text(*package) +
                          ") can be installed\n");
        return {};
    }
    Result<LoadedPlugin> plugin = ready_to_pack(folder, tools);
    if (!plugin) return make_error(plugin.error());
    // Installed, a plugin's folder takes its id's name; one named otherwise is easy to mistake.
    std::string folder_name = stdfs::absolute(folder, ec).lexically_normal().filename().string();
    if (folder_name.empty()) folder_name = stdfs::absolute(folder, ec).lexically_normal().parent_path().filename().string();
    if (!folder_name.empty() && folder_name != plugin->id)
        print(stderr, "warning: its id “" + plugin->id + "” isn't its folder's name “" + folder_name +
                          "”: installed, its folder is named “" + plugin->id + "”\n");
    print(stdout, plugin->name + " " + plugin->version + " is ready to pack\n");
    return {};
}

Result<void> run_pack(const PluginCommand::Pack& c, const PluginTools& tools) {
    std::optional<SigningKey> key;
    if (!c.unsigned_) {
        Result<SigningKey> loaded = load_signing_key();
        if (!loaded) return make_error(loaded.error());
        key = *loaded;
    }
    // Nothing check refuses is packed.
    const stdfs::path folder = folder_or_here(c.folder);
    if (Result<LoadedPlugin> ready = ready_to_pack(folder, tools); !ready) return make_error(ready.error());
    auto packed = tools.pack_plugin(folder, key ? &*key : nullptr);
    if (auto* problems = std::get_if<Problems>(&packed)) return make_error("it can't be packed:" + problem_lines(*problems));
    const PackedPlugin& package = std::get<PackedPlugin>(packed);
    std::error_code ec;
    stdfs::create_directories(c.out, ec);
    if (ec) return make_error(ec.message());
    const stdfs::path path = c.out / package.file_name;
    if (Result<void> written = write_whole(path, package.bytes); !written) {
        return make_error("couldn't write " + path.string() + ": " + written.error());
    }
    const std::size_t kib = (package.bytes.size() + 1023) / 1024;
    print(stdout, "Packed " + path.string() + " (" + std::to_string(kib) + " KiB), " +
                      (key ? "signed by key " + key_fingerprint(key->public_hex()) : std::string("unsigned")) + "\n");
    return {};
}

Result<void> run_api(const PluginCommand::Api& c) {
    std::optional<std::string> text = script::api::api_reference(c.module);
    if (!text) return make_error("there's no module " + *c.module + " (tavrik plugin api lists them)");
    print(stdout, *text);
    return {};
}

Result<void> run_dev(const PluginCommand::Dev& c, const PluginTools& tools) {
    Result<stdfs::path> home = home_or_error();
    if (!home) return make_error(home.error());
    if (!tools.available()) return not_in_build();
    Result<LoadedPlugin> linked = tools.link_dev_plugin(folder_or_here(c.folder), *home);
    if (!linked) return make_error(linked.error());
    print(stdout, linked->name +
                      " is linked into tavrik's plugins. Turn it on under Settings, Plugins; tavrik reloads it each time "
                      "you save one of its files.\n");
    return {};
}

Result<void> run_install(const PluginCommand::Install& c, const PluginTools& tools) {
    Result<PackageReview> checked = read_and_check_package(c.file, tools);
    if (!checked) return make_error(checked.error());
    const PackageReview& package = *checked;
    const std::string& id = package.plugin.id;
    Result<stdfs::path> home = home_or_error();
    if (!home) return make_error(home.error());
    Result<Grants> loaded = load_home_grants(*home);
    if (!loaded) return make_error(loaded.error());
    Grants& grants = *loaded;
    std::optional<Pinned> pinned;
    if (auto it = grants.signers.find(id); it != grants.signers.end()) pinned = it->second;
    if (!pinned && has_signed_copy(*home, id))
        return make_error(id + ": " + std::string(unpinned_copy_text) + " (tavrik plugin uninstall " + id + ")");
    Result<Pinned> trust = tools.check_update_trust(package, pinned);
    if (!trust) return make_error(id + ": " + trust.error());
    if (!c.downgrade) {
        if (std::optional<LoadedPlugin> installed = tools.read_installed_manifest(*home, id)) {
            Result<SemVersion> mine = parse_version(package.plugin.version);
            Result<SemVersion> theirs = parse_version(installed->version);
            if (mine && theirs && compare_versions(*mine, *theirs) == std::strong_ordering::less) {
                return make_error(id + ": it's version " + package.plugin.version + ", older than the " +
                                  installed->version + " you have (--downgrade installs it anyway)");
            }
        }
    }
    // Pinned as the window pins it: an unsigned install pins nothing, and an empty key list
    // removes any pin. The grants are made and checked (the file's cap) before anything is
    // laid down, so a refusal leaves the plugins folder as it was.
    if (auto* t = std::get_if<Trust>(&*trust)) pin_signers(grants, id, std::move(*t));
    else grants.signers[id] = *trust;
    if (Result<std::string> text = grants_text(grants); !text) return make_error(id + ": " + text.error());
    std::error_code ec;
    const bool had_copy = stdfs::exists(stdfs::symlink_status(*home / "plugins" / id, ec));
    Result<stdfs::path> folder = tools.install_package(package, *home);
    if (!folder) return make_error(folder.error());
    if (Result<void> saved = save_home_grants(*home, grants); !saved) {
        // A first copy without its pin would let any key's package replace it next time.
        if (!had_copy) (void)tools.delete_installed_plugin(*home, id, true);
        return saved;
    }
    // A window open on this home is told through its single-instance listener, and shows it.
    const bool known = grants.plugins.contains(id);
    std::string then = ". Open tavrik to turn it on.\n";
    if (tell_running_instance(*home, plugin_installed_request(id)))
        then = known ? ". The open tavrik window was told.\n"
                     : ". The open tavrik window was told: press Review on its notice to turn it on.\n";
    print(stdout, "Installed " + package.plugin.name + " " + package.plugin.version + " (" + signed_text(package) + ") in " +
                      folder->string() + then);
    return {};
}

Result<void> run_uninstall(const PluginCommand::Uninstall& c, const PluginTools& tools) {
    if (Result<std::string> id = check_plugin_id(c.id); !id) return make_error(id.error());
    Result<stdfs::path> home = home_or_error();
    if (!home) return make_error(home.error());
    if (!tools.available()) return not_in_build();
    // Read first: a plugin removed while its grants can't be forgotten would leave them behind.
    Result<Grants> loaded = load_home_grants(*home);
    if (!loaded) return make_error(loaded.error());
    Grants& grants = *loaded;
    if (!c.keep_data) {
        KeychainBackend keychain = keychain_store();
        if (keychain.message) print(stderr, "tavrik plugin uninstall: " + *keychain.message + "\n");
        if (Result<void> deleted = delete_plugin_secrets(keychain.store, *home, c.id); !deleted) {
            print(stderr, "tavrik plugin uninstall: its secrets couldn't all be removed from the keychain: " + deleted.error() +
                              "\n");
        }
    }
    if (Result<void> removed = tools.delete_installed_plugin(*home, c.id, c.keep_data); !removed) return removed;
    forget_plugin_grants(grants, c.id);
    if (Result<void> saved = save_home_grants(*home, grants); !saved) return saved;
    print(stdout, "Removed " + c.id + (c.keep_data ? "; its data is kept" : " and its data") + "\n");
    return {};
}

Result<void> run_signers(const PluginCommand::Signers& c, const PluginTools& tools) {
    return std::visit(
        [&](const auto& s) -> Result<void> {
            using T = std::decay_t<decltype(s)>;
            const stdfs::path folder = folder_or_here(s.folder);
            if constexpr (std::is_same_v<T, SignersCommand::List>) {
                return list_signers(tools, folder);
            } else if constexpr (std::is_same_v<T, SignersCommand::Add>) {
                return run_signers_change(tools, folder, Kind::Add, s.key);
            } else if constexpr (std::is_same_v<T, SignersCommand::Remove>) {
                return run_signers_change(tools, folder, Kind::Remove, s.key);
            } else {
                return rotate_signers(tools, folder);
            }
        },
        c.signers.command);
}

const char* subcommand_name(const PluginCommand& command) {
    static constexpr const char* names[] = {"new", "check", "pack", "keygen", "signers", "dev", "install", "uninstall", "api"};
    return names[command.command.index()];
}

}  // namespace

std::string plugin_name_from_id(std::string_view id) {
    std::size_t dot = id.find('.');
    std::string name(dot == std::string_view::npos ? std::string_view{} : id.substr(dot + 1));
    for (char& c : name)
        if (c == '-') c = ' ';
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

Result<SigningKey> load_signing_key() {
    if (const char* env = std::getenv("TAVRIK_SIGNING_KEY"); env && is_utf8(env)) {
        Result<SigningKey> key = parse_signing_key(env);
        if (!key) return make_error("TAVRIK_SIGNING_KEY: " + key.error());
        return key;
    }
    Result<stdfs::path> home = home_or_error();
    if (!home) return make_error(home.error());
    const stdfs::path path = *home / "signing.key";
    std::optional<std::string> text = read_text(path);
    if (!text) return make_error("there's no key to sign with: make one with tavrik plugin keygen, or pack --unsigned");
    Result<SigningKey> key = parse_signing_key(*text);
    std::fill(text->begin(), text->end(), '\0');
    if (!key) return make_error(path.string() + ": " + key.error());
    return key;
}

std::optional<SigningKey> load_old_signing_key() {
    std::optional<stdfs::path> home = config_dir();
    if (!home) return std::nullopt;
    std::optional<std::string> text = read_text(*home / "signing.key.old");
    if (!text) return std::nullopt;
    Result<SigningKey> key = parse_signing_key(*text);
    std::fill(text->begin(), text->end(), '\0');
    if (!key) return std::nullopt;
    return *key;
}

int run_plugin_command(const PluginCommand& command) { return run_plugin_command(command, package_plugin_tools()); }

int run_plugin_command(const PluginCommand& command, const PluginTools& tools) {
    Result<void> outcome = std::visit(
        [&](const auto& c) -> Result<void> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, PluginCommand::New>) return run_new(c);
            else if constexpr (std::is_same_v<T, PluginCommand::Check>) return run_check(c, tools);
            else if constexpr (std::is_same_v<T, PluginCommand::Pack>) return run_pack(c, tools);
            else if constexpr (std::is_same_v<T, PluginCommand::Keygen>) return run_keygen(c);
            else if constexpr (std::is_same_v<T, PluginCommand::Signers>) return run_signers(c, tools);
            else if constexpr (std::is_same_v<T, PluginCommand::Dev>) return run_dev(c, tools);
            else if constexpr (std::is_same_v<T, PluginCommand::Install>) return run_install(c, tools);
            else if constexpr (std::is_same_v<T, PluginCommand::Uninstall>) return run_uninstall(c, tools);
            else return run_api(c);
        },
        command.command);
    if (outcome) return 0;
    print(stderr, std::string("tavrik plugin ") + subcommand_name(command) + ": " + outcome.error() + "\n");
    return 1;
}

}  // namespace tavrik
