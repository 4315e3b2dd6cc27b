// The host's store, settings, secrets and accounts, and the kits handed to worker threads.

#include <algorithm>

#include "plugin/plugin_store.h"
#include "script/runtime/script_host.h"

namespace tavrik::script {

namespace {

const PluginSetting* find_setting(const ScriptHost& host, std::string_view name) {
    for (const PluginSetting& s : host.settings_schema) {
        if (s.key == name) return &s;
    }
    return nullptr;
}

bool is_secret_setting(const PluginSetting& setting) {
    const auto* text = std::get_if<TextSetting>(&setting.kind);
    return text && text->secret;
}

std::string account_secret_name(std::string_view account_id) { return "account." + std::string(account_id); }

}  // namespace

std::optional<PlainData> store_value(const ScriptHost& host, std::string_view key) {
    auto it = host.store.data.find(key);
    if (it == host.store.data.end()) return std::nullopt;
    return it->second;
}

Result<void> store_transaction(ScriptHost& host, const StoreChange& change) {
    StoreTarget target{host.store_file, &host.settings_schema, SecretHandle{host.plugin_id, host.keychain},
                       host.services.save_store};
    Result<Store> saved = run_store_transaction(target, change);
    if (!saved) return std::move(saved).take_error();
    host.store = std::move(*saved);
    return {};
}

Result<void> set_store_value(ScriptHost& host, std::string_view key, PlainData value) {
    return store_transaction(host, change::SetData{std::string(key), std::move(value)});
}

Result<void> remove_store_value(ScriptHost& host, std::string_view key) {
    return store_transaction(host, change::RemoveData{std::string(key)});
}

void replace_store(ScriptHost& host, Store store) { host.store = std::move(store); }

std::filesystem::path store_file_copy(const ScriptHost& host) { return host.store_file; }

std::optional<PlainData> setting_value(const ScriptHost& host, std::string_view name) {
    const PluginSetting* setting = find_setting(host, name);
    if (!setting) return std::nullopt;
    if (is_secret_setting(*setting)) return secret_setting_value(SecretHandle{host.plugin_id, host.keychain}, *setting);
    return stored_setting_value(host.store, *setting);
}

Result<void> set_setting(ScriptHost& host, std::string_view name, PlainData value) {
    const PluginSetting* setting = find_setting(host, name);
    if (!setting) return make_error("it has no setting “" + std::string(name) + "”");
    if (is_secret_setting(*setting))
        return make_error("“" + setting->key + "” is a secret setting: the user types it");
    return store_transaction(host, change::SetSetting{std::string(name), std::move(value)});
}

SecretsKit secrets_handle(const ScriptHost& host) { return {host.keychain, host.plugin_id}; }

Result<void> check_secret_name(std::string_view name) {
    if (name.starts_with("setting.") || name.starts_with("account."))
        return make_error("“" + std::string(name) + "”: names starting setting. or account. are tavrik's");
    return {};
}

Result<void> set_secret(ScriptHost& host, std::string_view name, std::string_view value) {
    if (auto ok = check_secret_name(name); !ok) return ok;
    return store_transaction(host, change::SetSecret{std::string(name), std::string(value)});
}

Result<void> remove_secret(ScriptHost& host, std::string_view name) {
    if (auto ok = check_secret_name(name); !ok) return ok;
    return store_transaction(host, change::RemoveSecret{std::string(name)});
}

// Accounts are named by their manifest key (the account's id).
std::optional<AccountSpec> account_spec(const ScriptHost& host, std::string_view name) {
    for (const AccountSpec& a : host.account_specs) {
        if (a.id == name) return a;
    }
    return std::nullopt;
}

bool declares_account(const ScriptHost& host, std::string_view name) { return account_spec(host, name).has_value(); }

bool sign_in_pending(const ScriptHost& host) { return host.signing_in.has_value(); }

EffectiveGrant grant_copy(const ScriptHost& host) { return host.grant; }

SignInKit begin_sign_in(ScriptHost& host, std::uint64_t request_id) {
    host.signing_in = request_id;
    return {host.inbox, host.keychain, host.plugin_id};
}

Result<void> record_sign_in(ScriptHost& host, std::string_view account_id) {
    return store_transaction(host, change::ListAccount{account_secret_name(account_id)});
}

Result<void> record_sign_out(ScriptHost& host, std::string_view account_id) {
    return store_transaction(host, change::ForgetAccount{account_secret_name(account_id)});
}

FetchKit fetch_kit(const ScriptHost& host) { return {host.grant, host.keychain, host.plugin_id, host.inbox}; }

void replace_grant(ScriptHost& host, EffectiveGrant grant) { host.grant = std::move(grant); }

}  // namespace tavrik::script
