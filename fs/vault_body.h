#pragma once
// The decoded body of an encrypted vault: every file with its bytes and every folder.
// An in-memory tree is built from it and snapshotted back into it.

#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct VaultBodyFile {
    std::string path;     // vault path
    std::string content;  // bytes

    friend bool operator==(const VaultBodyFile&, const VaultBodyFile&) = default;
};

struct VaultBody {
    std::vector<VaultBodyFile> files;  // in path order when made by a snapshot
    std::vector<std::string> folders;

    friend bool operator==(const VaultBody&, const VaultBody&) = default;
};

// The plain body: u64 file count, per file u32 path length, path, u64 length, content;
// u64 folder count, per folder u32 length and path. Little-endian.
std::string encode_vault_body(const VaultBody& body);

// Refuses truncated bodies, names that are not UTF-8, names that are not vault paths and
// bytes left over. Counts never reserve memory ahead.
Result<VaultBody> parse_vault_body(std::string_view plain);

}  // namespace tavrik
