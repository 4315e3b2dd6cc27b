#include "ui/kit/fonts/font_cache.h"

#include <charconv>
#include <mutex>

#include "fs/atomic_write.h"
#include "fs/disk_file.h"

namespace tavrik {
namespace {

struct FontCache {
    std::mutex mutex;
    std::optional<std::filesystem::path> path;  // absent until loaded
    FontCacheMap families;
};

FontCache& font_cache() {
    static auto* cache = new FontCache;  // lives until the process ends
    return *cache;
}

// An unsigned decimal with an optional leading "+", at most `limit`.
std::optional<std::uint64_t> unsigned_field(std::string_view text, std::uint64_t limit) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (err != std::errc() || end != text.data() + text.size() || value > limit) return std::nullopt;
    return value;
}

}  // namespace

std::optional<FontCacheLine> parse_font_cache_line(std::string_view line) {
    const std::size_t a = line.find('\t');
    if (a == std::string_view::npos) return std::nullopt;
    const std::size_t b = line.find('\t', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    const std::size_t c = line.find('\t', b + 1);
    if (c == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint64_t> slot = unsigned_field(line.substr(a + 1, b - a - 1), 3);
    const std::optional<std::uint64_t> index = unsigned_field(line.substr(b + 1, c - b - 1), UINT32_MAX);
    if (!slot || !index) return std::nullopt;
    return FontCacheLine{std::string(line.substr(0, a)), static_cast<std::size_t>(*slot),
                         FontFileEntry{std::string(line.substr(c + 1)), static_cast<std::uint32_t>(*index)}};
}

FontCacheMap parse_font_cache(std::string_view text) {
    FontCacheMap out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (auto parsed = parse_font_cache_line(line)) out[parsed->family][parsed->slot] = std::move(parsed->entry);
    }
    return out;
}

std::string font_cache_text(const FontCacheMap& cache) {
    std::string out;
    for (const auto& [family, slots] : cache) {
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            if (!slots[slot]) continue;
            out += family + '\t' + std::to_string(slot) + '\t' + std::to_string(slots[slot]->index) + '\t' +
                   slots[slot]->path + '\n';
        }
    }
    return out;
}

void read_font_cache(const std::filesystem::path& path) {
    FsResult<std::string> text = read_disk_file(path);
    FontCacheMap families = parse_font_cache(text ? std::string_view(text.value()) : std::string_view{});
    FontCache& c = font_cache();
    std::lock_guard lock(c.mutex);
    c.path = path;
    c.families = std::move(families);
}

std::optional<FontSlots> cached_font_family(std::string_view family) {
    FontCache& c = font_cache();
    std::lock_guard lock(c.mutex);
    if (!c.path) return std::nullopt;
    auto it = c.families.find(std::string(family));
    if (it == c.families.end()) return std::nullopt;
    return it->second;
}

bool remember_font_family(std::string_view family, const FontSlots& slots) {
    FontCache& c = font_cache();
    std::lock_guard lock(c.mutex);
    if (!c.path) return false;
    FontSlots& kept = c.families[std::string(family)];
    if (kept == slots) return false;
    kept = slots;
    // A failed write keeps the old file; the next change tries again.
    return atomic_write(*c.path, font_cache_text(c.families)).ok();
}

}  // namespace tavrik
