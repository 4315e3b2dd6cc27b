#pragma once
// A vault's version store under ".tavrik/history": content-addressed objects, per-note and
// per-device version lists, per-device moves logs and tidying records. Every file is named by
// a disk path under history_root and reached through the vault's Fs as a vault path.
// Holds no mutable state, so any thread may build and use one.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_object.h"
#include "fs/fs.h"
#include "shared/result.h"

namespace tavrik {

struct VersionEntry {
    std::uint64_t time = 0;  // Unix seconds
    std::string object;
    std::string digest;                 // object_id of the version's text
    std::optional<std::string> parent;  // digest of the version it followed
    std::string device;                 // from the name of the list file
    std::string path;                   // the note path whose list held the line
    bool outside = false;               // another program's text, kept before a save wrote over it

    friend bool operator==(const VersionEntry&, const VersionEntry&) = default;
};

struct HistoryStore {
    std::filesystem::path vault_root;
    std::filesystem::path history_root;
    std::string device;
    std::shared_ptr<Fs> fs;

    // Reads and creates nothing. The device must be a plain path component without ".";
    // the callers hand in the device id or "preview".
    static HistoryStore open(std::shared_ptr<Fs> fs, std::string device);

    // The vault path of a disk path under the vault root, or none.
    std::optional<std::string> vault_path(const std::filesystem::path& disk) const;

    Result<std::string> write_object(const HistoryObject& object) const;
    std::optional<HistoryObject> read_object(std::string_view id) const;

    std::vector<VersionEntry> list_versions(std::string_view note) const;
    // True when a version was kept; false when the rules kept nothing. `outside` marks the
    // text as another program's.
    Result<bool> save_version(std::string_view note, std::string_view text, std::uint64_t now,
                              bool force, bool outside = false) const;
    std::optional<std::string> read_version_text(const VersionEntry& entry,
                                                 std::map<std::string, std::string>& cache) const;

    Result<void> record_move(std::string_view old_path, std::string_view new_path,
                             std::uint64_t time) const;
    Result<void> record_trash(std::string_view note, std::uint64_t time) const;
};

using TextCache = std::map<std::string, std::string>;

// Patches above the whole object at the bottom of a readable chain, at most.
inline constexpr std::uint64_t kMaxChainDepth = 80;

// The text of an object, following its patch chain; none for a missing or damaged object, a
// chain deeper than kMaxChainDepth patches or a loop.
std::optional<std::string> resolve_object_text(const HistoryStore& store, std::string_view id,
                                               TextCache& cache, std::uint64_t depth = 0);

}  // namespace tavrik
