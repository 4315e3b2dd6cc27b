#include "plugin/net/session_registry.h"

#include <algorithm>

namespace tavrik {

void SiteRegistry::record_site_use(std::string_view plugin, std::string_view site, std::uint64_t now, bool failed) {
    std::lock_guard guard(lock_);
    SiteUse& use = uses_[{std::string(plugin), std::string(site)}];
    ++use.uses;
    use.last = now;
    use.last_failed = failed;
}

std::optional<SiteUse> SiteRegistry::site_use(std::string_view plugin, std::string_view site) const {
    std::lock_guard guard(lock_);
    auto it = uses_.find(std::pair{std::string(plugin), std::string(site)});
    if (it == uses_.end()) return std::nullopt;
    return it->second;
}

void SiteRegistry::forget_site_uses(std::string_view plugin) {
    std::lock_guard guard(lock_);
    std::erase_if(uses_, [&](const auto& entry) { return entry.first.first == plugin; });
}

Result<RegisteredSocket> SocketRegistry::register_socket(std::string_view plugin, std::string_view socket,
                                                         std::string_view path, std::uint64_t now) {
    std::lock_guard guard(list_lock_);
    auto open = std::count_if(entries_.begin(), entries_.end(), [&](const SocketEntry& e) { return e.plugin == plugin; });
    if (static_cast<std::size_t>(open) >= kMaxPluginSockets)
        return make_error("it has " + std::to_string(kMaxPluginSockets) + " sockets open already");
    std::uint64_t id;
    {
        std::lock_guard counter(counter_lock_);
        id = ++counter_;
    }
    SocketEntry entry{std::string(plugin), std::string(socket), std::string(path), std::make_shared<std::atomic<bool>>(false),
                      id, now, 0, 0};
    RegisteredSocket registered{id, entry.hang_up};
    entries_.push_back(std::move(entry));
    return registered;
}

void SocketRegistry::update_socket_entry(std::uint64_t id, std::uint64_t sent, std::uint64_t received) {
    std::lock_guard guard(list_lock_);
    for (SocketEntry& e : entries_) {
        if (e.id != id) continue;
        e.sent += sent;
        e.received += received;
        return;
    }
}

void SocketRegistry::mark_socket_closed(std::uint64_t id) {
    std::lock_guard guard(list_lock_);
    for (SocketEntry& e : entries_)
        if (e.id == id) e.hang_up->store(true);
}

void SocketRegistry::close_plugin_sockets(std::string_view plugin) {
    std::lock_guard guard(list_lock_);
    for (SocketEntry& e : entries_)
        if (e.plugin == plugin) e.hang_up->store(true);
}

void SocketRegistry::remove_socket_entry(std::uint64_t id) {
    std::lock_guard guard(list_lock_);
    std::erase_if(entries_, [&](const SocketEntry& e) { return e.id == id; });
}

std::vector<SocketEntry> SocketRegistry::sockets_open_by(std::string_view plugin) const {
    std::lock_guard guard(list_lock_);
    std::vector<SocketEntry> out;
    for (const SocketEntry& e : entries_)
        if (e.plugin == plugin) out.push_back(e);
    return out;
}

// Both registries are never destroyed: a detached connection thread may still end its session
// while the process runs its exit handlers.
SiteRegistry& site_registry() {
    static SiteRegistry& registry = *new SiteRegistry;
    return registry;
}

SocketRegistry& socket_registry() {
    static SocketRegistry& registry = *new SocketRegistry;
    return registry;
}

}  // namespace tavrik
