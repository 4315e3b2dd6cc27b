#include "plugin/plugin_secrets.h"

#include <algorithm>
#include <vector>

#include "core/vault/text_file.h"
#include "plugin/plugin_folders.h"

namespace tavrik {

namespace {

Result<void> check_name(std::string_view name) {
    if (!is_store_key(name))
        return make_error("“" + std::string(name) + "” can't name a secret: use letters, digits, _, - and .");
    return {};
}

std::string secret_key(const SecretHandle& handle, std::string_view name) {
    return handle.plugin_id + "/" + std::string(name);
}

}  // namespace

bool is_store_key(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

Result<std::optional<std::string>> read_secret(const SecretHandle& handle, std::string_view name) {
    if (auto ok = check_name(name); !ok) return std::move(ok).take_error();
    return handle.store->read(secret_key(handle, name));
}

Result<void> write_keychain_entry(const SecretHandle& handle, std::string_view name, std::string_view value) {
    if (value.size() > kMaxSecretBytes) return make_error("a secret holds up to 16 KB");
    if (auto ok = check_name(name); !ok) return ok;
    return handle.store->write(secret_key(handle, name), value);
}

Result<void> write_secret(const SecretHandle& handle, Store& store, std::string_view name, std::string_view value) {
    if (auto ok = write_keychain_entry(handle, name, value); !ok) return ok;
    store.secrets.insert(std::string(name));
    return {};
}

Result<void> delete_secret(const SecretHandle& handle, Store& store, std::string_view name) {
    if (auto ok = check_name(name); !ok) return ok;
    if (auto ok = handle.store->remove(secret_key(handle, name)); !ok) return ok;
    store.secrets.erase(std::string(name));
    return {};
}

Result<void> delete_all_secrets(const SecretHandle& handle, Store& store) {
    std::vector<std::string> names(store.secrets.begin(), store.secrets.end());
    Result<void> first;
    for (const std::string& name : names) {
        auto done = delete_secret(handle, store, name);
        if (!done && first) first = std::move(done);
    }
    return first;
}

Result<void> delete_plugin_secrets(std::shared_ptr<SecretStore> store, const std::filesystem::path& config_home,
                                   std::string_view plugin_id) {
    auto text = read_text_file(store_toml_path(config_home, plugin_id));
    if (!text) {
        if (text.kind() == FsErrorKind::not_found) return {};
        return make_error("its store can't be read: " + text.error());
    }
    auto parsed = parse_store(*text);
    if (!parsed) return make_error("its store can't be read: " + parsed.error());
    return delete_all_secrets(SecretHandle{std::string(plugin_id), std::move(store)}, *parsed);
}

}  // namespace tavrik
