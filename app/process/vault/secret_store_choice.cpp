#include "app/process/vault/secret_store_choice.h"

#include "app/process/record/app.h"

namespace tavrik {
namespace {

// The keychain as a SecretStore, for callers that take the interface.
class KeychainSecrets final : public SecretStore {
public:
    explicit KeychainSecrets(std::shared_ptr<KeychainStore> keychain) : keychain_(std::move(keychain)) {}
    Result<std::optional<std::string>> read(std::string_view key) override { return keychain_->get(key); }
    Result<void> write(std::string_view key, std::string_view text) override { return keychain_->set(key, text); }
    Result<void> remove(std::string_view key) override { return keychain_->remove(key); }

private:
    std::shared_ptr<KeychainStore> keychain_;
};

}  // namespace

std::shared_ptr<SecretStore> secret_store(App& app, double now) {
    if (app.preview_mode || !app.keychain) {
        if (!app.preview_secrets) app.preview_secrets = std::make_shared<MemorySecretStore>();
        return app.preview_secrets;
    }
    if (std::optional<std::string> message = app.keychain->take_error()) set_status(app, std::move(*message), now);
    return std::make_shared<KeychainSecrets>(app.keychain);
}

}  // namespace tavrik
