#include "app/desktop/shell.h"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <new>
#include <system_error>
#include <thread>

#include "core/markdown/unicode_text.h"

extern char** environ;

namespace tavrik {

using mdtext::is_ascii_alpha;
using mdtext::is_ascii_digit;
using mdtext::lower_ascii;

std::string url_scheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return {};
    return lower_ascii(text.substr(0, colon));
}

bool is_web_or_mail(std::string_view text) {
    const std::string scheme = url_scheme(text);
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool has_url_scheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || colon + 1 >= text.size()) return false;
    if (!is_ascii_alpha(text[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool is_program_file(const std::filesystem::path& path) {
    static constexpr std::array<std::string_view, 28> kinds = {
        "app", "command", "tool", "workflow", "scpt", "applescript", "pkg", "mpkg", "sh",
        "bash", "zsh", "fish", "csh", "py", "rb", "pl", "exe", "com", "bat", "cmd",
        "msi", "ps1", "vbs", "js", "jar", "desktop", "appimage", "lnk"};
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string ext = lower_ascii(std::string_view(name).substr(dot + 1));
    for (std::string_view kind : kinds)
        if (ext == kind) return true;
    return false;
}

// A file the system would run rather than open: a program extension, the executable bit on
// a file, or a content type GIO calls executable.
bool runs_as_program(const std::filesystem::path& path) {
    if (is_program_file(path)) return true;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) return true;
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    const bool executable = type && g_content_type_can_be_executable(type) &&
                            !g_content_type_is_a(type, "text/plain");
    g_free(type);
    return executable;
}

namespace {

// Starts the program found on PATH with the arguments, and reaps it on a thread of its own.
Result<void> spawn_detached(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return make_error(args[0] + " couldn't be started");
    // Waited for off the UI thread; with no thread to wait, the child is only reaped at exit.
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return {};
}

class SystemShell final : public Shell {
public:
    Result<void> open_url(std::string_view url) override {
        if (!is_web_or_mail(url)) return make_error("only web and mail addresses open this way");
        return spawn_detached({"xdg-open", std::string(url)});
    }

    Result<void> open_other_link(std::string_view url) override {
        if (!has_url_scheme(url)) return make_error("it isn't a link");
        if (url_scheme(url) == "file") return make_error("files don't open as links");
        return spawn_detached({"xdg-open", std::string(url)});
    }

    Result<void> open_file(const std::filesystem::path& path, bool program_approved) override {
        if (!program_approved && runs_as_program(path)) return make_error("it is a program");
        GFile* file = g_file_new_for_path(path.c_str());
        gchar* uri = g_file_get_uri(file);
        g_object_unref(file);
        GError* error = nullptr;
        const bool started = g_app_info_launch_default_for_uri(uri, nullptr, &error);
        g_free(uri);
        if (started) return {};
        std::string message = error && error->message ? error->message : "no program opens it";
        if (error) g_error_free(error);
        return make_error(std::move(message));
    }

    Result<void> show_in_folder(const std::filesystem::path& path) override {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus) {
            GFile* file = g_file_new_for_path(path.c_str());
            gchar* uri = g_file_get_uri(file);
            g_object_unref(file);
            const gchar* uris[] = {uri, nullptr};
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
            g_free(uri);
            g_object_unref(bus);
            if (reply) {
                g_variant_unref(reply);
                return {};
            }
        }
        if (error) g_error_free(error);
        return spawn_detached({"xdg-open", path.parent_path().string()});
    }
};

}  // namespace

std::shared_ptr<Shell> system_shell() { return std::make_shared<SystemShell>(); }

}  // namespace tavrik
