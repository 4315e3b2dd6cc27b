#include "update/update_source.h"

#include <sodium.h>

#include <algorithm>

#include "shared/hex.h"
#include "shared/white_space.h"

namespace tavrik {
namespace {

// The name under which a build list lists this platform's build.
constexpr std::string_view BUILD_TARGET = TAVRIK_BUILD_TARGET;

}  // namespace

UpdateSettings build_update_settings(std::string_view program_version) {
    return UpdateSettings{TAVRIK_UPDATE_BASE, TAVRIK_UPDATE_KEYS, TAVRIK_UPDATE_CHANNEL, std::string(BUILD_TARGET),
                          std::string(program_version), {}, {}};
}

std::vector<UpdateKey> parse_trusted_keys(std::string_view text) {
    std::vector<UpdateKey> keys;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(", \t\r\n", at), text.size());
        const std::string_view piece = text.substr(at, end - at);
        at = end + 1;
        if (piece.empty()) continue;
        std::optional<std::vector<std::uint8_t>> bytes = hex_decode(piece);
        if (!bytes || bytes->size() != 32 || crypto_core_ed25519_is_valid_point(bytes->data()) != 1) continue;
        UpdateKey key;
        std::copy(bytes->begin(), bytes->end(), key.begin());
        keys.push_back(key);
    }
    return keys;
}

std::optional<UpdateSource> update_source_config(const UpdateSettings& settings) {
    std::vector<UpdateKey> keys = parse_trusted_keys(settings.keys);
    if (keys.empty()) return std::nullopt;
    std::string base(trim_unicode_white(settings.base));
    while (base.ends_with('/')) base.pop_back();
    return UpdateSource{std::move(base), std::move(keys), settings.own_channel, settings.build_target,
                        settings.program_version, settings.ca_file, settings.limits};
}

HttpAgent source_agent(const UpdateSource& source) {
    return HttpAgent{"tavrik/" + source.program_version, source.ca_file, source.limits};
}

}  // namespace tavrik
