#pragma once
// The secret store handed to whoever asks (plugin scripts, the plugin pages, server clients):
// in a preview an in-memory store of its own; otherwise the application's keychain, after its
// pending message for the user, if any, has been made the status line.

#include <memory>

#include "core/secrets/secret_store.h"

namespace tavrik {

struct App;

std::shared_ptr<SecretStore> secret_store(App& app, double now);

}  // namespace tavrik
