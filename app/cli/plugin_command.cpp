#include "app/cli/plugin_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fs/disk_fs.h"
#include "fs/private_file.h"
#include "plugin/manifest/plugin_id.h"
#include "plugin/tools_seam/plugin_tools.h"
#include "shared/config_dir.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kNoHome = "there's no config folder to use (HOME isn't set)";

void print(std::FILE* to, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

Result<stdfs::path> home_or_error() {
    std::optional<stdfs::path> home = config_dir();
    if (!home) return make_error(std::string(kNoHome));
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
    const std::string script = "use tavrik::{events, log, Event};\n\npub fn ready() {\n    log::info(\"" + name +
                               " is ready\");\n    events::on(Event::NoteSaved, |event| log::info(`saved ${event.path}`));\n}\n";
    const std::string readme = "# " + name +
                               "\n\nA tavrik plugin. See tavrik's docs/plugins for the API.\n\n    tavrik plugin check\n"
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

Result<void> not_in_build() { return make_error(std::string(kPluginPackagesNotInBuild)); }

Result<void> run_pack(const PluginCommand::Pack& c) {
    if (!c.unsigned_) {
        if (Result<SigningKey> key = load_signing_key(); !key) return make_error(key.error());
    }
    return not_in_build();
}

Result<void> run_uninstall(const PluginCommand::Uninstall& c) {
    if (Result<std::string> id = check_plugin_id(c.id); !id) return make_error(id.error());
    if (Result<stdfs::path> home = home_or_error(); !home) return make_error(home.error());
    return not_in_build();
}

const char* subcommand_name(const PluginCommand& command) {
    static constexpr const char* names[] = {"new", "check", "pack", "keygen", "signers", "dev", "install", "uninstall"};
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

int run_plugin_command(const PluginCommand& command) {
    Result<void> outcome = std::visit(
        [](const auto& c) -> Result<void> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, PluginCommand::New>) return run_new(c);
            else if constexpr (std::is_same_v<T, PluginCommand::Keygen>) return run_keygen(c);
            else if constexpr (std::is_same_v<T, PluginCommand::Pack>) return run_pack(c);
            else if constexpr (std::is_same_v<T, PluginCommand::Uninstall>) return run_uninstall(c);
            else return not_in_build();
        },
        command.command);
    if (outcome) return 0;
    print(stderr, std::string("tavrik plugin ") + subcommand_name(command) + ": " + outcome.error() + "\n");
    return 1;
}

}  // namespace tavrik
