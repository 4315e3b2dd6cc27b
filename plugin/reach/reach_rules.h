#pragma once
// What the manifest check asks of the plugin packages' reach rules: parsing the [net]
// sites and [ipc] sockets, admitting an address to the sites, and the local-host test.
// The packages library implements ReachRules; until it is in the build,
// unchecked_reach_rules() answers every non-empty list with one problem saying it can't
// be checked, and keeps nothing. Also the plugin's own path tests.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct SitePattern {
    std::string text;  // shown after the net permission, compared with account hosts
    std::string host;  // given to is_local_host
};

struct SocketPattern {
    std::string text;
};

// Either the parsed patterns in the order given or the problems, one per bad entry.
template <typename T>
using PatternsOrProblems = std::variant<std::vector<T>, std::vector<std::string>>;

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

// The stand-in while the packages library is not in this build.
const ReachRules& unchecked_reach_rules();

// A relative path inside the plugin's folder: not empty, steps between single "/" that
// are neither empty nor "." nor "..", no ":" or "\", and no control characters (a NUL
// would name another file than the one checked).
bool is_path_inside_folder(std::string_view path);

// After the last "." of the last "/"-separated step, ASCII lower-cased; none without a
// "." or with nothing after it.
std::optional<std::string> extension_lower(std::string_view path);

}  // namespace tavrik
