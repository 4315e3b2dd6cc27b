// The encrypted vault's head, and opening a body with a fixed key: damage is refused with a
// message, never a crash. The first bytes are the head; the key is all zero.
#include <cstdint>
#include <string_view>

#include "fs/sealed_vault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto head = tavrik::parse_vault_head(bytes);
    if (!head) return 0;
    (void)tavrik::encode_vault_head(*head);
    tavrik::VaultKey key{};
    (void)tavrik::unwrap_key(head->passphrase_slot, key);
    (void)tavrik::unseal_vault("/fuzz.tvault", bytes, *head, key);
    return 0;
}
