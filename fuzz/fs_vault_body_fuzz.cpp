// The decrypted body of an encrypted vault: refused with a message or decoded, names as they
// are, into a body that re-encodes to the same bytes; opening's recovery then leaves only
// vault paths, each recovered name free, and the tree builds from it.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "fs/mem_fs.h"
#include "fs/vault_body.h"
#include "fs/vault_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto body = tavrik::parse_vault_body(bytes);
    if (!body) return 0;
    if (tavrik::encode_vault_body(*body) != bytes) std::abort();
    const auto recovered = tavrik::recover_unsafe_names(*body);
    for (const auto& f : body->files)
        if (!tavrik::is_exact_vault_path(f.path)) std::abort();
    for (const auto& d : body->folders)
        if (!tavrik::is_exact_vault_path(d)) std::abort();
    // A recovered entry never lands on a name another entry holds.
    std::multiset<std::string, std::less<>> names;
    for (const auto& f : body->files) names.insert(f.path);
    for (const auto& d : body->folders) names.insert(d);
    for (const auto& r : recovered)
        if (r.path == r.original || names.count(r.path) != 1) std::abort();
    auto tree = tavrik::MemFs::from_body("/fuzz.tvault", *body);
    (void)tree->list(std::nullopt);
    return 0;
}
