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

// Refuses truncated bodies, names that are not UTF-8 and bytes left over; names are taken
// as they are (recover_unsafe_names deals with those that are not vault paths). Counts never
// reserve memory ahead.
Result<VaultBody> parse_vault_body(std::string_view plain);

// An entry whose name was not a vault path and the safe name it is kept under.
struct RecoveredName {
    std::string original;
    std::string path;
    bool is_folder = false;

    friend bool operator==(const RecoveredName&, const RecoveredName&) = default;
};

inline constexpr std::string_view kRecoveredFolder = "recovered";

// Renames, in place, every file and folder whose name is not a vault path ("", "..",
// "a\\b.md", "C:x.md", "/abs.md", "a//b.md", "trailing/", control characters) to a free
// name in "recovered/" made from its plain parts, so one odd entry never keeps a vault shut
// and the odd name is never written back.
std::vector<RecoveredName> recover_unsafe_names(VaultBody& body);

// Overwrites every name and content with zeros, then empties the body.
void wipe_vault_body(VaultBody& body);

}  // namespace tavrik
