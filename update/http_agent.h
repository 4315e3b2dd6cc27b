#pragma once
// One GET of the update feed: https only (redirects too, at most 10), at most 15 s to connect
// and 900 s in all, proxies from the environment, and the body cut off past its cap.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct HttpLimits {
    std::chrono::milliseconds connect{15'000};
    std::chrono::milliseconds total{900'000};
    // The slowest a body may trickle (bytes a second over `stall`) before it counts as stalled.
    long low_speed_bytes = 0;
    std::chrono::seconds stall{0};
};

struct HttpAgent {
    std::string user_agent;  // "tavrik/{version}"
    std::string ca_file;     // trust roots beside the system's own; empty: the system's
    HttpLimits limits;
};

// Why a GET failed: it never got an answer (`reached` false) or its body broke off.
struct HttpFailure {
    bool reached = false;
    std::string reason;
};

// Hands the body to `sink` as it arrives (false from the sink stops the transfer); a body
// longer than max_bytes stops at the first piece past it, "the body is longer than N bytes".
std::optional<HttpFailure> update_http_stream(const HttpAgent& agent, const std::string& address,
                                              std::uint64_t max_bytes,
                                              const std::function<bool(std::string_view)>& sink);

// The body; "couldn't reach {address}: {reason}" or "couldn't read {address}: {reason}".
Result<std::string> update_http_agent(const HttpAgent& agent, const std::string& address, std::uint64_t max_bytes);

}  // namespace tavrik
