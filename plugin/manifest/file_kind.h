#pragma once
// File kinds: the one table that sorts files that are not notes, boards, drawings or
// pictures into seven kinds by extension (or by a few whole file names).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

enum class FileKind : std::uint8_t { Code, Shell, Data, Text, Archive, Sound, Film };

// "code", "shell", "data", "text", "archive", "sound", "film".
std::string_view file_kind_label(FileKind kind);
// Code, shell, data and text: what a plugin's view for text may open.
bool is_text_kind(FileKind kind);

// The key of the path's file name: its extension, or one of the whole names gemfile,
// rakefile, justfile, makefile, dockerfile (any letter case) when it has no dot.
std::optional<std::string_view> file_kind_key(std::string_view path);
std::optional<FileKind> kind_of_extension(std::string_view key);
// The kind's name, else the lower-cased key or file name.
std::string file_kind_name(std::string_view path);
std::string file_kind_key_lower(std::string_view path);
// The index of the opener to use: "app" means none (tavrik opens it itself).
std::optional<std::size_t> choose_opener(const std::optional<std::string>& choice,
                                         const std::vector<std::string>& candidates);

}  // namespace tavrik
