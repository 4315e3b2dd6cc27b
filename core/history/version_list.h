#pragma once
// Version lists: one file per note and device under ".tavrik/history/notes", one line per
// kept version. Also the rules for keeping a version and for thinning a long list.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_store.h"

namespace tavrik {

struct ListFile {
    std::string device;
    std::filesystem::path path;

    friend bool operator==(const ListFile&, const ListFile&) = default;
};

// Texts longer than this are not versioned.
inline constexpr std::size_t kMaxVersionedBytes = 4 * 1024 * 1024;
// At most one version per this many seconds, unless forced.
inline constexpr std::uint64_t kVersionSpacing = 300;
// A new patch would sit this deep: the text is kept whole instead.
inline constexpr std::uint64_t kWholeAtDepth = 20;
// A device's list is thinned once it names this many versions.
inline constexpr std::size_t kThinAtVersions = 100;

// "time\tobject\tdigest\tparent", then "\toutside" for another program's text; the parent
// "-" reads as none, and other fields after it are ignored. The device and path of the entry
// are left empty. None for a line that does not read.
std::optional<VersionEntry> parse_list_line(std::string_view line);
std::string format_list_line(std::uint64_t time, std::string_view object, std::string_view digest,
                             const std::optional<std::string>& parent, bool outside = false);

std::filesystem::path list_file_path(const HistoryStore& store, std::string_view note);

// The device part of a list file's name for the note's file name, or none when the entry is
// not a list of that note: "<name>.<device>.log", the name compared ignoring ASCII case.
std::optional<std::string> list_file_device(std::string_view entry_name, std::string_view note_name);

// Every device's list of exactly this path, ordered by device, then path.
std::vector<ListFile> list_files_of(const HistoryStore& store, std::string_view note);

// The indices of the lines that stay when a list with these times (oldest first) is thinned.
std::vector<std::size_t> thin_keep_indices(const std::vector<std::uint64_t>& times,
                                           std::uint64_t now);

// A list's text after thinning. Lines that do not read are kept as they are, in place: a
// newer format or another device may still need them and their objects.
std::string thin_list_text(std::string_view text, std::uint64_t now);

Result<void> thin_list(const HistoryStore& store, std::string_view note, std::uint64_t now);

bool has_history(const HistoryStore& store, std::string_view note);
std::uint64_t history_list_bytes(const HistoryStore& store, std::string_view note);

}  // namespace tavrik
