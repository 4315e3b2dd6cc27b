// Vault-server replies and a kept remote vault's state read from any bytes: no crash, and a
// sync state that reads writes back to a text that reads the same.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "remote/server_records.h"
#include "remote/state_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik::remote;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)read_changes(text);
    (void)read_info(text);
    (void)read_vault_list(text);
    (void)read_version_list(text);
    (void)read_redeemed(text);
    (void)read_remote_json(text);
    if (auto saved = read_saved_json(text)) {
        auto again = read_saved_json(write_saved_json(*saved));
        if (!again || again->nodes != saved->nodes || again->seq != saved->seq || again->role != saved->role)
            std::abort();
    }
    return 0;
}
