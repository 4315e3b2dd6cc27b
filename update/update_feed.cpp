#include "update/update_feed.h"

#include <sodium.h>

#include <algorithm>

#include "shared/hex.h"
#include "shared/utf8.h"
#include "shared/white_space.h"

namespace tavrik {
namespace {

// The document and its signature (read as text, invalid UTF-8 replaced).
Result<std::pair<std::string, std::string>> fetch_signed(const UpdateSource& source, const std::string& address,
                                                         std::size_t max_bytes) {
    const HttpAgent agent = source_agent(source);
    Result<std::string> document = update_http_agent(agent, address, max_bytes);
    if (!document) return std::move(document).take_error();
    Result<std::string> signature = update_http_agent(agent, address + ".sig", kSignatureBytes);
    if (!signature) return std::move(signature).take_error();
    return std::pair{std::move(*document), lossy_utf8(*signature)};
}

// Build metadata compared as precedence compares pre-releases.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
    SemVersion x, y;
    x.pre = std::string(a);
    y.pre = std::string(b);
    if (a.empty() || b.empty()) return !a.empty() <=> !b.empty();
    return compare_versions(x, y);
}

}  // namespace

bool is_channel_name(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::strong_ordering compare_with_build(const SemVersion& a, const SemVersion& b) {
    if (std::strong_ordering order = compare_versions(a, b); order != 0) return order;
    return compare_identifiers(a.build, b.build);
}

Result<void> verify_list_signature(std::string_view document, std::string_view signature,
                                   const std::vector<UpdateKey>& keys) {
    std::optional<std::vector<std::uint8_t>> bytes = hex_decode(trim_unicode_white(signature));
    if (!bytes) return make_error("that isn't hex");
    if (bytes->size() != crypto_sign_BYTES) return make_error("its signature isn't 64 bytes");
    // libsodium's verification is the strict one: s below the order, R and the key of no small
    // order, and no cofactor.
    for (const UpdateKey& key : keys)
        if (crypto_sign_verify_detached(bytes->data(), reinterpret_cast<const unsigned char*>(document.data()),
                                        document.size(), key.data()) == 0)
            return {};
    return make_error("its signature isn't by a key this build trusts");
}

Result<Manifest> parse_build_list(std::string_view document, std::string_view signature,
                                  const std::vector<UpdateKey>& keys) {
    if (Result<void> signed_ok = verify_list_signature(document, signature, keys); !signed_ok)
        return std::move(signed_ok).take_error();
    Result<Manifest> manifest = read_manifest(document);
    if (!manifest) return make_error("it doesn't read as a list of builds: " + manifest.error());
    if (Result<SemVersion> version = parse_version(manifest->version); !version)
        return make_error("its version \u201c" + manifest->version + "\u201d isn't one: " + version.error());
    return manifest;
}

const FeedAsset* asset_for_this_build(const Manifest& manifest, std::string_view build_target) {
    auto found = manifest.assets.find(std::string(build_target));
    return found == manifest.assets.end() ? nullptr : &found->second;
}

Result<std::vector<ChannelEntry>> fetch_channels(const UpdateSource& source) {
    Result<std::pair<std::string, std::string>> got = fetch_signed(source, source.base + "/channels.json", kChannelListBytes);
    if (!got) return std::move(got).take_error();
    if (Result<void> signed_ok = verify_list_signature(got->first, got->second, source.trusted_keys); !signed_ok)
        return std::move(signed_ok).take_error();
    Result<Published> published = read_published(got->first);
    if (!published) return make_error("its channels aren't a list: " + published.error());
    std::vector<std::string> names;
    for (const std::string& name : published->channels)
        if (is_channel_name(name) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    const auto rank = [&](const std::string& name) {
        auto at = std::find(published->order.begin(), published->order.end(), name);
        return static_cast<std::size_t>(at - published->order.begin());
    };
    std::stable_sort(names.begin(), names.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    if (names.size() > kChannelsShown) names.resize(kChannelsShown);
    std::vector<ChannelEntry> channels;
    for (std::string& name : names) {
        auto version = published->versions.find(name);
        channels.push_back(ChannelEntry{std::move(name), version == published->versions.end()
                                                            ? std::nullopt
                                                            : std::optional<std::string>(version->second)});
    }
    return channels;
}

Result<std::optional<Manifest>> fetch_build_list(const UpdateSource& source, std::string_view channel,
                                                 std::string_view running) {
    if (!is_channel_name(channel)) return make_error("\u201c" + std::string(channel) + "\u201d isn't a channel");
    const std::string address = source.base + "/" + std::string(channel) + "/latest.json";
    Result<std::pair<std::string, std::string>> got = fetch_signed(source, address, kBuildListBytes);
    if (!got) return std::move(got).take_error();
    Result<Manifest> manifest = parse_build_list(got->first, got->second, source.trusted_keys);
    if (!manifest) return std::move(manifest).take_error();
    if (manifest->channel != channel)
        return make_error("the " + std::string(channel) + " channel's list is the " + manifest->channel + " channel's");
    Result<SemVersion> now = parse_version(running);
    if (!now) return std::optional<Manifest>();
    const SemVersion offered = *parse_version(manifest->version);
    const std::strong_ordering order = compare_with_build(offered, *now);
    const bool offers = channel == source.own_channel ? order > 0 : order != 0;
    if (!offers || !asset_for_this_build(*manifest, source.build_target)) return std::optional<Manifest>();
    return std::optional<Manifest>(std::move(*manifest));
}

}  // namespace tavrik
