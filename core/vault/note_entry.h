#pragma once
// One note's record in the note index: what the sidebar, tabs, palette, panels and plugins ask
// about a note without reading it again. Built from the note's text; a pure function, so scan
// workers build entries on their own threads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/vault/link_mentions.h"
#include "core/vault/path_compare.h"
#include "core/vault/rare_text.h"
#include "fs/fs.h"

namespace tavrik {

// The file as it was when its entry was built; a rescan re-reads a note only when this differs.
struct FileStamp {
    std::uint64_t modified_ns = 0;  // last write, nanoseconds since 1970-01-01 UTC
    std::uint64_t size = 0;         // bytes

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct NoteEntry {
    std::optional<FileStamp> stamp;
    std::vector<std::string> tags;   // without "#", front-matter tags first, each once
    std::vector<std::string> links;  // targets as written, sorted by bytes, each once
    // Looks and front matter, which most notes lack, are kept out of line.
    RareText color;
    RareText icon;
    RareText title;
    RareText front_matter;  // the whole block, markers included, when at most 4096 bytes
    // link_digest(links), made by the thread that read them while they are at hand; when not
    // made (links_digested false) the index makes it. Whoever changes links leaves it unmade.
    LinkDigest links_digest;
    bool has_waypoint = false;
    bool edited = false;  // looks or tags were set from an open editor, not read from the file
    bool links_digested = false;
    SharedPath path;
};

inline constexpr std::size_t kMaxKeptFrontMatter = 4096;

// An entry with no stamp and no path; tags come from the text unless given.
NoteEntry build_note_entry(std::string_view text, std::optional<std::vector<std::string>> tags = std::nullopt);

// The key a tag is filed under: leading "#" removed, lower-cased.
std::string tag_key(std::string_view tag);

// From the vault's metadata: none without a modified time or with one before 1970.
std::optional<FileStamp> stamp_of(const FsMeta& meta);
// Straight from the operating system; none when unreadable or older than 1970.
std::optional<FileStamp> disk_stamp_of(const std::filesystem::path& path);

}  // namespace tavrik
