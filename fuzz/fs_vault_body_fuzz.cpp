// The decrypted body of an encrypted vault: refused with a message or decoded into names
// that are all vault paths, and a decoded body re-encodes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fs/mem_fs.h"
#include "fs/vault_body.h"
#include "fs/vault_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto body = tavrik::parse_vault_body(bytes);
    if (!body) return 0;
    for (const auto& f : body->files)
        if (!tavrik::is_exact_vault_path(f.path)) std::abort();
    if (tavrik::encode_vault_body(*body) != bytes) std::abort();
    auto tree = tavrik::MemFs::from_body("/fuzz.tvault", *body);
    (void)tree->list(std::nullopt);
    return 0;
}
