#pragma once
// The update feed: the signed channel list and each channel's signed build list under the
// source's base address. A document is believed only when a trusted key signed its exact
// bytes (strict Ed25519), and it is read as JSON only after that. Lists carry no expiry: a
// replayed older list, correctly signed, can still offer its older build.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/feed_records.h"
#include "update/update_source.h"
#include "shared/result.h"
#include "shared/semver.h"

namespace tavrik {

inline constexpr std::size_t kChannelListBytes = 8'192;
inline constexpr std::size_t kBuildListBytes = 262'144;
inline constexpr std::size_t kSignatureBytes = 1'024;
inline constexpr std::size_t kChannelsShown = 16;

struct ChannelEntry {
    std::string name;
    std::optional<std::string> version;
    friend bool operator==(const ChannelEntry&, const ChannelEntry&) = default;
};

// 1 to 32 of a-z, 0-9 and "-".
bool is_channel_name(std::string_view name);

// Precedence first, then build metadata identifier by identifier.
std::strong_ordering compare_with_build(const SemVersion& a, const SemVersion& b);

Result<void> verify_list_signature(std::string_view document, std::string_view signature,
                                   const std::vector<UpdateKey>& keys);
Result<Manifest> parse_build_list(std::string_view document, std::string_view signature,
                                  const std::vector<UpdateKey>& keys);
// The Asset stored under the source's build target.
const FeedAsset* asset_for_this_build(const Manifest& manifest, std::string_view build_target);

Result<std::vector<ChannelEntry>> fetch_channels(const UpdateSource& source);
// The list when it offers this computer a build to install; none when it offers nothing.
Result<std::optional<Manifest>> fetch_build_list(const UpdateSource& source, std::string_view channel,
                                                 std::string_view running);

}  // namespace tavrik
