// The encrypted vault's head, and opening a body with a fixed key: damage is refused with a
// message, never a crash. With the first byte odd the harness repairs the magic and the
// head check, so the fuzzer reaches the fields behind them.
#include <cstdint>
#include <cstring>
#include <string>

#include "fs/byte_order.h"
#include "fs/prefix_varint.h"
#include "fs/sealed_vault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size >= tavrik::kVaultHeadSize && (data[0] & 1)) {
        std::memcpy(bytes.data(), "tavrik\0v", 8);
        auto version = tavrik::load_le<std::uint16_t>(bytes.data() + 8) % 3;
        tavrik::store_le<std::uint16_t>(bytes.data() + 8, static_cast<std::uint16_t>(version));
        std::size_t checked = version == 2 ? 260 : 236;
        tavrik::store_le<std::uint64_t>(bytes.data() + checked,
                                        tavrik::fnv1a64(std::string_view(bytes).substr(0, checked)));
    }
    auto head = tavrik::parse_vault_head(bytes);
    if (!head) return 0;
    (void)tavrik::encode_vault_head(*head);
    tavrik::VaultKey key{};
    (void)tavrik::unwrap_key(head->passphrase_slot, key);
    (void)tavrik::unseal_vault("/fuzz.tvault", bytes, *head, key);
    return 0;
}
