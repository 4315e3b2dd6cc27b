#include "plugin/plugin_store.h"

#include <algorithm>
#include <optional>

namespace tavrik {

namespace {

bool is_secret(const PluginSetting& setting) {
    const auto* text = std::get_if<TextSetting>(&setting.kind);
    return text && text->secret;
}

std::string setting_secret_name(const PluginSetting& setting) { return "setting." + setting.key; }

}  // namespace

Result<void> store_set(Store& store, std::string_view key, Value value) {
    if (!is_store_key(key)) return make_error("“" + std::string(key) + "” can't be a key: use letters, digits, _, - and .");
    auto it = store.data.find(key);
    std::optional<Value> replaced;
    if (it != store.data.end()) {
        replaced = std::move(it->second);
        it->second = std::move(value);
    } else {
        it = store.data.emplace(std::string(key), std::move(value)).first;
    }
    auto text = store_text(store);
    if (!text || text->size() > kMaxStoreBytes) {
        if (replaced) it->second = std::move(*replaced);
        else store.data.erase(it);
        if (!text) return std::move(text).take_error();
        return make_error("the store is full: it holds up to 1024 KB");
    }
    return {};
}

Result<void> set_setting_value(Store& store, const std::vector<PluginSetting>& settings, std::string_view key,
                               const Value& value) {
    auto setting = std::find_if(settings.begin(), settings.end(), [&](const PluginSetting& s) { return s.key == key; });
    if (setting == settings.end()) return make_error("there's no setting “" + std::string(key) + "”");
    if (is_secret(*setting)) return make_error("“" + std::string(key) + "” is secret: it's kept in the keychain, not the store");
    auto kept = check_setting_value(*setting, value);
    if (!kept) return std::move(kept).take_error();
    store.settings.insert_or_assign(setting->key, std::move(kept).value());
    return {};
}

Value stored_setting_value(const Store& store, const PluginSetting& setting) {
    auto it = store.settings.find(setting.key);
    if (it != store.settings.end())
        if (auto kept = check_setting_value(setting, it->second)) return std::move(kept).value();
    return setting.default_value;
}

Value secret_setting_value(const SecretHandle& handle, const PluginSetting& setting) {
    auto secret = read_secret(handle, setting_secret_name(setting));
    if (secret && secret->has_value())
        if (auto kept = check_setting_value(setting, Value(**secret))) return std::move(kept).value();
    return setting.default_value;
}

Result<void> set_secret_setting(const SecretHandle& handle, Store& store, const PluginSetting& setting, std::string_view text) {
    if (!is_secret(setting)) return make_error("“" + setting.key + "” isn't a secret setting");
    if (text.empty()) return delete_secret(handle, store, setting_secret_name(setting));
    if (auto kept = check_setting_value(setting, Value(std::string(text))); !kept) return std::move(kept).take_error();
    return write_secret(handle, store, setting_secret_name(setting), text);
}

void set_store_version(Store& store, std::string version) { store.version = std::move(version); }

}  // namespace tavrik
