#include "ui/kit/fonts/font_bytes.h"

#include <mutex>
#include <unordered_map>

#include "fs/disk_file.h"

namespace tavrik {
namespace {

std::optional<FontBytes> read_font(const std::filesystem::path& path) {
    FsResult<std::string> read = read_disk_file(path);
    if (!read || read.value().empty()) return std::nullopt;
    return FontBytes{std::make_shared<const std::string>(std::move(read).value()), path.string()};
}

struct ReadFonts {
    std::mutex mutex;
    std::unordered_map<std::string, FontBytes> by_path;
};

ReadFonts& read_fonts() {
    static auto* table = new ReadFonts;  // lives until the process ends
    return *table;
}

}  // namespace

std::optional<FontBytes> map_font_file(const std::filesystem::path& path) {
    ReadFonts& t = read_fonts();
    std::lock_guard lock(t.mutex);
    if (auto it = t.by_path.find(path.string()); it != t.by_path.end()) return it->second;
    std::optional<FontBytes> read = read_font(path);
    if (read) t.by_path.emplace(path.string(), *read);
    return read;
}

}  // namespace tavrik
