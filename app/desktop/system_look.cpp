#include "app/desktop/system_look.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <gio/gio.h>

namespace tavrik {
namespace {

constexpr int kCallTimeoutMs = 500;

// The session bus's address, only when one is stated or its usual socket exists: GIO would
// otherwise try to launch a bus of its own.
std::optional<std::string> session_bus_address() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return std::string(address);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
        if (std::filesystem::exists(socket, ec)) return "unix:path=" + socket.string();
    }
    return std::nullopt;
}

// Unwraps nested variants down to a number; none for anything else.
std::optional<unsigned> number_in(GVariant* value) {
    GVariant* v = g_variant_ref(value);
    while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(v);
        g_variant_unref(v);
        v = inner;
    }
    std::optional<unsigned> out;
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) out = g_variant_get_uint32(v);
    g_variant_unref(v);
    return out;
}

std::optional<bool> ask_portal() {
    std::optional<std::string> address = session_bus_address();
    if (!address) return std::nullopt;
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return std::nullopt;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
        "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
    std::optional<bool> out;
    if (reply) {
        GVariant* value = g_variant_get_child_value(reply, 0);
        if (std::optional<unsigned> scheme = number_in(value)) out = look_of_color_scheme(*scheme);
        g_variant_unref(value);
        g_variant_unref(reply);
    } else {
        g_clear_error(&error);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return out;
}

// One worker asks; a refresh while it asks is folded into one more question.
class PortalSystemLook final : public SystemLook {
public:
    explicit PortalSystemLook(std::function<void()> wake) : wake_(std::move(wake)), worker_([this] { run(); }) {}
    ~PortalSystemLook() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }
    std::optional<bool> light() const override {
        const int v = answer_.load();
        if (v < 0) return std::nullopt;
        return v == 1;
    }
    void settle(std::chrono::milliseconds limit) override {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, limit, [&] { return answered_; });
    }
    void refresh() override {
        {
            std::lock_guard lock(mutex_);
            asked_ = true;
        }
        cv_.notify_all();
    }

private:
    void run() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return asked_ || stopping_; });
                if (stopping_) return;
                asked_ = false;
            }
            const std::optional<bool> look = ask_portal();
            const int v = look ? (*look ? 1 : 0) : -1;
            const bool changed = answer_.exchange(v) != v;
            {
                std::lock_guard lock(mutex_);
                answered_ = true;
            }
            cv_.notify_all();
            if (changed && wake_) wake_();
        }
    }

    std::function<void()> wake_;
    std::atomic<int> answer_{-1};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool asked_ = true;
    bool stopping_ = false;
    bool answered_ = false;
    std::thread worker_;
};

}  // namespace

std::optional<bool> look_of_color_scheme(unsigned scheme) {
    if (scheme == 1) return false;
    if (scheme == 2) return true;
    return std::nullopt;
}

std::shared_ptr<SystemLook> make_portal_system_look(std::function<void()> wake) {
    return std::make_shared<PortalSystemLook>(std::move(wake));
}

}  // namespace tavrik
