#include "script/runtime/store_transaction.h"

#include <map>
#include <memory>

#include "core/vault/text_file.h"
#include "fs/atomic_write.h"
#include "plugin/plugin_store.h"
#include "shared/overloaded.h"

namespace tavrik::script {

namespace {

struct StoreLocks {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> by_path;
};

// Leaked on purpose: threads let go at quit may still hold or take a lock.
StoreLocks& store_locks() {
    static StoreLocks* locks = new StoreLocks();
    return *locks;
}

Result<void> apply_change(const StoreTarget& target, Store& store, const StoreChange& change) {
    return std::visit(
        Overloaded{
            [&](const change::SetSecret&) -> Result<void> { return {}; },  // done around the save
            [&](const change::RemoveSecret& c) { return delete_secret(target.secrets, store, c.name); },
            [&](const change::SetSetting& c) -> Result<void> {
                static const std::vector<PluginSetting> none;
                return set_setting_value(store, target.settings ? *target.settings : none, c.key, c.value);
            },
            [&](const change::RemoveData& c) -> Result<void> {
                if (auto it = store.data.find(c.key); it != store.data.end()) store.data.erase(it);
                return {};
            },
            [&](const change::SetData& c) { return store_set(store, c.key, c.value); },
            [&](const change::ListAccount& c) -> Result<void> {
                store.secrets.insert(c.name);
                return {};
            },
            [&](const change::ForgetAccount& c) { return delete_secret(target.secrets, store, c.name); },
        },
        change);
}

}  // namespace

std::unique_lock<std::mutex> lock_store_file(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::string key = (ec ? path : absolute).lexically_normal().string();
    StoreLocks& locks = store_locks();
    std::mutex* file_lock = nullptr;
    {
        std::lock_guard guard(locks.lock);
        auto& slot = locks.by_path[key];
        if (!slot) slot = std::make_unique<std::mutex>();
        file_lock = slot.get();
    }
    return std::unique_lock<std::mutex>(*file_lock);
}

Result<Store> load_store(const std::filesystem::path& path) {
    FsResult<std::string> text = read_text_file(path);
    if (!text) {
        if (text.kind() == FsErrorKind::not_found) return Store{};
        return make_error("its store can't be read: " + text.error());
    }
    Result<Store> store = parse_store(*text);
    if (!store) return make_error("its store can't be read: " + store.error());
    return store;
}

Result<void> save_store(const std::filesystem::path& path, const Store& store) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) return make_error("its store has no folder");
    Result<std::string> text = store_text(store);
    if (!text) return std::move(text).take_error();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return make_error(ec.message());
    FsResult<void> written = atomic_write(path, *text);
    if (!written) return make_error(written.error());
    return {};
}

Result<Store> run_store_transaction(const StoreTarget& target, const StoreChange& change) {
    std::unique_lock<std::mutex> file_lock = lock_store_file(target.store_file);
    Result<Store> loaded = load_store(target.store_file);
    if (!loaded) return loaded;
    Store store = *loaded;

    if (const auto* set = std::get_if<change::SetSecret>(&change)) {
        // The name is saved first, so a secret written is always listed. The secret's own
        // rules are checked before anything is saved, against a store that keeps nothing.
        SecretHandle probe{target.secrets.plugin_id, std::make_shared<MemorySecretStore>()};
        if (auto checked = write_keychain_entry(probe, set->name, set->value); !checked)
            return std::move(checked).take_error();
        store.secrets.insert(set->name);
        if (auto saved = target.save(target.store_file, store); !saved) return std::move(saved).take_error();
        if (auto written = write_keychain_entry(target.secrets, set->name, set->value); !written) {
            // Put the old listing back; the secret was not written.
            (void)target.save(target.store_file, *loaded);
            return std::move(written).take_error();
        }
        return store;
    }

    if (auto applied = apply_change(target, store, change); !applied) return std::move(applied).take_error();
    if (auto saved = target.save(target.store_file, store); !saved) return std::move(saved).take_error();
    return store;
}

}  // namespace tavrik::script
