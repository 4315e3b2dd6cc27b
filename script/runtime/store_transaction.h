#pragma once
// A plugin's store file as its script changes it: one transaction reads the file anew under
// the file's lock, applies one change, writes it back and only then replaces the host's copy.
// The lock is held from the load to the rename and is the same one the application's writers
// of the file take, so a settings save cannot fall between a transaction's load and save.
// A secret's name is saved before the secret is written: a secret never outlives its listing.

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <variant>

#include "core/value/value.h"
#include "plugin/plugin_secrets.h"
#include "plugin/settings/plugin_setting.h"
#include "plugin/store_file.h"
#include "shared/result.h"

namespace tavrik::script {

// The lock of one store file (by its path, made absolute and normal), for as long as the
// returned guard lives. Every writer of a store file takes it around its load and save.
std::unique_lock<std::mutex> lock_store_file(const std::filesystem::path& path);

// The store, or an empty one when the file is missing; "its store can't be read: {why}".
Result<Store> load_store(const std::filesystem::path& path);
// Makes the folder when missing, then replaces the file atomically.
Result<void> save_store(const std::filesystem::path& path, const Store& store);

namespace change {
struct SetSecret { std::string name; std::string value; };
struct RemoveSecret { std::string name; };
struct SetSetting { std::string key; PlainData value; };
struct RemoveData { std::string key; };
struct SetData { std::string key; PlainData value; };
struct ListAccount { std::string name; };    // "account." and the account's id
struct ForgetAccount { std::string name; };
}  // namespace change

using StoreChange = std::variant<change::SetSecret, change::RemoveSecret, change::SetSetting, change::RemoveData,
                                 change::SetData, change::ListAccount, change::ForgetAccount>;

using SaveStore = std::function<Result<void>(const std::filesystem::path& path, const Store& store)>;

// What a transaction works on.
struct StoreTarget {
    std::filesystem::path store_file;
    const std::vector<PluginSetting>* settings = nullptr;
    SecretHandle secrets;
    SaveStore save = save_store;
};

// The saved store, or the error of the failing step; nothing is changed on disk or in the
// secret store by a failed transaction, except that a secret removal that succeeded stays
// removed when the save after it fails (its name stays listed, which is harmless).
Result<Store> run_store_transaction(const StoreTarget& target, const StoreChange& change);

}  // namespace tavrik::script
