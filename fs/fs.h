#pragma once
// The vault file-system interface. Every subsystem reaches a vault's files through one
// shared Fs, with vault paths (fs/vault_path.h); only the disk edge sees disk paths.
// Implementations: DiskFs, MemFs, SealedFs and the remote vault's file system.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "fs/fs_error.h"

namespace tavrik {

class SealedVault;     // fs/sealed_vault.h
class RemoteVaultOps;  // the remote vault's operations, defined by the remote subsystem

using FsTime = std::chrono::system_clock::time_point;

// Nanoseconds since 1970-01-01 UTC; 0 for times before it.
std::uint64_t unix_nanos(FsTime time);

struct FsMeta {
    std::uint64_t len = 0;
    std::optional<FsTime> modified;
    std::optional<FsTime> created;
    bool offline = false;  // content not present on this computer (a cloud placeholder)
    bool is_dir = false;   // a real folder, not a link to one
};

struct WatchSpec {
    std::filesystem::path folder;
    std::optional<std::filesystem::path> file;  // only this file inside folder matters
    bool recursive = false;
};

struct ListEntry {
    std::string name;
    bool is_dir = false;   // a link to a folder is not a folder here
    bool is_link = false;
    // Nothing a vault can read: a pipe, a device or a socket, or a link that leads out of the
    // vault or to nothing.
    bool is_unreadable = false;
};

// Paths are vault paths; bytes travel as std::string (any bytes, not necessarily UTF-8).
// One Fs is shared between threads, so every implementation is thread-safe.
class Fs {
public:
    virtual ~Fs() = default;

    virtual const std::filesystem::path& root() const = 0;
    // True when every vault path maps to a real file at disk_path_of(root(), path).
    virtual bool is_on_disk() const = 0;
    virtual std::optional<WatchSpec> watch_spec() const = 0;
    // A readable, seekable stream positioned at the start of the file.
    virtual FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) = 0;
    virtual FsResult<std::string> read(std::string_view path) = 0;
    // The file's metadata, and its bytes into `bytes` (replacing what it held, keeping its
    // room): the metadata is the file's as it was just before its bytes were read, from the
    // same opening where the file system allows. A file over max_bytes is not read
    // (larger_than); without read_offline, neither is one its metadata marks offline (bytes
    // left empty). By default metadata() then read().
    virtual FsResult<FsMeta> read_with_meta(std::string_view path, std::string& bytes, std::uint64_t max_bytes,
                                            bool read_offline = true);
    // read_with_meta() of each path in turn, each file's answer and bytes handed to `take(i,
    // answer, bytes)` before the next is read (take may move the bytes out). A file system that
    // can open its root once for them all does; by default read_with_meta() of each.
    using EachRead = std::function<void(std::size_t, FsResult<FsMeta>, std::string&)>;
    virtual void read_each_with_meta(std::span<const std::string_view> paths, std::uint64_t max_bytes,
                                     const EachRead& take, bool read_offline = true);
    // Creates or replaces the file; parent folders are made; readers never see half a file.
    virtual FsResult<void> write(std::string_view path, std::string_view bytes) = 0;
    // Fails with already_exists when something is at the path, leaving it unchanged.
    virtual FsResult<void> create_new(std::string_view path, std::string_view bytes) = 0;
    virtual FsResult<void> append(std::string_view path, std::string_view bytes) = 0;
    // The folder's direct children (none = the root), each once, in no promised order.
    virtual FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) = 0;
    // Links are followed.
    virtual FsResult<FsMeta> metadata(std::string_view path) = 0;
    // metadata() of entries of one folder ("" for the root), in order: `names` are single
    // names. By default metadata() of each path.
    virtual std::vector<FsResult<FsMeta>> metadata_in(std::string_view folder, std::span<const std::string_view> names);
    // Never fails: any error counts as nothing there (a dangling link exists).
    virtual bool exists(std::string_view path) = 0;
    // Exactly one folder; fails when something is already at the path.
    virtual FsResult<void> create_dir(std::string_view path) = 0;
    // The folder and its missing ancestors; succeeds when it exists already.
    virtual FsResult<void> create_dir_all(std::string_view path) = 0;
    // Moves a file or folder; the target's parents are made; a target file is replaced.
    virtual FsResult<void> rename(std::string_view from, std::string_view to) = 0;
    // Moves a file or folder, failing with already_exists when something is at the target,
    // which stays unchanged; the check and the move are one step. File systems that cannot
    // promise that refuse every such move.
    virtual FsResult<void> rename_new(std::string_view from, std::string_view to);
    // Deletes a file, or a folder with everything in it.
    virtual FsResult<void> remove(std::string_view path) = 0;
    virtual std::optional<std::filesystem::path> disk_path(std::string_view path) = 0;
    virtual std::shared_ptr<SealedVault> as_sealed() = 0;
    // Pushes pending state to the backing store (an encrypted vault seals its file).
    virtual FsResult<void> flush() = 0;
    virtual RemoteVaultOps* as_remote() = 0;
};

}  // namespace tavrik
