#pragma once
// The sites a plugin may reach over HTTP: reading the [net] hosts entries, reading the web
// addresses scripts hand in, and deciding whether a list of sites admits an address. Plain
// http is only for this computer and the local network. Pure functions, no state.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct AccountSpec;  // plugin/manifest_reader/raw_manifest.h

// One accepted [net] hosts entry.
struct SitePattern {
    std::string text;  // trimmed, ASCII lower case: the site's name everywhere else
    std::string host;  // lower case; for a wildcard the domain after "*."
    std::optional<std::uint16_t> port;
    bool wildcard = false;  // covers the subdomains of host, never host itself
    friend bool operator==(const SitePattern&, const SitePattern&) = default;
};

// A web address fit to be fetched.
struct PluginUrl {
    std::string host;  // lower case
    std::string path;  // path and query, beginning with "/", no fragment
    std::uint16_t port = 443;
    bool plain_http = false;
    friend bool operator==(const PluginUrl&, const PluginUrl&) = default;
};

// Either the parsed patterns in the order given or the problems, one per bad entry.
template <typename T>
using PatternsOrProblems = std::variant<std::vector<T>, std::vector<std::string>>;

// Every entry read; problems "host “{entry}” in [net]: {reason}" for each bad one.
PatternsOrProblems<SitePattern> parse_site_pattern(const std::vector<std::string>& entries);

// Labels of a-z, 0-9 and "-" between single dots, at most 253 characters; an all-digit
// last label makes it a dotted IPv4 address or nothing.
bool is_plain_host_name(std::string_view host);

std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view text);

// localhost, *.localhost, *.local and the private, loopback and link-local IPv4 ranges.
bool is_local_host(std::string_view host);

Result<PluginUrl> parse_plugin_url(std::string_view url);

// The text of the first pattern that admits the address; no scheme rule.
std::optional<std::string> find_site(const std::vector<SitePattern>& sites, const PluginUrl& url);

// The address when it reads, keeps plain http local, and a site admits it.
Result<PluginUrl> check_url_against_sites(const std::vector<SitePattern>& sites, std::string_view url);

// Whether an account's token may be sent to the address, and the names for messages.
bool account_admits_url(const AccountSpec& account, const PluginUrl& url);
std::vector<std::string> account_token_hosts(const AccountSpec& account);

}  // namespace tavrik
