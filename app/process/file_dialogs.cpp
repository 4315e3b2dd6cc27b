#include "app/process/file_dialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include <gio/gio.h>

#include "app/process/logging/log.h"
#include "app/desktop/program_output.h"

namespace tavrik {
namespace {

// Between the paths of a multiple choice: a byte no file name here holds.
constexpr char kSeparator = '\x1f';

// What the program wrote, when it ran and ended with status 0; `started` says whether it ran.
std::optional<std::string> run_for_output(const std::vector<std::string>& args, bool& started) {
    std::optional<ProgramOutput> ran = program_output(args);
    started = ran.has_value();
    if (!ran || ran->status != 0) return std::nullopt;
    std::string out = std::move(ran->out);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::vector<std::filesystem::path> split_paths(const std::string& text, char separator) {
    std::vector<std::filesystem::path> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string_view kind_word(DialogKind kind) {
    switch (kind) {
    case DialogKind::Save: return "save";
    case DialogKind::Open: return "open";
    case DialogKind::Folder: return "folder";
    }
    return "open";
}

// Whether an executable of that name is on PATH.
bool on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) {
            const std::string file = std::string(dir) + "/" + std::string(name);
            if (::access(file.c_str(), X_OK) == 0) return true;
        }
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

// The session bus, never started for us: its address from the environment, else the user's
// runtime folder's socket; none without either.
GDBusConnection* session_bus() {
    std::string address;
    if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) {
        address = env;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st{};
        if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return nullptr;
        address = "unix:path=" + socket;
    } else {
        return nullptr;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return bus;
}

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooser = "org.freedesktop.portal.FileChooser";

// Whether the desktop portal answers for its file chooser.
bool portal_answers(GDBusConnection* bus) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                                  g_variant_new("(ss)", kChooser, "version"), G_VARIANT_TYPE("(v)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
    if (error) g_error_free(error);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

struct PortalWait {
    GMainLoop* loop = nullptr;
    std::optional<std::uint32_t> response;
    std::vector<std::filesystem::path> paths;
};

void on_portal_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data) {
    auto* wait = static_cast<PortalWait*>(data);
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    wait->response = response;
    if (results) {
        const gchar** uris = nullptr;
        if (g_variant_lookup(results, "uris", "^a&s", &uris) && uris) {
            for (const gchar** uri = uris; *uri; ++uri) {
                if (gchar* file = g_filename_from_uri(*uri, nullptr, nullptr)) {
                    wait->paths.emplace_back(file);
                    g_free(file);
                }
            }
            g_free(uris);
        }
        g_variant_unref(results);
    }
    g_main_loop_quit(wait->loop);
}

void on_bus_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    g_main_loop_quit(static_cast<PortalWait*>(data)->loop);
}

// The chooser portal's answer: none when it did not show a dialog (no portal, no back end).
std::optional<std::vector<std::filesystem::path>> portal_dialog(DialogKind kind, const FileDialogRequest& request) {
    GDBusConnection* bus = session_bus();
    if (!bus) return std::nullopt;
    std::optional<std::vector<std::filesystem::path>> out;
    if (portal_answers(bus)) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        PortalWait wait;
        wait.loop = g_main_loop_new(context, FALSE);

        static std::atomic<unsigned> counter{0};
        const std::string token = "tavrik" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        std::string sender = g_dbus_connection_get_unique_name(bus) ? g_dbus_connection_get_unique_name(bus) + 1 : "";
        for (char& c : sender)
            if (c == '.') c = '_';
        const std::string handle = std::string(kPortalPath) + "/request/" + sender + "/" + token;
        const guint subscription =
            g_dbus_connection_signal_subscribe(bus, kPortal, "org.freedesktop.portal.Request", "Response", handle.c_str(),
                                               nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_portal_response, &wait, nullptr);
        const gulong closed = g_signal_connect(bus, "closed", G_CALLBACK(on_bus_closed), &wait);

        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
        if (kind == DialogKind::Folder) g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
        if (kind == DialogKind::Open && request.many)
            g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
        if (kind == DialogKind::Save && !request.file_name.empty())
            g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.file_name.c_str()));
        if (request.folder && !request.folder->empty())
            g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(request.folder->c_str()));
        if (request.filter) {
            GVariantBuilder patterns;
            g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
            for (const std::string& ext : request.filter->extensions)
                g_variant_builder_add(&patterns, "(us)", 0u, ("*." + ext).c_str());
            GVariantBuilder filters;
            g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
            g_variant_builder_add(&filters, "(s@a(us))", request.filter->label.c_str(), g_variant_builder_end(&patterns));
            g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        }
        const char* method = kind == DialogKind::Save ? "SaveFile" : "OpenFile";
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, kChooser, method,
                                                      g_variant_new("(ssa{sv})", "", request.title.c_str(), &options),
                                                      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (error) g_error_free(error);
        if (reply) {
            g_variant_unref(reply);
            g_main_loop_run(wait.loop);
            // 0 chosen, 1 cancelled; anything else ended without a dialog the user answered.
            if (wait.response == 0u) out = std::move(wait.paths);
            else if (wait.response == 1u) out = std::vector<std::filesystem::path>{};
        }
        g_signal_handler_disconnect(bus, closed);
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        g_main_loop_unref(wait.loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
    g_object_unref(bus);
    return out;
}

