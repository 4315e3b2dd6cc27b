#pragma once
// A zip archive written in memory, byte for byte the same for the same entries: every entry
// Deflate at level 6, dated 1980-01-01 00:00, made by Unix with mode 0100644, names flagged
// UTF-8, no extra fields, no Zip64 and no folder entries.

#include <span>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct ZipWriteEntry {
    std::string_view name;   // the entry's path, folders joined with "/"
    std::string_view bytes;  // its contents
};

// Writes the entries in the order given. Fails when the archive would need Zip64 (more than
// 65,535 entries, a size or offset at 4 GiB or above) or a name is empty or too long.
Result<std::string> write_zip(std::span<const ZipWriteEntry> entries);

}  // namespace tavrik
