#include "script/runtime/script_services.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

#include "plugin/net/session_registry.h"
#include "plugin/net/sockets.h"
#include "script/runtime/worker_threads.h"

#include "shared/alloc_counts.h"

namespace tavrik::script {

std::string not_in_build(std::string_view what) { return std::string(what) + " isn't in this build"; }

PermissionCheck default_permission_check() {
    return [](const EffectiveGrant& grant, Permission permission) { return check_permission(grant, permission); };
}

namespace {

class SocketsStandIn final : public SocketConnector {
public:
    Result<OpenSocket> connect(const SocketKit&, std::string_view) override {
        return make_error(not_in_build("connecting to a local socket"));
    }
};

class UnixSocketConnection final : public SocketConnection {
public:
    explicit UnixSocketConnection(int fd) : fd_(fd) {}
    ~UnixSocketConnection() override { ::close(fd_); }

    ReadOutcome read(std::size_t most, std::chrono::milliseconds wait) override {
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (ready < 0) return {errno == EINTR ? ReadStatus::Nothing : ReadStatus::Failed, {}};
        if (ready == 0) return {ReadStatus::Nothing, {}};
        std::string buffer(most, '\0');
        ssize_t n = ::recv(fd_, buffer.data(), most, MSG_DONTWAIT);
        if (n > 0) {
            buffer.resize(static_cast<std::size_t>(n));
            return {ReadStatus::Data, std::move(buffer)};
        }
        if (n == 0) return {ReadStatus::End, {}};
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {ReadStatus::Nothing, {}};
        return {ReadStatus::Failed, {}};
    }

    std::optional<std::uint32_t> peer_user() const override {
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
        return static_cast<std::uint32_t>(peer.uid);
    }

    Result<std::size_t> write(std::string_view bytes) override {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return std::size_t{0};
        return make_error(std::strerror(errno));
    }

private:
    int fd_;
};

class LocalSockets final : public SocketConnector {
public:
    Result<OpenSocket> connect(const SocketKit& kit, std::string_view name) override {
        Result<std::pair<SocketPlace, std::string>> checked = check_socket_access(kit.grant, name);
        if (!checked) return std::move(checked).take_error();
        const auto& [place, bare] = *checked;
        std::optional<std::filesystem::path> folder =
            place == SocketPlace::Own ? (kit.data_folder ? std::optional<std::filesystem::path>(*kit.data_folder)
                                                         : std::nullopt)
                                      : kit.socket_folder;
        if (!folder)
            return make_error(std::string("this computer doesn't say where ") + (place == SocketPlace::Own ? "own" : "run") +
                              " sockets live");
        const std::filesystem::path path = *folder / bare;
        const std::string path_text = path.string();
        Result<std::unique_ptr<SocketConnection>> connection = connect_unix_socket(path);
        if (!connection) return make_error(path_text + ": " + connection.error());
        struct stat st {};
        std::optional<std::uint32_t> peer = (*connection)->peer_user();
        SocketFacts facts{::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode), peer && *peer == ::getuid(),
                          peer && *peer == 0 && ::getuid() != 0};
        if (std::optional<SocketRefusal> refusal = vet_socket_path(path_text, facts)) {
            const std::string why = socket_refusal_text(*refusal);
            log_plugin_event({PluginLogLevel::Warn, kit.plugin_id, "Refused " + path_text + ": " + why, {}});
            return make_error(std::string(name) + ": " + why);
        }
        Result<RegisteredSocket> registered = socket_registry().register_socket(kit.plugin_id, name, path_text, unix_now());
        if (!registered) return std::move(registered).take_error();
        auto link = std::make_shared<SocketLink>();
        link->closed = registered->hang_up;
        log_plugin_event({PluginLogLevel::Info, kit.plugin_id, "Opened " + path_text + " as " + std::string(name), {}});
        SocketReaderStart start;
        start.inbox = kit.inbox;
        start.connection = std::move(*connection);
        start.link = link;
        start.socket_name = std::string(name);
        start.plugin_id = kit.plugin_id;
        start.connection_id = registered->id;
        if (!start_socket_reader(std::move(start))) {
            socket_registry().mark_socket_closed(registered->id);
            socket_registry().prune_closed_sockets(registered->id);
            return make_error(std::string(name) + ": the system refused a thread");
        }
        return OpenSocket{link, std::string(name), registered->id};
    }
};

// Leaked on purpose: threads let go at quit may log while static objects are destroyed.
struct LogSinkSlot {
    std::mutex lock;
    PluginLogSink sink;
};
LogSinkSlot& log_sink_slot() {
    static LogSinkSlot* slot = new LogSinkSlot();
    return *slot;
}

void default_log(const PluginLogEvent& e) {
    std::string line = "tavrik::plugins: " + e.message + " (plugin " + e.plugin + ")";
    switch (e.level) {
    case PluginLogLevel::Debug: spdlog::debug("{}", line); break;
    case PluginLogLevel::Info: spdlog::info("{}", line); break;
    case PluginLogLevel::Warn: spdlog::warn("{}", line); break;
    case PluginLogLevel::Error: spdlog::error("{}", line); break;
    }
}

}  // namespace

std::shared_ptr<SocketConnector> sockets_not_in_build() { return std::make_shared<SocketsStandIn>(); }
std::shared_ptr<SocketConnector> local_sockets() { return std::make_shared<LocalSockets>(); }

Result<std::unique_ptr<SocketConnection>> connect_unix_socket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path)) return make_error("the socket's path is too long");
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return make_error(std::strerror(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        std::string why = std::strerror(errno);
        ::close(fd);
        return make_error(why);
    }
    return std::unique_ptr<SocketConnection>(std::make_unique<UnixSocketConnection>(fd));
}

Result<void> write_to_socket(SocketLink& link, std::string_view bytes) {
    std::lock_guard guard(link.lock);
    link.outgoing.append(bytes);
    return {};
}

void log_plugin_event(PluginLogEvent event) {
    LogSinkSlot& slot = log_sink_slot();
    PluginLogSink sink;
    {
        std::lock_guard guard(slot.lock);
        sink = slot.sink;
    }
    if (sink) sink(event);
    else default_log(event);
}

void set_plugin_log_sink(PluginLogSink sink) {
    LogSinkSlot& slot = log_sink_slot();
    std::lock_guard guard(slot.lock);
    slot.sink = std::move(sink);
}

Result<std::vector<Module>> install_api(const PermissionSet& permissions,
                                        const std::vector<ModuleInstaller>& installers) {
    std::vector<Module> modules;
    for (const ModuleInstaller& installer : installers) {
        if (installer.needs && !permissions.contains(*installer.needs)) continue;
        if (auto r = installer.install(permissions, modules); !r) return std::move(r).take_error();
    }
    return modules;
}

std::uint64_t thread_allocation_count() { return thread_alloc_counts().allocations; }

}  // namespace tavrik::script
