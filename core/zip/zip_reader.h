#pragma once
// A zip archive taken apart in memory with every guard a stranger's archive needs: a cap on
// the file's size, the entry count taken before any entry is opened, reads that stop one byte
// past the unpacked budget, no links (whatever system made the archive), one end record only,
// and only names that are one safe relative path, each at most once and never both a file
// and a folder.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/entry_path.h"

namespace tavrik {

struct ZipReadLimits {
    std::uint64_t max_archive_bytes = 64ull << 20;
    std::size_t max_entries = 2002;    // folder entries count
    std::size_t entries_named = 2000;  // the limit the too-many problem names
    std::uint64_t max_unpacked = 20ull << 20;  // all entries read, together
};

struct ZipFileEntry {
    std::string name;  // raw, as stored
    std::string bytes;
    std::uint32_t mode = 0;  // the Unix mode in the upper half of its attributes; 0 when none
};

// The file entries in archive order (folder entries dropped), or the problems (never empty).
using ZipEntriesOrProblems = std::variant<std::vector<ZipFileEntry>, std::vector<std::string>>;

// A further test of an entry's name, after the path rule: none, or its problem.
using ZipNameCheck = std::function<std::optional<std::string>(std::string_view name)>;

// Fatal problems end the read with that one problem: a file over the size cap; an archive
// that can't be opened or read, is inconsistent, has a name twice or more than one end
// record ("it isn't a package tavrik can read: " and why, mostly libzip's text); too many
// entries; more than the unpacked budget. Entry problems (a folder with something in it, a
// link, a name that isn't a safe path or that `check` refuses, a name that is a file and a
// folder) are gathered over the whole archive; an entry with a problem isn't read.
ZipEntriesOrProblems read_zip(std::string_view archive, const ZipReadLimits& limits = {},
                              const ZipNameCheck& check = {});

}  // namespace tavrik
