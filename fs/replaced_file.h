#pragma once
// A file a whole-file write is about to replace, held open past the rename. A program that had
// it open to write in place (emptied, then written) and writes after the rename writes into
// this file, which no name leads to any more: whoever replaced it looks at it for a while
// after, to take that text in.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "fs/fs.h"

namespace tavrik {

class ReplacedFile {
public:
    // The regular file at path now, links followed; none when there is none, it can't be
    // opened for reading, or 64 are held already.
    static std::optional<ReplacedFile> open(const std::filesystem::path& path);

    ReplacedFile(ReplacedFile&& other) noexcept;
    ReplacedFile& operator=(ReplacedFile&& other) noexcept;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    ~ReplacedFile();

    struct Now {
        // Its last write (nanoseconds since 1970) and length; none before 1970.
        std::optional<std::pair<std::uint64_t, std::uint64_t>> modified_and_size;
        // No name leads to it any more: what is written into it is in no file.
        bool nameless = false;
    };
    // Both from one look; none when it can't be asked.
    std::optional<Now> now() const;
    // Its last write and length as it was when opened.
    const std::optional<std::pair<std::uint64_t, std::uint64_t>>& opened_as() const { return opened_as_; }
    // Its whole content, from the start.
    FsResult<std::string> read(std::uint64_t max_bytes) const;

private:
    ReplacedFile(int fd, std::filesystem::path path);
    int fd_ = -1;
    std::filesystem::path path_;  // for errors: where it was
    std::optional<std::pair<std::uint64_t, std::uint64_t>> opened_as_;
};

}  // namespace tavrik
