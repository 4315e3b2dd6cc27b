#pragma once
// What each plugin reached during this run: the sites its requests went to, and its open
// local-socket connections, which can be counted, listed and hung up. Two process-wide
// registries, in memory only; every operation holds a lock for a short piece of work.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/result.h"

namespace tavrik {

inline constexpr std::size_t kMaxPluginSockets = 10;

struct SiteUse {
    std::uint64_t uses = 0;
    std::uint64_t last = 0;  // Unix seconds of the latest request
    bool last_failed = false;
    friend bool operator==(const SiteUse&, const SiteUse&) = default;
};

class SiteRegistry {
public:
    void record_site_use(std::string_view plugin, std::string_view site, std::uint64_t now, bool failed);
    std::optional<SiteUse> site_use(std::string_view plugin, std::string_view site) const;
    void forget_site_uses(std::string_view plugin);

private:
    mutable std::mutex lock_;
    std::map<std::pair<std::string, std::string>, SiteUse, std::less<>> uses_;
};

struct SocketEntry {
    std::string plugin;
    std::string socket;  // as the script asked for it
    std::string path;
    std::shared_ptr<std::atomic<bool>> hang_up;  // shared with the connection's reader
    std::uint64_t id = 0;
    std::uint64_t opened = 0;
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
};

struct RegisteredSocket {
    std::uint64_t id = 0;
    std::shared_ptr<std::atomic<bool>> hang_up;
};

class SocketRegistry {
public:
    // Refused with "it has 10 sockets open already" while the plugin has ten entries, hung
    // up or not, until their threads prune them.
    Result<RegisteredSocket> register_socket(std::string_view plugin, std::string_view socket, std::string_view path,
                                             std::uint64_t now);
    void update_socket_entry(std::uint64_t id, std::uint64_t sent, std::uint64_t received);
    void mark_socket_closed(std::uint64_t id);
    void close_plugin_sockets(std::string_view plugin);
    void remove_socket_entry(std::uint64_t id);
    std::vector<SocketEntry> sockets_open_by(std::string_view plugin) const;

private:
    mutable std::mutex list_lock_;
    std::vector<SocketEntry> entries_;
    std::mutex counter_lock_;  // only taken while list_lock_ is held
    std::uint64_t counter_ = 0;
};

// The process-wide registries, made on first use.
SiteRegistry& site_registry();
SocketRegistry& socket_registry();

}  // namespace tavrik
