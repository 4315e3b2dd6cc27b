#pragma once
// The zip archive files::zip makes: entries stored without compression in the order given,
// names marked UTF-8, every entry dated 1980-01-01 00:00, then the central directory and its
// end record. The data may total what a script can hold (its memory limit), not more.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik::script::api {

struct ZipEntry {
    std::string name;
    std::string data;
};

inline constexpr std::size_t kMaxZipEntries = 10'000;

// The archive, or why it can't be made: too many entries, more data than `max_data_bytes`,
// a name that isn't one in a zip, too long, or given twice.
Result<std::string> stored_zip(std::span<const ZipEntry> parts, std::uint64_t max_data_bytes);

}  // namespace tavrik::script::api
