#include "app/process/vault/system_keychain.h"

#include <libsecret/secret.h>

#include "app/process/logging/log.h"
#include "fs/vault_file.h"

namespace tavrik {
namespace {

const SecretSchema* schema() {
    static const SecretSchema kSchema = {
        "org.tavrik.Secret",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}

// The error's message, freed; never the secret.
std::string take_message(GError* error) {
    std::string text = error && error->message ? error->message : "the secret service didn't answer";
    if (error) g_error_free(error);
    return text;
}

class SecretServiceStore final : public SecretStore {
public:
    Result<std::optional<std::string>> read(std::string_view key) override {
        const std::string account(key);
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
        if (error) return Error{take_message(error)};
        if (!found) return std::optional<std::string>();
        std::optional<std::string> text{std::string(found)};
        secret_password_free(found);  // wipes the service's copy
        return text;
    }

    Result<void> write(std::string_view key, std::string_view text) override {
        const std::string account(key);
        std::string secret(text);
        const std::string label = "tavrik: " + account;
        GError* error = nullptr;
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                           secret.c_str(), nullptr, &error, "account",
                                                           account.c_str(), nullptr);
        wipe(secret.data(), secret.size());
        if (error || !stored) return Error{take_message(error)};
        return {};
    }

    Result<void> remove(std::string_view key) override {
        const std::string account(key);
        GError* error = nullptr;
        (void)secret_password_clear_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
        if (error) return Error{take_message(error)};
        return {};
    }
};

}  // namespace

KeychainBackend system_keychain() {
    auto store = std::make_shared<SecretServiceStore>();
    // One look-up of an entry nobody writes tells whether a secret service answers.
    if (Result<std::optional<std::string>> probe = store->read("tavrik/probe"); !probe) {
        log_at(LogLevel::Warn, "tavrik_app::app", "The system keychain can't be reached: " + probe.error());
        return unreachable_keychain(probe.error());
    }
    return KeychainBackend{std::move(store), std::nullopt};
}

}  // namespace tavrik
