#pragma once
// Where this build learns of new builds: the feed's base address, the Ed25519 keys its lists
// must be signed by and the channel the build was published on, all fixed when the program is
// built. A build whose key text gives no usable key has no update source and never looks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/http_agent.h"

namespace tavrik {

using UpdateKey = std::array<std::uint8_t, 32>;

struct UpdateSettings {
    std::string base;
    std::string keys;  // 64 hex digits each, separated by commas or white space
    std::string own_channel;
    std::string build_target;     // this platform's name in a build list
    std::string program_version;  // for the user agent and the comparison
    std::string ca_file;          // trust roots other than the system's (tests)
    HttpLimits limits;
};

struct UpdateSource {
    std::string base;  // trimmed, without trailing "/"
    std::vector<UpdateKey> trusted_keys;  // never empty
    std::string own_channel;
    std::string build_target;
    std::string program_version;
    std::string ca_file;
    HttpLimits limits;
};

// The settings this program was built with.
UpdateSettings build_update_settings(std::string_view program_version);

// Pieces of exactly 32 bytes of hex that are Ed25519 points, in order; the rest dropped.
std::vector<UpdateKey> parse_trusted_keys(std::string_view text);

std::optional<UpdateSource> update_source_config(const UpdateSettings& settings);

// The HTTP client of the source's requests: "tavrik/{version}", its trust roots and limits.
HttpAgent source_agent(const UpdateSource& source);

}  // namespace tavrik
