#pragma once
// An unnamed owner-only file that grows by appends and is read in place through a mapping of
// it: what it holds lives in the system's page cache, paged in when read and let go of under
// memory pressure, instead of in the heap. Nobody else can open it by a name, and it is gone
// once closed, or when the process ends however it ends.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

class PagedFile {
public:
    // Made in `folder` (made if missing); the mapping reserves `capacity` bytes of address
    // space, no memory. Appends stop short of leaving the disk less than `keep_free` bytes.
    static Result<std::unique_ptr<PagedFile>> create(const std::filesystem::path& folder, std::uint64_t capacity,
                                                     std::uint64_t keep_free = 0);
    ~PagedFile();
    PagedFile(const PagedFile&) = delete;
    PagedFile& operator=(const PagedFile&) = delete;

    // Appends the bytes at the end, which is kept at a multiple of 8, and returns their offset.
    // On failure (the disk or the capacity full, or the disk's free space down to what is kept
    // free) nothing appended counts and the file holds what it held. Safe from any thread.
    Result<std::uint64_t> append(std::string_view bytes);
    // The bytes appended at `offset`, in place while the file lives.
    const char* at(std::uint64_t offset) const { return base_ + offset; }
    // Whether `p` points into the file's mapping.
    bool holds(const char* p) const { return p >= base_ && p < base_ + capacity_; }
    std::uint64_t size() const;

private:
    PagedFile(int fd, const char* base, std::uint64_t capacity, std::uint64_t keep_free)
        : fd_(fd), base_(base), capacity_(capacity), keep_free_(keep_free) {}

    int fd_;
    const char* base_;
    std::uint64_t capacity_;
    std::uint64_t keep_free_;
    mutable std::mutex mutex_;
    std::uint64_t end_ = 0;
};

// Bytes in place in a paged file's mapping.
struct MappedRange {
    const void* data = nullptr;
    std::size_t size = 0;
};

// True when every page the ranges touch is in memory now; a range that can't be asked about
// counts as in memory.
bool mapped_pages_in(std::span<const MappedRange> ranges);
// Asks the system to read the ranges into memory, without waiting for it.
void read_mapped_ahead(std::span<const MappedRange> ranges);

}  // namespace tavrik
