#pragma once
// The client of one vault server: every endpoint under /tavrik/v1 as a blocking call, and the
// session (an access token with its expiry, the way back in kept in the keychain). Shared by
// every thread that talks to that server; never called on the UI thread but for has_session.
//
// Transport, over libcurl with one share handle (names, TLS sessions, connections):
// - TLS trusts the system's certificate store, or the CA file the config names;
// - plain http goes only to this computer (127.0.0.0/8, ::1, localhost); another http address
//   fails before anything is sent;
// - redirects are never followed: the bearer token never reaches another host, and a 3xx
//   reads "The server answered 302.";
// - replies are capped (records, page updates and version texts at 64 MiB, files at 1 GiB);
//   a declared length over the cap fails before the body is read.
// Locks: the refresh lock, then the session lock; neither is held over a request but the
// refresh's own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/kept_entry.h"
#include "remote/server_error.h"
#include "remote/server_records.h"

namespace tavrik::remote {

using Clock = std::chrono::steady_clock;

struct ClientConfig {
    std::string user_agent = "tavrik";                          // "tavrik/" and the version
    std::optional<std::string> ca_file;                          // none: the system store
    std::chrono::milliseconds timeout{120'000};                  // one whole call
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds long_poll_extra{20'000};           // added to a long poll's wait
    // A JSON record is parsed whole, many times its size in memory: records stay well below
    // the cap every other reply has.
    std::size_t record_cap = std::size_t{64} << 20;
    // Files, page updates and version texts: 1 GiB.
    std::size_t file_cap = std::size_t{1} << 30;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

enum class BodyKind : std::uint8_t { None, Json, Bytes };

struct RequestBody {
    BodyKind kind = BodyKind::None;
    std::string bytes;
};

struct Reply {
    std::uint16_t status = 0;
    std::string body;
};

class Client {
public:
    Client(std::string_view typed_address, KeptEntry keychain, ClientConfig config = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const std::string& server() const { return server_; }
    const ClientConfig& config() const { return config_; }

    // ---- session ----
    ServerResult<std::string> access_token();
    ServerResult<void> refresh_session(std::string_view failed_token);
    void keep_session(const Session& session);
    void forget_session();
    bool has_session() const;

    // ---- transport ----
    ServerResult<Reply> send_request(std::string_view method, std::string_view path, const RequestBody& body,
                                     const std::optional<std::string>& token,
                                     std::optional<std::chrono::seconds> wait, std::size_t cap);
    ServerResult<std::string> call_server(std::string_view method, std::string_view path, const RequestBody& body,
                                          std::optional<std::chrono::seconds> wait, std::size_t cap);

    // ---- endpoints ----
    ServerResult<Info> get_info();
    ServerResult<void> sign_in(std::string_view user, std::string_view password, const Device& device);
    ServerResult<void> setup_server(std::string_view code, std::string_view name, std::string_view password,
                                    const Device& device);
    ServerResult<VaultInfo> redeem_invite(std::string_view code, std::string_view name,
                                          const std::optional<std::string>& password, const Device& device);
    ServerResult<Person> sign_in_with_token(std::string_view token);
    ServerResult<Person> get_me();
    ServerResult<std::vector<VaultInfo>> list_vaults();
    ServerResult<Changes> get_changes(std::string_view vault, std::uint64_t since, std::uint32_t wait_seconds);
    ServerResult<std::string> get_page(std::string_view vault, std::string_view page,
                                       const std::vector<std::uint8_t>& since);
    ServerResult<Written> post_page_update(std::string_view vault, std::string_view page, std::string update);
    ServerResult<std::vector<Version>> get_page_versions(std::string_view vault, std::string_view page);
    ServerResult<std::string> get_page_version(std::string_view vault, std::string_view page, std::uint64_t n);
    ServerResult<Written> put_node(std::string_view vault, std::string_view node, const NodeUpdate& update);
    ServerResult<void> delete_node(std::string_view vault, std::string_view node,
                                   const std::map<std::string, Seen>& seen);
    ServerResult<std::string> get_file(std::string_view vault, std::string_view file);
    ServerResult<void> put_file(std::string_view vault, std::string_view file, std::string bytes);
    void sign_out();

private:
    struct Shared;

    ServerResult<void> post_for_session(std::string_view path, std::string body);
    ServerResult<std::string> call_without_session(std::string_view method, std::string_view path,
                                                   const RequestBody& body);

    std::string server_;
    KeptEntry keychain_;
    ClientConfig config_;
    std::unique_ptr<Shared> shared_;

    mutable std::mutex session_lock_;
    std::optional<std::string> access_;
    std::optional<Clock::time_point> expires_;
    std::mutex refresh_lock_;
};

// An Answered error from a failing reply: the body's Problem, else "The server answered N.".
ServerError answered(const Reply& reply);

// Calls made on this thread from now on end early, unreachable, once the flag is set (none:
// never). A vault's sync threads call it with the vault's stop flag, so closing needn't wait
// out a long poll.
void stop_calls_on(const std::atomic<bool>* flag);
// The flag was just set: the calls it stops that wait on the server end now, rather than when
// they next look at it.
void wake_calls_stopped_by(const std::atomic<bool>* flag);

}  // namespace tavrik::remote
