#pragma once
// Vault paths: relative texts with "/" between plain components, used by every file
// operation. disk_path_of and vault_path_of are the only crossings to disk paths.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fs/fs_error.h"

namespace tavrik {

// Not empty, not "." or "..", and free of "\", ":" and C0 control characters (NUL included:
// the system would cut the path there).
bool is_plain_component(std::string_view text);

// Whether the text holds a C0 control character (U+0000 to U+001F).
bool has_control_character(std::string_view text);
// Fails with invalid_input for a path holding a control character; every file system checks
// this before a path reaches the system or a store.
FsResult<void> refuse_control_characters(std::string_view path);
// Fails with invalid_input ("“path” isn't a plain path") for a path that could name the root
// or climb out of it: empty, absolute, or with an empty, "." or ".." component. Every file
// system checks this, after refuse_control_characters, before it touches anything.
FsResult<void> refuse_non_plain_path(std::string_view path);
// Both checks in that order: the one gate for a path handed to a file system.
FsResult<void> check_fs_path(std::string_view path);

// The vault path a typed or stored text denotes: trimmed, leading "./" and outer "/" removed.
std::optional<std::string> normalize_vault_path(std::string_view text);

// Whether normalize_vault_path would give a path; allocates nothing.
bool is_vault_path(std::string_view text);

// Whether the text already is a vault path as it stands: plain components between single
// "/", with nothing to trim or strip. Names read from elsewhere are held to this.
bool is_exact_vault_path(std::string_view text);

// base + "/" + the normalised text; none when the text is refused. The base is not examined.
std::optional<std::string> join_vault_path(std::string_view base, std::string_view text);

std::string_view file_name_of(std::string_view path);
// Before the last "." of the file name (".gitignore" gives ""); the whole name without a dot.
std::string_view file_stem_of(std::string_view path);
// After the last "." of the file name; none without a dot or with a dot at the end.
std::optional<std::string_view> extension_of(std::string_view path);
std::optional<std::string> parent_of(std::string_view path);
// Whether a folder or the file on the path starts with "." (kept out of sync and search).
bool has_hidden_component(std::string_view path);

// Trusts its input: a text that is not a vault path gives a meaningless disk path.
std::filesystem::path disk_path_of(const std::filesystem::path& root, std::string_view path);

// The vault path of a disk path below root, compared component by component and exactly;
// none for the root itself, for paths outside it and for non-plain components.
std::optional<std::string> vault_path_of(const std::filesystem::path& root,
                                         const std::filesystem::path& disk_path);
// The same for a disk path's text, read as std::filesystem::path reads it, without making one.
std::optional<std::string> vault_path_of_text(const std::filesystem::path& root, std::string_view disk_path);

// A disk path component as text, invalid UTF-8 sequences replaced by U+FFFD.
std::string path_component_text(const std::filesystem::path& component);

}  // namespace tavrik
