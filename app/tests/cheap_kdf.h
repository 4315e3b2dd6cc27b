#pragma once
// Key derivation settings that make a sealed vault in milliseconds, for tests only.

#include "fs/vault_file.h"

namespace tavrik::testing_app {

inline constexpr KdfParams kCheapKdf{64, 1, 1, kKdfArgon2id};

}  // namespace tavrik::testing_app
