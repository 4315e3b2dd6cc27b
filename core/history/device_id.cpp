#include "core/history/device_id.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/history/history_fields.h"
#include "fs/disk_fs.h"
#include "fs/prefix_varint.h"

namespace tavrik {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string new_device_id() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string seed = std::to_string(now) + ":" + std::to_string(ticks) + ":" +
                             std::to_string(static_cast<long long>(::getpid()));
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(fnv1a64(seed)));
    return out;
}

void write_atomically(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    (void)atomic_write(file, text);  // an unwritten id is made again next time
}

}  // namespace

std::optional<std::string> parse_device_id(std::string_view file_text) {
    while (!file_text.empty() && is_space(file_text.front())) file_text.remove_prefix(1);
    while (!file_text.empty() && is_space(file_text.back())) file_text.remove_suffix(1);
    if (file_text.size() != 16) return std::nullopt;
    for (char c : file_text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return std::nullopt;
    }
    return std::string(file_text);
}

std::string load_device_id(const std::filesystem::path& device_file) {
    {
        std::ifstream in(device_file, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            if (auto id = parse_device_id(text.str())) return *id;
        }
    }
    std::string id = new_device_id();
    write_atomically(device_file, id);
    return id;
}

}  // namespace tavrik
