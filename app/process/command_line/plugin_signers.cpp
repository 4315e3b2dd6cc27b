#include "app/process/command_line/plugin_signers.h"

#include <algorithm>
#include <cstdio>

#include "app/process/command_line/cli_output.h"
#include "app/process/command_line/plugin_command.h"
#include "fs/atomic_write.h"
#include "plugin/keys/signing_key.h"
#include "plugin/signers_log.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// Spaces dropped, A to Z lowered: a fingerprint typed either way finds its key.
std::string normalised(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool has(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

Result<PluginWithSigners> load_plugin_with_signers(const PluginTools& tools, const stdfs::path& folder) {
    if (!tools.available()) return make_error(std::string(kPluginPackagesNotInBuild));
    PluginLoad loaded = tools.load_installed_plugin(folder);
    if (auto* problems = std::get_if<Problems>(&loaded)) {
        std::string lines;
        for (const std::string& p : *problems) lines += "\n  - " + p;
        return make_error(folder.string() + " has problems:" + lines);
    }
    PluginWithSigners out{std::get<LoadedPlugin>(std::move(loaded)), std::nullopt};
    Result<std::optional<SignersLog>> log = read_signers_file(folder);
    if (!log) return make_error(log.error());
    out.log = std::move(*log);
    if (out.log) {
        if (Result<void> checked = check_signers_log(*out.log, out.plugin.id); !checked) return make_error(checked.error());
    }
    return out;
}

Result<void> write_signers_file(const stdfs::path& folder, const SignersLog& log) {
    const stdfs::path path = folder / kSignersFileName;
    Result<std::string> text = signers_text(log);
    if (!text) return make_error("couldn't write " + path.string() + ": " + text.error());
    if (FsResult<void> written = atomic_write(path, *text); !written) {
        return make_error("couldn't write " + path.string() + ": " + written.error());
    }
    return {};
}

Result<void> list_signers(const PluginTools& tools, const stdfs::path& folder) {
    Result<PluginWithSigners> loaded = load_plugin_with_signers(tools, folder);
    if (!loaded) return make_error(loaded.error());
    Result<SigningKey> current = load_signing_key();
    std::optional<SigningKey> old = load_old_signing_key();
    const std::string& name = loaded->plugin.name;
    if (!loaded->log) {
        std::string yours = current ? " (yours is " + key_fingerprint(current->public_hex()) + ")" : "";
        print(stdout, name + " has no " + std::string(kSignersFileName) +
              ": its updates have to be signed by the key its first package was signed with" + yours + ".\n");
        return {};
    }
    std::string out = "Keys that may sign " + name + "'s updates:\n";
    for (const std::string& key : current_signers(*loaded->log)) {
        std::string mark;
        if (current && current->public_hex() == key) mark = "  (you)";
        else if (old && old->public_hex() == key) mark = "  (your old key)";
        out += "  " + key_fingerprint(key) + "  " + key + mark + "\n";
    }
    print(stdout, out);
    return {};
}

Result<void> run_signers_change(const PluginTools& tools, const stdfs::path& folder, Kind kind, std::string_view key_text) {
    Result<PluginWithSigners> loaded = load_plugin_with_signers(tools, folder);
    if (!loaded) return make_error(loaded.error());
    SignersLog log = loaded->log.value_or(SignersLog{});
    const std::vector<std::string> signers = current_signers(log);
    std::string key = normalised(key_text);
    if (key.size() != 64) {
        auto named = std::find_if(signers.begin(), signers.end(),
                                  [&](const std::string& s) { return normalised(key_fingerprint(s)) == key; });
        if (named == signers.end()) return make_error("that isn't a key (64 hex digits), or the fingerprint of one of its signers");
        key = *named;
    }
    Result<SigningKey> current = load_signing_key();
    if (!current) return make_error(current.error());
    const SigningKey* signing = &*current;
    std::optional<SigningKey> old = load_old_signing_key();
    if (old && !log.changes.empty() && !has(signers, current->public_hex()) && has(signers, old->public_hex())) {
        signing = &*old;
    }
    if (Result<void> changed = change_signers(log, loaded->plugin.id, kind, key, *signing); !changed) {
        return make_error(changed.error());
    }
    if (Result<void> written = write_signers_file(folder, log); !written) return written;
    print(stdout, key_fingerprint(key) + " " +
          (kind == Kind::Add ? "may sign its updates now" : "can't sign its updates any more") +
          ". Pack and publish a version with " + std::string(kSignersFileName) + " for it to count.\n");
    return {};
}

Result<void> rotate_signers(const PluginTools& tools, const stdfs::path& folder) {
    Result<PluginWithSigners> loaded = load_plugin_with_signers(tools, folder);
    if (!loaded) return make_error(loaded.error());
    SignersLog log = loaded->log.value_or(SignersLog{});
    std::optional<SigningKey> old = load_old_signing_key();
    if (!old) {
        return make_error(
            "there's no old key to hand over from: tavrik plugin keygen --rotate makes a new key and keeps the old one for this");
    }
    Result<SigningKey> current = load_signing_key();
    if (!current) return make_error(current.error());
    const std::string& id = loaded->plugin.id;
    if (Result<void> added = change_signers(log, id, Kind::Add, current->public_hex(), *old); !added) {
        return make_error(added.error());
    }
    if (Result<void> removed = change_signers(log, id, Kind::Remove, old->public_hex(), *current); !removed) {
        return make_error(removed.error());
    }
    if (Result<void> written = write_signers_file(folder, log); !written) return written;
    print(stdout, loaded->plugin.name + " hands over from your old key (" + key_fingerprint(old->public_hex()) +
          ") to your new one (" + key_fingerprint(current->public_hex()) +
          "). Pack and publish it: from then on only the new key can sign its updates.\n");
    return {};
}

}  // namespace tavrik
