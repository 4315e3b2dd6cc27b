#pragma once
// signers.toml: a plugin's signers log, the signed changes, oldest first, that say which
// Ed25519 keys may sign its updates. This reads and writes the file; whether the log holds
// together (numbering, links, signatures) is the signers log check's.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

inline constexpr std::string_view kSignersFileName = "signers.toml";

// The header of every written signers.toml, its comment lines and an empty line.
inline constexpr std::string_view kSignersHeader =
    "# Who may sign this plugin's updates. Each change is signed by a key that could\n"
    "# sign them when it was made; tavrik plugin signers makes them. It's packed\n"
    "# with the plugin: keep it with its source.\n"
    "\n";

enum class Kind : std::uint8_t { Add, Remove };

// "add" or "remove".
std::string_view kind_name(Kind kind);

struct Change {
    std::uint64_t seq = 0;  // 1 for the first change
    Kind change = Kind::Add;
    std::string key;   // the key added or removed
    std::string by;    // the key that signed the change
    std::string prev;  // the digest of the change before; empty in the first
    std::string sig;
    friend bool operator==(const Change&, const Change&) = default;
};

struct SignersLog {
    std::vector<Change> changes;  // the file's `change` tables
    friend bool operator==(const SignersLog&, const SignersLog&) = default;
};

// "signers.toml: " and the reader's rendered message (its place, the line, the message).
Result<SignersLog> parse_signers_log(std::string_view text);

// The folder's signers.toml: none when the folder has no such file.
Result<std::optional<SignersLog>> read_signers_file(const std::filesystem::path& plugin_folder);

// The whole file: the header, then the changes; an error when the log can't be written
// (a number beyond TOML's integers, a text that isn't UTF-8), so the file is kept.
Result<std::string> signers_text(const SignersLog& log);

}  // namespace tavrik
