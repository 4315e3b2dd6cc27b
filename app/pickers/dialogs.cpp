#include "app/pickers/dialogs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace tavrik {
namespace {

// Runs the program with the arguments and gives what it wrote to its standard output, or the
// exit status when it failed.
struct Ran {
    int status = -1;
    std::string out;
};

Result<Ran> run_program(const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return make_error("no pipe for " + args[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (rc != 0) {
        ::close(pipe_fds[0]);
        return make_error(args[0] + " isn't installed, so no picker can be shown");
    }
    Ran ran;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
        if (n > 0) {
            ran.out.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

class ZenityDialogs final : public Dialogs {
public:
    Result<std::optional<std::filesystem::path>> pick(const PickerRequest& request) override {
        Result<Ran> ran = run_program(zenity_arguments(request));
        if (!ran) return std::move(ran).take_error();
        // 1: cancelled; other failures say nothing more useful.
        if (ran->status != 0) return std::optional<std::filesystem::path>();
        std::string out = std::move(ran->out);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        if (out.empty()) return std::optional<std::filesystem::path>();
        return std::optional<std::filesystem::path>(out);
    }
};

}  // namespace

std::vector<std::string> zenity_arguments(const PickerRequest& request) {
    std::vector<std::string> args{"zenity", "--file-selection", "--title=" + request.title};
    if (request.folder) args.push_back("--directory");
    if (request.save) args.push_back("--save");
    if (request.save) args.push_back("--confirm-overwrite");
    std::string start;
    if (request.start) start = request.start->string() + "/";
    if (!request.suggested_name.empty()) start += request.suggested_name;
    if (!start.empty()) args.push_back("--filename=" + start);
    if (!request.filter_extensions.empty()) {
        std::string filter = request.filter_name + " |";
        for (const std::string& ext : request.filter_extensions) filter += " *." + ext;
        args.push_back("--file-filter=" + filter);
    }
    return args;
}

std::shared_ptr<Dialogs> system_dialogs() {
    static const std::shared_ptr<Dialogs> dialogs = std::make_shared<ZenityDialogs>();
    return dialogs;
}

}  // namespace tavrik
