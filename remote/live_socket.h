#pragma once
// The live socket of an open remote vault: one WebSocket to the vault server's live address
// ("ws" only to this computer, "wss" with the server's certificate and name checked), owned by
// the live thread. Reads wait a short time and never tear a message: one read stays pending
// across calls. The opening (TLS and WebSocket handshakes together), every write and every
// message are bounded; past a bound the socket is broken and the caller drops it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik::remote {

class Client;

struct LiveLimits {
    std::chrono::milliseconds connect{5000};   // each resolved address
    std::chrono::milliseconds opening{10000};  // TLS and WebSocket handshakes together
    std::chrono::milliseconds write{10000};
    std::chrono::milliseconds read{25};
    std::size_t message_cap = std::size_t{64} << 20;
};

inline constexpr std::string_view kOpeningTooSlow = "the server didn't finish opening the connection";

struct LiveAddress {
    bool tls = false;
    std::string host;  // without brackets
    std::uint16_t port = 0;
    std::string target;  // the path, "/" when none
};

// "wss://[::1]:9000/x" -> tls, "::1", 9000, "/x". A port that isn't 0-65535 in digits (after
// an optional "+", leading zeros allowed) leaves the whole authority as the host.
Result<LiveAddress> parse_live_address(std::string_view url);

struct LiveRead {
    enum class Kind : std::uint8_t { Nothing, Text, Binary, Broken };
    Kind kind = Kind::Nothing;
    std::string bytes;  // the message, or why the socket broke
    bool ponged = false;  // the server answered a ping meanwhile
};

class LiveSocket {
public:
    virtual ~LiveSocket() = default;
    // False once the socket is broken (a failed or overdue write breaks it).
    virtual bool send_text(std::string_view text) = 0;
    virtual bool send_binary(std::span<const std::uint8_t> bytes) = 0;
    virtual bool ping() = 0;
    // One message within the read time-out; pings are answered and skipped, pongs skipped and
    // marked on what the read returns.
    virtual LiveRead read() = 0;
};

// Opens the vault's live socket with the client's session and CA settings.
Result<std::unique_ptr<LiveSocket>> connect_live(Client& client, std::string_view vault, const LiveLimits& limits = {});

// The same from an address and an access token.
Result<std::unique_ptr<LiveSocket>> open_live_socket(std::string_view url, std::string_view token,
                                                     const std::optional<std::string>& ca_file,
                                                     const LiveLimits& limits = {});

}  // namespace tavrik::remote
