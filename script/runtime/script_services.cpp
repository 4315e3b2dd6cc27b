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

#include "script/names.h"
#include "script/object_types.h"
#include "shared/alloc_counts.h"

namespace tavrik::script {

std::string not_in_build(std::string_view what) { return std::string(what) + " isn't in this build"; }

PermissionCheck default_permission_check() {
    return [](const EffectiveGrant& grant, Permission permission) { return check_permission(grant, permission); };
}

namespace {

class FilesFolderStandIn final : public FilesFolder {
    static Error refused() { return make_error(not_in_build("a plugin's files folder")); }

public:
    Result<std::string> read(PluginFiles&, std::string_view) override { return refused(); }
    Result<std::vector<FolderEntry>> list(PluginFiles&, std::string_view) override { return refused(); }
    Result<bool> exists(PluginFiles&, std::string_view) override { return refused(); }
    Result<void> remove(PluginFiles&, std::string_view) override { return refused(); }
    Result<void> rename(PluginFiles&, std::string_view, std::string_view) override { return refused(); }
    Result<void> write(PluginFiles&, std::string_view, std::string_view, bool) override { return refused(); }
    Result<std::filesystem::path> resolve(PluginFiles&, std::string_view) override { return refused(); }
};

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

Module& module_at(std::vector<Module>& modules, std::vector<std::string> path) {
    for (Module& m : modules) {
        if (m.path() == path) return m;
    }
    modules.emplace_back(std::move(path));
    return modules.back();
}

Result<void> add_types(std::vector<Module>& modules, std::vector<std::string> path, std::initializer_list<ObjectType> types) {
    Module& m = module_at(modules, std::move(path));
    for (ObjectType t : types) {
        if (auto r = register_object_type(m, t); !r) return std::move(r).take_error();
    }
    return {};
}

}  // namespace

std::shared_ptr<FilesFolder> files_folder_not_in_build() { return std::make_shared<FilesFolderStandIn>(); }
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
    {
        Module& events = module_at(modules, {"tavrik", "events"});
        if (auto r = register_object_type(events, ObjectType::Channel); !r) return std::move(r).take_error();
        if (permissions.contains(Permission::PluginsShare)) {
            if (auto r = register_object_type(events, ObjectType::Share); !r) return std::move(r).take_error();
        }
        if (permissions.contains(Permission::PluginsHear)) {
            if (auto r = register_object_type(events, ObjectType::Heard); !r) return std::move(r).take_error();
        }
    }
    if (auto r = add_types(modules, {"tavrik", "perf"}, {ObjectType::Timer}); !r) return std::move(r).take_error();
    {
        Module& root = module_at(modules, {"tavrik"});
        if (auto r = install_script_enum(root, ScriptEnum::Event); !r) return std::move(r).take_error();
        if (auto r = install_script_enums(root); !r) return std::move(r).take_error();
        if (auto r = register_object_type(root, ObjectType::Note); !r) return std::move(r).take_error();
    }
    if (permissions.contains(Permission::Commands)) {
        if (auto r = add_types(modules, {"tavrik", "commands"}, {ObjectType::Command}); !r) return std::move(r).take_error();
    }
    if (permissions.contains(Permission::Ui)) {
        const std::pair<std::vector<std::string>, std::initializer_list<ObjectType>> ui_types[] = {
            {{"tavrik", "views"}, {ObjectType::Panel, ObjectType::Tab, ObjectType::Card}},
            {{"tavrik", "sections"}, {ObjectType::Section}},
            {{"tavrik", "status"}, {ObjectType::Status}},
            {{"tavrik", "tools"}, {ObjectType::Tool}},
            {{"tavrik", "zones"}, {ObjectType::Entry, ObjectType::OwnZone}},
            {{"tavrik", "dialogs"}, {ObjectType::Dialog}},
            {{"tavrik", "wizards"}, {ObjectType::Wizard}},
            {{"tavrik", "boards"}, {ObjectType::BoardCard}},
        };
        for (const auto& [path, types] : ui_types) {
            if (auto r = add_types(modules, path, types); !r) return std::move(r).take_error();
        }
    }
    if (permissions.contains(Permission::Ipc)) {
        Module& ipc = module_at(modules, {"tavrik", "ipc"});
        if (auto r = register_object_type(ipc, ObjectType::Socket); !r) return std::move(r).take_error();
        if (auto r = install_script_enum(ipc, ScriptEnum::IpcEvent); !r) return std::move(r).take_error();
        if (auto r = install_script_enum(ipc, ScriptEnum::IpcClosed); !r) return std::move(r).take_error();
        if (auto r = register_object_type(ipc, ObjectType::Happening); !r) return std::move(r).take_error();
    }
    for (const ModuleInstaller& installer : installers) {
        if (installer.needs && !permissions.contains(*installer.needs)) continue;
        if (auto r = installer.install(modules); !r) return std::move(r).take_error();
    }
    return modules;
}

std::uint64_t thread_allocation_count() { return thread_alloc_counts().allocations; }

}  // namespace tavrik::script