class SystemDialogs final : public Dialogs {
public:
    bool can_show() override {
        if (on_path("zenity") || on_path("kdialog")) return true;
        GDBusConnection* bus = session_bus();
        if (!bus) return false;
        const bool answers = portal_answers(bus);
        g_object_unref(bus);
        return answers;
    }
    std::optional<std::filesystem::path> save_file(const FileDialogRequest& request) override {
        auto paths = ask(DialogKind::Save, request);
        if (paths.empty()) return std::nullopt;
        return paths.front();
    }
    std::vector<std::filesystem::path> open_files(const FileDialogRequest& request) override {
        return ask(DialogKind::Open, request);
    }
    std::optional<std::filesystem::path> pick_folder(const FileDialogRequest& request) override {
        auto paths = ask(DialogKind::Folder, request);
        if (paths.empty()) return std::nullopt;
        return paths.front();
    }

    bool last_shown() const override { return shown_; }

private:
    bool shown_ = true;

    std::vector<std::filesystem::path> ask(DialogKind kind, const FileDialogRequest& request) {
        shown_ = true;
        if (auto chosen = portal_dialog(kind, request)) return *chosen;
        bool started = false;
        if (auto out = run_for_output(zenity_arguments(request, kind_word(kind)), started)) return split_paths(*out, kSeparator);
        if (started) return {};
        if (auto out = run_for_output(kdialog_arguments(request, kind_word(kind)), started)) return split_paths(*out, '\n');
        if (started) return {};
        log_at(LogLevel::Warn, "tavrik_app", "No file chooser answered (the desktop's, zenity or kdialog)");
        shown_ = false;
        return {};
    }
};

}  // namespace

std::vector<std::filesystem::path> run_dialog(Dialogs& dialogs, DialogKind kind, const FileDialogRequest& request) {
    switch (kind) {
    case DialogKind::Save:
        if (auto path = dialogs.save_file(request)) return {*path};
        return {};
    case DialogKind::Open: return dialogs.open_files(request);
    case DialogKind::Folder:
        if (auto path = dialogs.pick_folder(request)) return {*path};
        return {};
    }
    return {};
}

std::vector<std::string> zenity_arguments(const FileDialogRequest& request, std::string_view kind) {
    std::vector<std::string> args{"zenity", "--file-selection", "--title=" + request.title};
    if (kind == "save") {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    } else if (kind == "folder") {
        args.push_back("--directory");
    } else if (request.many) {
        args.push_back("--multiple");
        args.push_back(std::string("--separator=") + kSeparator);
    }
    std::filesystem::path start = request.folder.value_or(std::filesystem::path());
    if (!start.empty() || !request.file_name.empty()) {
        // A folder alone needs its trailing "/", or zenity proposes the folder's name as a file.
        std::string filename = start.empty() ? request.file_name : (start / request.file_name).string();
        if (request.file_name.empty() && !filename.ends_with('/')) filename += '/';
        args.push_back("--filename=" + filename);
    }
    if (request.filter) {
        std::string patterns;
        for (const std::string& ext : request.filter->extensions) {
            if (!patterns.empty()) patterns += ' ';
            patterns += "*." + ext;
        }
        args.push_back("--file-filter=" + request.filter->label + " | " + patterns);
    }
    return args;
}

std::vector<std::string> kdialog_arguments(const FileDialogRequest& request, std::string_view kind) {
    std::vector<std::string> args{"kdialog", "--title", request.title};
    std::string start = request.folder ? request.folder->string() : std::string(".");
    if (kind == "save" && !request.file_name.empty()) start = (std::filesystem::path(start) / request.file_name).string();
    std::string filter;
    if (request.filter) {
        for (const std::string& ext : request.filter->extensions) {
            if (!filter.empty()) filter += ' ';
            filter += "*." + ext;
        }
        filter += "|" + request.filter->label;
    }
    if (kind == "folder") {
        args.insert(args.end(), {"--getexistingdirectory", start});
        return args;
    }
    if (kind == "save") {
        args.insert(args.end(), {"--getsavefilename", start});
    } else {
        if (request.many) args.insert(args.end(), {"--multiple", "--separate-output"});
        args.insert(args.end(), {"--getopenfilename", start});
    }
    if (!filter.empty()) args.push_back(filter);
    return args;
}

std::shared_ptr<Dialogs> system_dialogs() { return std::make_shared<SystemDialogs>(); }

std::vector<std::filesystem::path> ScriptedDialogs::next(const FileDialogRequest& request) {
    std::lock_guard guard(lock_);
    requests_.push_back(request);
    if (answers_.empty()) return {};
    std::vector<std::filesystem::path> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

std::optional<std::filesystem::path> ScriptedDialogs::save_file(const FileDialogRequest& request) {
    auto answer = next(request);
    if (answer.empty()) return std::nullopt;
    return answer.front();
}

std::vector<std::filesystem::path> ScriptedDialogs::open_files(const FileDialogRequest& request) {
    return next(request);
}

std::optional<std::filesystem::path> ScriptedDialogs::pick_folder(const FileDialogRequest& request) {
    auto answer = next(request);
    if (answer.empty()) return std::nullopt;
    return answer.front();
}

void ScriptedDialogs::answer(std::vector<std::filesystem::path> paths) {
    std::lock_guard guard(lock_);
    answers_.push_back(std::move(paths));
}

std::vector<FileDialogRequest> ScriptedDialogs::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

}  // namespace tavrik
