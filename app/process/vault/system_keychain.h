#pragma once
// The system keychain: the freedesktop secret service through libsecret. Entries are stored
// under the attribute "account" set to the entry's key, in the default collection. When no
// secret service answers, the backend keeps entries in memory only, with a message saying so.
// Secret texts are never logged.

#include "core/secrets/secret_store.h"

namespace tavrik {

// Asks the secret service once; the in-memory substitute with its message when it can't be reached.
KeychainBackend system_keychain();

}  // namespace tavrik
