#pragma once
// Notes and folders the user marked hidden, kept in ".tavrik/hidden", one vault path a line.
// A path counts as hidden when it lies within a member: hiding a folder hides what is inside.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tavrik {

inline constexpr std::string_view kHiddenFilePath = ".tavrik/hidden";

class Fs;

using HiddenPaths = std::set<std::string, std::less<>>;

struct DiskPathHash {
    std::size_t operator()(const std::filesystem::path& p) const { return std::filesystem::hash_value(p); }
};
using DiskPathSet = std::unordered_set<std::filesystem::path, DiskPathHash>;

// Never fails: a missing, unreadable or non-UTF-8 file gives the empty set. Waits for queued
// state writes first.
HiddenPaths read_hidden_file(Fs& fs);

// Queues the whole list for the state-file writer and returns at once.
void write_hidden_file(const HiddenPaths& hidden, std::shared_ptr<Fs> fs);

std::string hidden_list_text(const HiddenPaths& hidden);

// Hides or shows exactly the given item; true when the set changed.
bool mark_hidden(HiddenPaths& hidden, const std::filesystem::path& root, const std::filesystem::path& path,
                 bool hide);

// Members at or below the old path follow it to the new one; true when any moved.
bool move_hidden_paths(HiddenPaths& hidden, const std::filesystem::path& root,
                       const std::filesystem::path& old_path, const std::filesystem::path& new_path);

bool is_path_hidden(const HiddenPaths& hidden, const std::filesystem::path& root,
                    const std::filesystem::path& path);

DiskPathSet hidden_disk_paths(const HiddenPaths& hidden, const std::filesystem::path& root);

}  // namespace tavrik
