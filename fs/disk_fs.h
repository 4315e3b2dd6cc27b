#pragma once
// The vault file system over a folder on disk, and the checks that keep a disk path inside
// the vault. No handles, no caches: one DiskFs is shared between threads.

#include <atomic>
#include <utility>

#include "fs/fs.h"

namespace tavrik {

// The state folder inside every vault.
inline constexpr std::string_view kStateFolder = ".tavrik";

// Moves a file or folder on the disk, failing with already_exists (and changing nothing) when
// something is at the target.
FsResult<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether links that lead out of the root are followed: never in a vault, which anyone could
// hand over; in the configuration home, whose files a user may link to where they keep them.
enum class OutsideLinks { refused, followed };

class DiskFs final : public Fs {
public:
    // A root that is a folder now, or is seen by a write or a listing later, is one the vault
    // has: should it go (renamed, moved or deleted), writes fail rather than make it again. A
    // root not made yet is made by the first write into it.
    explicit DiskFs(std::filesystem::path root, OutsideLinks outside = OutsideLinks::refused);

    const std::filesystem::path& root() const override { return root_; }
    bool is_on_disk() const override { return true; }
    std::optional<WatchSpec> watch_spec() const override;
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override;
    FsResult<std::string> read(std::string_view path) override;
    // One opening: the metadata from its descriptor, then the bytes straight into `bytes`.
    FsResult<FsMeta> read_with_meta(std::string_view path, std::string& bytes, std::uint64_t max_bytes,
                                    bool read_offline = true) override;
    // Reads open only regular files, never block on a pipe or a device, and follow links
    // only while they stay inside the vault (unless OutsideLinks::followed). No path with a
    // "." or ".." component is used. Every operation resolves the folders of its path
    // beneath the root: a link on the way that leads out is refused ("… leads out of the
    // vault"), and removing or moving a link moves or removes the link itself.
    // Writes below the state folder are confined (a link on the way is refused); other
    // writes follow a link at the target and replace what it points at, when that is inside
    // the vault.
    FsResult<void> write(std::string_view path, std::string_view bytes) override;
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override;
    FsResult<void> append(std::string_view path, std::string_view bytes) override;
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override;
    FsResult<FsMeta> metadata(std::string_view path) override;
    // The folder resolved beneath the root once, then each plain file's metadata through it; a
    // link, or a name that is no single plain name, goes through metadata().
    void read_each_with_meta(std::span<const std::string_view> paths, std::uint64_t max_bytes,
                             const EachRead& take, bool read_offline = true) override;
    std::vector<FsResult<FsMeta>> metadata_in(std::string_view folder, std::span<const std::string_view> names) override;
    bool exists(std::string_view path) override;
    FsResult<void> create_dir(std::string_view path) override;
    FsResult<void> create_dir_all(std::string_view path) override;
    FsResult<void> rename(std::string_view from, std::string_view to) override;
    FsResult<void> rename_new(std::string_view from, std::string_view to) override;
    FsResult<void> remove(std::string_view path) override;
    std::optional<std::filesystem::path> disk_path(std::string_view path) override;
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    // Parent folders of a write, confined when the path lies in the state folder.
    FsResult<void> prepare_write(std::string_view path, bool last_may_be_link);
    // Makes the folder and those above it, each resolved beneath the root (links leading out
    // refused); the root itself when it was never there. "" makes only the root.
    FsResult<void> make_folders_beneath(std::string_view path);
    // The root, made when it never was there; an error when it was and is gone.
    FsResult<void> ensure_root();
    // A move's checks: the source confined when in the state folder, the target prepared.
    FsResult<void> prepare_move(std::string_view from, std::string_view to);

    // A read's descriptor, or -1 with errno (EXDEV for a link out of the root).
    int open_for_reading(std::string_view path, const std::filesystem::path& disk) const;

    std::filesystem::path root_;
    OutsideLinks outside_;
    std::atomic<bool> root_seen_{false};  // the root has been a folder while this was open
};

// Refuses a path outside root ("{} isn't inside {}"), a link anywhere below root, the
// target included ("{} is a link"), and non-plain components ("{} isn't a plain path").
// Looks only: nothing is made.
FsResult<void> check_confined(const std::filesystem::path& root, const std::filesystem::path& path);

// check_confined, then makes the path's parent folders below the root. The root must be a
// folder: a vault folder moved away or deleted is not made again ("the folder {} is gone").
FsResult<void> prepare_confined(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace tavrik
