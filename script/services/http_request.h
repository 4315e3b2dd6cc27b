#pragma once
// One HTTP exchange for a plugin, and the agent under it. Redirects are followed here, by hand,
// with the site check on every hop; an account's authorization and the script's own
// authorization and cookie go only to the first host and port; a public name never leads to
// this computer or the local network; bodies and time are capped. Every failure is one short
// sentence, and log lines never carry a query string.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plugin/grants.h"
#include "plugin/net/sites.h"
#include "shared/result.h"

namespace tavrik::script {

inline constexpr std::size_t HTTP_BODY_LIMIT = 10'485'760;
inline constexpr int MAX_REDIRECTS = 5;

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// A checked request: method upper case, the address as the script wrote it, header names lower case.
struct FetchRequest {
    std::string method = "GET";
    std::string url;
    HeaderPairs headers;
    std::optional<std::string> body;
    std::optional<std::string> account;
    friend bool operator==(const FetchRequest&, const FetchRequest&) = default;
};

struct FetchReply {
    std::string url;  // rebuilt from its parts
    std::uint16_t status = 0;
    std::map<std::string, std::string> headers;  // repeated names joined with ", "
    std::string text;                            // UTF-8, invalid sequences replaced
};

// False for loopback, private, link-local, shared, documentation, benchmarking, multicast and
// reserved ranges (an IPv6 address carrying an IPv4 one is judged by that one); true otherwise.
// Bytes in network order: 4 for IPv4, 16 for IPv6.
bool is_public_address(const std::uint8_t* bytes, std::size_t size);

// A host's numeric addresses ("192.0.2.1", "2001:db8::1"), or why it has none.
using NameResolver = std::function<Result<std::vector<std::string>>(std::string_view host)>;
// The system's resolver.
Result<std::vector<std::string>> system_resolve(std::string_view host);

// The agent's resolver: a public name never leads to this computer or the local network.
struct Guarded {
    NameResolver resolve = system_resolve;
    // Bytes in network order: 4 for IPv4, 16 for IPv6. Tests may count loopback as public.
    std::function<bool(const std::uint8_t* bytes, std::size_t size)> is_public = is_public_address;
};

inline constexpr std::size_t kMaxResolvedAddresses = 16;
enum class ResolveFailure : std::uint8_t { NoSuchHost, LeadsHere };
struct ResolveError {
    ResolveFailure kind = ResolveFailure::NoSuchHost;
    std::string text;
};
// At most 16 addresses the agent may connect to for the host: all of them for a host that
// names this computer or the local network, else only the public ones, and an error when
// none is left.
std::variant<std::vector<std::string>, ResolveError> guarded_resolve(const Guarded& guard, std::string_view host);

// What one exchange may take; tests shorten them.
struct HttpLimits {
    std::chrono::milliseconds time{30'000};
    std::size_t body = HTTP_BODY_LIMIT;
    Guarded guard;
    // The only certificate authority trusted, when given (tests).
    std::string ca_file;
};

enum class HttpFailure : std::uint8_t { TimedOut, NoSuchHost, Unreachable, TooBig, Io, Other };
struct HttpError {
    HttpFailure kind = HttpFailure::Other;
    std::string text;  // the input/output error's own text, or the client library's
};

// The reason sentence of a client error; the time limit names its seconds.
std::string http_error_text(const HttpError& error, const HttpLimits& limits);

// One answer of the agent, redirects not followed.
struct HttpAnswer {
    std::uint16_t status = 0;
    HeaderPairs headers;  // lower-case names, in arrival order
    std::string body;
    bool cut = false;  // the body reached the limit and the rest wasn't read
};

struct HttpCall {
    std::string method;
    std::string url;  // rebuilt
    std::string host;
    HeaderPairs headers;
    std::optional<std::string> body;
    // Past the body limit: cut there without error, else the exchange fails.
    bool cut_at_limit = false;
    // A content-type this doesn't accept ends the exchange after its head, the body unread.
    std::function<bool(std::string_view content_type)> wants_body;
};

// One exchange through the shared agent: the time limit for the whole of it, the user agent
// "tavrik/{version}", no redirects followed, every status an answer, and the guarded resolver.
std::variant<HttpAnswer, HttpError> http_exchange(const HttpCall& call, const HttpLimits& limits);

// The scheme, host, ":" and port only when not the scheme's default, then the path.
std::string rebuilt_url(const PluginUrl& url);
// The method, a blank, the host and the path before its first "?".
std::string request_description(std::string_view method, const PluginUrl& url);
// The next address a redirect's location leads to, unchecked.
std::string resolve_location(const PluginUrl& current, std::string_view location);
// Visible ASCII and tabs only.
bool is_visible_header_text(std::string_view text);
void drop_content_type(HeaderPairs& headers);
// name=value pairs joined by "&", every byte but letters, digits and "-._~" as %XX.
std::string form_urlencode(const HeaderPairs& pairs);
// The location of a 301, 302, 303, 307 or 308 answer, when it is a usable one.
std::optional<std::string> redirect_location(const HttpAnswer& answer);


// A plugin's exchange: the site check on every address, redirects followed by hand (at most
// five), the authorization value only to the first host and port, sites recorded, the
// exchange logged to the plugin's log.
Result<FetchReply> http_request(const EffectiveGrant& grant, const FetchRequest& request,
                                const std::optional<std::string>& authorization, const HttpLimits& limits = {});

}  // namespace tavrik::script
