#pragma once
// PACKAGE inside a plugin package: the list of its files with their sizes and SHA-256
// digests. Reading takes the first failure as its one error; the digests are compared with
// the files by the package check.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

inline constexpr std::string_view kPackageFormat = "tavrik-package 1";

struct PackageEntry {
    std::string sha256;  // as written
    std::uint64_t size = 0;
    std::string path;  // the rest of the line; may hold spaces
    friend bool operator==(const PackageEntry&, const PackageEntry&) = default;
};

struct PackageList {
    std::string id;
    std::string version;
    std::vector<PackageEntry> files;  // in line order
    friend bool operator==(const PackageList&, const PackageList&) = default;
};

// Lines cut at LF, a CR right before it dropped; a last line without LF counts, and a text
// ending in LF has no empty line after it. Nothing else is trimmed.
std::vector<std::string_view> package_lines(std::string_view text);

Result<PackageList> parse_package_list(std::string_view text);

}  // namespace tavrik
