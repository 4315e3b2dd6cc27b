#pragma once
// Font files read whole into shared, read-only buffers. Never memory-mapped: a mapped file
// that is cut short or replaced while in use would kill the process (SIGBUS). A buffer lives
// as long as any font family, atlas build or typesetter still holds it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tavrik {

struct FontBytes {
    std::shared_ptr<const std::string> bytes;
    std::string path;  // where they were read from
    friend bool operator==(const FontBytes& a, const FontBytes& b) { return a.bytes == b.bytes; }
};

// One face: the bytes of its file and its index inside it (0 for a plain font file).
struct FontData {
    FontBytes file;
    std::uint32_t index = 0;
};

// The file's bytes, read once per path and shared (`map_font_file` keeps them in a
// process-wide table); none when it cannot be read or is empty.
std::optional<FontBytes> map_font_file(const std::filesystem::path& path);

}  // namespace tavrik
