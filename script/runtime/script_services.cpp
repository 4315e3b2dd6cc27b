#include "script/runtime/script_services.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

#include "plugin/net/session_registry.h"
#include "plugin/net/sockets.h"
#include "script/runtime/worker_threads.h"

#include "shared/alloc_counts.h"
#include "shared/utf8.h"

namespace tavrik::script {

std::string not_in_build(std::string_view what) { return std::string(what) + " isn't in this build"; }

PermissionCheck default_permission_check() {
    return [](const EffectiveGrant& grant, Permission permission) { return check_permission(grant, permission); };
}

namespace {

class UnixPipe final : public PipeHandle {
public:
    explicit UnixPipe(int fd) : fd_(fd) {}
    ~UnixPipe() override { ::close(fd_); }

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
        if (errno == ECONNRESET || errno == EPIPE || errno == ENOTCONN) return {ReadStatus::End, {}};
        return {ReadStatus::Failed, {}};
    }

    bool is_pipe() const override {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 && S_ISSOCK(st.st_mode);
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
    Result<SocketHandle> connect(const SocketContext& context, std::string_view name) override {
        return connect_socket(context, name);
    }
};

// The run folder when the host was given none: the user's private runtime folder.
std::optional<std::filesystem::path> default_run_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return std::nullopt;
    return std::filesystem::path(runtime);
}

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

std::shared_ptr<SocketConnector> local_sockets() { return std::make_shared<LocalSockets>(); }

Result<std::unique_ptr<PipeHandle>> open_pipe(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path)) return make_error(std::strerror(ENAMETOOLONG));
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return make_error(std::strerror(errno));
    int error = 0;
    // A busy socket (its backlog full) gets one wait of up to two seconds, then one more try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return std::unique_ptr<PipeHandle>(std::make_unique<UnixPipe>(fd));
        error = errno;
        if (error != EAGAIN || attempt == 1) break;
        pollfd p{fd, POLLOUT, 0};
        (void)::poll(&p, 1, 2000);
    }
    ::close(fd);
    return make_error(std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")");
}

SocketFacts pipe_server_facts(const PipeHandle& pipe) {
    SocketFacts facts;
    facts.is_pipe = pipe.is_pipe();
    if (!facts.is_pipe) return facts;
    const std::optional<std::uint32_t> peer = pipe.peer_user();
    if (!peer) return facts;
    facts.same_user = *peer == ::getuid();
    facts.system_account = *peer == 0 && ::getuid() != 0;
    return facts;
}

PipeHandle::ReadOutcome read_pipe(PipeHandle& pipe, std::size_t most, std::chrono::milliseconds wait) {
    return pipe.read(most, wait);
}

Result<void> send_to_socket(SocketHandle& handle, std::string_view bytes) {
    if (bytes.size() > kMaxSocketMessage)
        return make_error("a message is at most " + std::to_string(kMaxSocketMessage / 1'048'576) + " MB");
    SocketLink& link = *handle.link;
    if (link.ended.load()) return make_error("that connection is closed");
    std::lock_guard guard(link.lock);
    if (link.overflowed) return {};
    if (link.outgoing.size() + bytes.size() > kMaxSocketQueue) {
        // The connection can't carry this within its budget: it ends with too-much.
        link.overflowed = true;
        link.outgoing.clear();
        link.outgoing.shrink_to_fit();
        return {};
    }
    link.outgoing.append(bytes);
    return {};
}

Result<std::pair<std::string, std::filesystem::path>> socket_path(const SocketContext& context, std::string_view name) {
    Result<std::pair<SocketPlace, std::string>> checked = check_socket_access(context.grant, name);
    if (!checked) return std::move(checked).take_error();
    auto& [place, bare] = *checked;
    std::optional<std::filesystem::path> folder;
    if (place == SocketPlace::Own) {
        if (context.data_folder) folder = std::filesystem::path(*context.data_folder);
    } else {
        folder = context.socket_folder ? context.socket_folder : default_run_folder();
    }
    if (!folder)
        return make_error(std::string("this computer doesn't say where ") + (place == SocketPlace::Own ? "own" : "run") +
                          " sockets live");
    std::filesystem::path path = *folder / bare;
    return std::pair{std::move(bare), std::move(path)};
}

Result<SocketHandle> connect_socket(const SocketContext& context, std::string_view name) {
    Result<std::pair<std::string, std::filesystem::path>> where = socket_path(context, name);
    if (!where) return std::move(where).take_error();
    const auto& [bare, path] = *where;
    const std::string path_text = lossy_utf8(path.string());
    const std::uint64_t opened = unix_now();
    Result<std::unique_ptr<PipeHandle>> pipe = open_pipe(path);
    if (!pipe) return make_error(path_text + ": " + pipe.error());
    if (std::optional<SocketRefusal> refusal = vet_socket_path(path_text, pipe_server_facts(**pipe))) {
        const std::string why = socket_refusal_text(*refusal);
        log_plugin_event({PluginLogLevel::Warn, context.plugin_id, "Refused " + path_text + ": " + why, {}});
        return make_error(std::string(name) + ": " + why);
    }
    Result<RegisteredSocket> registered = socket_registry().register_socket(context.plugin_id, name, path_text, opened);
    if (!registered) return std::move(registered).take_error();
    auto link = std::make_shared<SocketLink>();
    link->closed = registered->hang_up;
    log_plugin_event({PluginLogLevel::Info, context.plugin_id, "Opened " + path_text + " as " + std::string(name), {}});
    SocketConnection connection;
    connection.inbox = context.inbox;
    connection.connection = std::move(*pipe);
    connection.link = link;
    connection.socket_name = std::string(name);
    connection.bare_name = bare;
    connection.plugin_id = context.plugin_id;
    connection.connection_id = registered->id;
    if (!start_socket_reader(std::move(connection))) {
        socket_registry().remove_socket_entry(registered->id);
        return make_error(std::string(name) + ": the system refused a thread");
    }
    return SocketHandle{link, std::string(name), registered->id};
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
