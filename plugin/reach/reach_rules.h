#pragma once
// What the manifest check asks of the plugin packages' reach rules: parsing the [net]
// sites and [ipc] sockets, admitting an address to the sites, and the local-host test.
// net_reach_rules() answers with the rules of plugin/net.
// Also the plugin's own path tests.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugin/net/sites.h"
#include "plugin/net/sockets.h"
#include "shared/result.h"

namespace tavrik {

class ReachRules {
public:
    virtual ~ReachRules() = default;
    virtual PatternsOrProblems<SitePattern> parse_site_pattern(const std::vector<std::string>& hosts) const = 0;
    virtual PatternsOrProblems<SocketPattern> parse_socket_pattern(const std::vector<std::string>& sockets) const = 0;
    // The site that admits the address, or why it is refused.
    virtual Result<SitePattern> check_url_against_sites(const std::vector<SitePattern>& sites,
                                                        std::string_view url) const = 0;
    virtual bool is_local_host(std::string_view host) const = 0;
};

// The rules of plugin/net's sites and sockets.
const ReachRules& net_reach_rules();

// A relative path inside the plugin's folder: not empty, steps between single "/" that
// are neither empty nor "." nor "..", no ":" or "\", and no control characters (a NUL
// would name another file than the one checked).
bool is_path_inside_folder(std::string_view path);

// After the last "." of the last "/"-separated step, ASCII lower-cased; none without a
// "." or with nothing after it.
std::optional<std::string> lowercase_extension(std::string_view path);

}  // namespace tavrik
