#include "app/process/device_id.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "fs/disk_fs.h"
#include "shared/sip_hash.h"
#include "ui/pages/settings/config_file.h"

namespace tavrik {

std::optional<std::string> valid_device_id(std::string_view text) {
    const char* space = " \t\r\n";
    std::size_t start = text.find_first_not_of(space);
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t end = text.find_last_not_of(space);
    std::string_view id = text.substr(start, end - start + 1);
    if (id.size() != 16) return std::nullopt;
    for (char c : id) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return std::nullopt;
    }
    return std::string(id);
}

std::string make_device_id() {
    // 100-nanosecond units since 1601, as the id's first input.
    constexpr std::uint64_t kUnitsTo1970 = 116444736000000000ull;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto units = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    SipHasher13 hasher;
    hasher.u64(kUnitsTo1970 + static_cast<std::uint64_t>(units < 0 ? 0 : units));
    hasher.u32(static_cast<std::uint32_t>(::getpid()));
    hasher.u64(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hasher.finish()));
    return text;
}

std::string read_or_make_device_id(const std::optional<std::filesystem::path>& config_home) {
    std::string id = make_device_id();
    if (!config_home) return id;
    // A few bytes at most: a folder, a pipe or a device in its place never stops the start.
    FsResult<std::string> text = read_disk_file(*config_home / "device", 4096);
    if (text) {
        if (std::optional<std::string> kept = valid_device_id(*text)) return *kept;
    }
    std::error_code ec;
    std::filesystem::create_directories(*config_home, ec);
    if (text.kind() != FsErrorKind::not_found) {
        // Something else holds the name: kept aside, never deleted; this run uses a new id.
        DiskFs home(*config_home, OutsideLinks::followed);
        std::optional<std::string> aside = move_damaged_aside(home, "device", "device", std::chrono::system_clock::now());
        if (!aside) return id;
        add_config_file_notice("The device file in " + config_home->string() +
                               " couldn't be read, so tavrik made a new one. The old one is kept as " +
                               (*config_home / *aside).string() + ".");
    }
    (void)write_file_atomic(*config_home / "device", id);
    return id;
}

}  // namespace tavrik
