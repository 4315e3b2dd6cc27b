#include "update/update_install.h"

#include <spawn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "shared/json_string.h"
#include "shared/record_read.h"
#include "shared/utf8.h"
#include "update/update_staging.h"

extern char** environ;

namespace tavrik {
namespace {

namespace fs = std::filesystem;

std::string program_file_name(const fs::path& target) {
    const fs::path name = target.filename();
    return name.empty() ? std::string(kProgramFileName) : lossy_utf8(name.string());
}

fs::path folder_of(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

Result<std::string> path_json(const fs::path& path) {
    const std::string text = path.string();
    if (!is_utf8(text)) return make_error("path contains invalid UTF-8 characters");
    std::string out;
    append_json_string(out, text);
    return out;
}

Result<fs::path> json_path(const JsonNode& node) {
    Result<std::string> text = json_text(node);
    if (!text) return std::move(text).take_error();
    return fs::path(*text);
}

const RecordForm<Pending>& pending_form() {
    static const RecordForm<Pending> form{"Pending",
                                          {record_field("from", &Pending::from, json_text),
                                           record_field("to", &Pending::to, json_text),
                                           record_field("target", &Pending::target, json_path),
                                           record_field("previous", &Pending::previous, json_path),
                                           record_field("starts", &Pending::starts, json_u32)}};
    return form;
}

Result<void> rename_path(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return make_error(std::strerror(errno));
    return {};
}

void remove_record(const fs::path& folder) {
    std::error_code ignored;
    fs::remove(folder / kPendingFileName, ignored);
}

bool exists_at(const fs::path& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found &&
           fs::symlink_status(path, ignored).type() != fs::file_type::none;
}

}  // namespace

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    if (fs::symlink_status(path, ignored).type() == fs::file_type::directory) fs::remove_all(path, ignored);
    else fs::remove(path, ignored);
}

fs::path program_to_start(const fs::path& target) {
    const std::string name = target.filename().string();
    const std::size_t dot = name.rfind('.');
    if (name != ".." && dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "app")
        return target / "Contents" / "MacOS" / std::string(kProgramFileName);
    return target;
}

fs::path previous_build_path(const fs::path& target) {
    return folder_of(target) / ("." + program_file_name(target) + ".previous");
}

fs::path failed_build_path(const fs::path& target) {
    return folder_of(target) / ("." + program_file_name(target) + ".failed");
}

bool updates_turned_off_beside(const fs::path& program) {
    const fs::path folder = program.parent_path();
    return !folder.empty() && exists_at(folder / kNoUpdateMarker);
}

bool updates_turned_off() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return !error && updates_turned_off_beside(self);
}

std::optional<Pending> load_pending(const fs::path& folder) {
    FsResult<std::string> bytes = read_disk_file(folder / kPendingFileName, 4096);
    if (!bytes) return std::nullopt;
    Result<Pending> record = read_record_text(*bytes, pending_form());
    if (!record) return std::nullopt;
    return std::move(*record);
}

std::string pending_text(const Pending& pending) {
    // Paths that aren't valid UTF-8 are refused by save_pending before this is called.
    std::string out = "{\n  \"from\": ";
    append_json_string(out, pending.from);
    out += ",\n  \"to\": ";
    append_json_string(out, pending.to);
    out += ",\n  \"target\": ";
    append_json_string(out, pending.target.string());
    out += ",\n  \"previous\": ";
    append_json_string(out, pending.previous.string());
    out += ",\n  \"starts\": " + std::to_string(pending.starts) + "\n}";
    return out;
}

Result<void> save_pending(const Pending& pending, const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return make_error(error.message());
    for (const fs::path* path : {&pending.target, &pending.previous})
        if (Result<std::string> checked = path_json(*path); !checked) return std::move(checked).take_error();
    if (FsResult<void> written = atomic_write(folder / kPendingFileName, pending_text(pending)); !written)
        return make_error("couldn't write down the update: " + written.error());
    return {};
}

Result<fs::path> swap_in_update(const StagedBuild& staged, std::string_view from, const fs::path& config_folder) {
    const fs::path& target = staged.running_program();
    const fs::path previous = previous_build_path(target);
    remove_quietly(previous);
    const Pending record{std::string(from), staged.version(), target, previous, 0};
    if (Result<void> saved = save_pending(record, config_folder); !saved) return std::move(saved).take_error();
    if (Result<void> moved = rename_path(target, previous); !moved) {
        remove_record(config_folder);
        return make_error("couldn't put the new build in place: " + moved.error());
    }
    if (Result<void> moved = rename_path(staged.new_program(), target); !moved) {
        (void)rename_path(previous, target);
        remove_record(config_folder);
        return make_error("couldn't put the new build in place: " + moved.error());
    }
    return program_to_start(target);
}

Result<void> relaunch_after_update(const fs::path& program, std::uint32_t pid) {
    posix_spawn_file_actions_t actions;
    if (int e = posix_spawn_file_actions_init(&actions); e != 0) return make_error(std::strerror(e));
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing this process holds open (sockets, the window's files) passes to the new build.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    std::string path = program.string();
    std::string flag = "--after-update";
    std::string id = std::to_string(pid);
    std::vector<char*> argv{path.data(), flag.data(), id.data(), nullptr};
    pid_t child = 0;
    const int e = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) return make_error(std::strerror(e));
    // Not waited for: the child is re-parented when this process ends right after.
    return {};
}

Result<void> start_new_build(const fs::path& program) {
    if (Result<void> started = relaunch_after_update(program, static_cast<std::uint32_t>(getpid())); !started)
        return make_error("couldn't start the new build: " + started.error());
    return {};
}

UpdateOutcome check_pending_update(const fs::path& config_folder, std::string_view running) {
    std::optional<Pending> record = load_pending(config_folder);
    if (!record) return update_outcome::Nothing{};
    const fs::path failed = failed_build_path(record->target);
    if (record->to != running) {
        remove_record(config_folder);
        remove_quietly(failed);
        if (record->starts == 0) return update_outcome::Nothing{};
        return update_outcome::PutBack{record->to};
    }
    if (record->starts == 0) {
        record->starts = 1;
        (void)save_pending(*record, config_folder);
        return update_outcome::Updated{record->from};
    }
    bool put_back = false;
    if (exists_at(record->previous)) {
        remove_quietly(failed);
        if (rename_path(record->target, failed)) {
            if (rename_path(record->previous, record->target)) put_back = true;
            else (void)rename_path(failed, record->target);
        }
    }
    if (record->starts < UINT32_MAX) record->starts += 1;
    if (put_back) {
        remove_quietly(failed);
        (void)save_pending(*record, config_folder);
        return update_outcome::Relaunch{program_to_start(record->target), record->to};
    }
    (void)save_pending(*record, config_folder);
    return update_outcome::Updated{record->from};
}

std::optional<Pending> make_update_final(const fs::path& config_folder, std::string_view running) {
    std::optional<Pending> record = load_pending(config_folder);
    if (!record || record->to != running) return std::nullopt;
    remove_record(config_folder);
    return record;
}

void read_staged_update(const Pending& kept) {
    remove_quietly(kept.previous);
    if (!kept.target.parent_path().empty()) remove_quietly(kept.target.parent_path() / kStagingFolderName);
}

}  // namespace tavrik
