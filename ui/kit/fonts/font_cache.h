#pragma once
// The font family cache: which files hold a family's regular, italic, bold and bold italic
// faces, so a chosen family resolves at start-up without scanning the installed fonts. Kept
// process-wide behind a lock and in the file `fonts` of the configuration home: one line per
// face, "family TAB slot TAB face index TAB path". The file is replaced atomically.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavrik {

struct FontFileEntry {
    std::string path;
    std::uint32_t index = 0;
    friend bool operator==(const FontFileEntry&, const FontFileEntry&) = default;
};

// Slots 0 regular, 1 italic, 2 bold, 3 bold italic.
using FontSlots = std::array<std::optional<FontFileEntry>, 4>;
using FontCacheMap = std::unordered_map<std::string, FontSlots>;

struct FontCacheLine {
    std::string family;
    std::size_t slot = 0;
    FontFileEntry entry;
    friend bool operator==(const FontCacheLine&, const FontCacheLine&) = default;
};

// A line without its line feed (a carriage return before it already dropped); none for a line
// that is not one of the cache's.
std::optional<FontCacheLine> parse_font_cache_line(std::string_view line);
FontCacheMap parse_font_cache(std::string_view text);
std::string font_cache_text(const FontCacheMap& cache);

// Loads the file (empty when it cannot be read) and makes it the cache.
void read_font_cache(const std::filesystem::path& path);
// The cached slots of a family, when the cache is loaded and holds it.
std::optional<FontSlots> cached_font_family(std::string_view family);
// Stores the family's slots and rewrites the file, unless the cache is not loaded or already
// holds exactly these. True when the file was written.
bool remember_font_family(std::string_view family, const FontSlots& slots);

}  // namespace tavrik
