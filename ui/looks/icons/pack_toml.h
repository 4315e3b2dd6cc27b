#pragma once
// The settings file `pack.toml` of an icon pack, read with the TOML reader of plugin/toml.
// Every key is optional; keys other than `name`, `tint` and `files` are ignored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/result.h"

namespace tavrik {

// A `[files]` value: an icon's name, or a table with optional `icon` and `color` texts.
struct FileLook {
    std::optional<std::string> icon;
    std::optional<std::string> color;
    friend bool operator==(const FileLook&, const FileLook&) = default;
};

struct PackToml {
    std::optional<std::string> name;  // when `name` is a string
    std::optional<bool> tint;         // when `tint` is a boolean
    bool has_files = false;
    bool files_is_table = false;
    // The `[files]` entries in byte order of their keys; an entry that is not a FileLook holds
    // the reader's message.
    std::vector<std::pair<std::string, Result<FileLook>>> files;
};

// The largest pack.toml that is read.
inline constexpr std::size_t max_pack_toml_bytes = std::size_t{1} << 20;

// The TOML reader's message (with line and column) when the text is not TOML.
Result<PackToml> read_pack_toml(std::string_view text);

}  // namespace tavrik
