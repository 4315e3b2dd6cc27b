#include "script/runtime/script_services.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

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

class OAuthStandIn final : public OAuthExchange {
public:
    Result<PlainData> exchange_code(const EffectiveGrant&, const AccountSpec&, const SignInState&,
                                    const std::shared_ptr<SecretStore>&, std::string_view) override {
        return make_error(not_in_build("signing in to an account"));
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

    Result<std::size_t> write(std::string_view bytes) override {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return std::size_t{0};
        return make_error(std::strerror(errno));
    }

private:
    int fd_;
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
std::shared_ptr<OAuthExchange> oauth_not_in_build() { return std::make_shared<OAuthStandIn>(); }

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
