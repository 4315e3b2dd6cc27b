#include "app/process/file_dialogs.h"

#include "app/process/logging/log.h"
#include "app/desktop/program_output.h"

namespace tavrik {
namespace {

// Between the paths of a multiple choice: a byte no file name here holds.
constexpr char kSeparator = '\x1f';

// What the program wrote, when it ran and ended with status 0.
std::optional<std::string> run_for_output(const std::vector<std::string>& args) {
    std::optional<ProgramOutput> ran = program_output(args);
    if (!ran) {
        log_at(LogLevel::Warn, "tavrik_app", args[0] + " couldn't be started, so no file dialog can be shown");
        return std::nullopt;
    }
    if (ran->status != 0) return std::nullopt;
    std::string out = std::move(ran->out);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::vector<std::filesystem::path> split_paths(const std::string& text) {
    std::vector<std::filesystem::path> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(kSeparator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

class ZenityDialogs final : public Dialogs {
public:
    std::optional<std::filesystem::path> save_file(const FileDialogRequest& request) override {
        auto out = run_for_output(zenity_arguments(request, "save"));
        if (!out || out->empty()) return std::nullopt;
        return std::filesystem::path(*out);
    }
    std::vector<std::filesystem::path> open_files(const FileDialogRequest& request) override {
        auto out = run_for_output(zenity_arguments(request, "open"));
        if (!out) return {};
        return split_paths(*out);
    }
    std::optional<std::filesystem::path> pick_folder(const FileDialogRequest& request) override {
        auto out = run_for_output(zenity_arguments(request, "folder"));
        if (!out || out->empty()) return std::nullopt;
        return std::filesystem::path(*out);
    }
};

}  // namespace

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

std::shared_ptr<Dialogs> system_dialogs() { return std::make_shared<ZenityDialogs>(); }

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
