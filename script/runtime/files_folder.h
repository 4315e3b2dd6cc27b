#pragma once
// A plugin's files folder: the rules a script's path must meet, the room the folder may take,
// and the operations on it. Every operation walks the path one folder at a time from the
// files folder's own descriptor and never through a link, so a link swapped in meanwhile
// leads nowhere outside. Failures are one text naming the path as the script gave it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik::script {

struct FolderUsage {
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
};

// One running script's record of its plugin's files folder.
struct FilesFolder {
    std::optional<FolderUsage> usage;    // remembered once walked, kept by writes
    std::filesystem::path root;  // need not exist yet
    std::uint64_t room_bytes = 104'857'600;
    std::uint64_t room_entries = 10'000;
    std::uint64_t max_file_bytes = 20'971'520;
};

struct FileEntry {
    std::string name;
    std::uint64_t size = 0;  // 0 for a folder
    bool is_dir = false;
};

// The full path of a script's path in the folder, or why it isn't one.
Result<std::filesystem::path> check_plugin_path(const FilesFolder& folder, std::string_view path);
// Folders first, then by the bytes of their names; links left out. Nothing there: empty.
Result<std::vector<FileEntry>> files_list(FilesFolder& folder, std::string_view path);
// None when nothing is there.
Result<std::optional<std::string>> files_read(FilesFolder& folder, std::string_view path);
Result<bool> files_exists(FilesFolder& folder, std::string_view path);
// A whole write replaces the file atomically (a temporary file beside it, then renamed).
Result<void> files_write(FilesFolder& folder, std::string_view path, std::string_view bytes, bool append);
Result<void> files_remove(FilesFolder& folder, std::string_view path);
Result<void> files_move(FilesFolder& folder, std::string_view from, std::string_view to);
// The remembered counts, or a walk of the folder that becomes them.
FolderUsage files_usage(FilesFolder& folder);
// The full path of a note's kind of file (.md, .markdown, .txt) for a tab to show.
Result<std::filesystem::path> files_open_path(FilesFolder& folder, std::string_view path);

}  // namespace tavrik::script
