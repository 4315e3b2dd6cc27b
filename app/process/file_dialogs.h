#pragma once
// The system's file dialogs: saving one file, opening files, picking a folder. The window waits
// while one is open. Linux asks zenity (an argument list, never a shell); tests script answers.

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

struct FileFilter {
    std::string label;
    std::vector<std::string> extensions;  // without the dot
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FileDialogRequest {
    std::string title;
    std::string file_name;  // proposed, when saving
    std::optional<FileFilter> filter;
    std::optional<std::filesystem::path> folder;  // where it starts
    bool many = false;                            // opening several files
    friend bool operator==(const FileDialogRequest&, const FileDialogRequest&) = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // None when the user cancels or no dialog can be shown.
    virtual std::optional<std::filesystem::path> save_file(const FileDialogRequest& request) = 0;
    // Empty when the user cancels.
    virtual std::vector<std::filesystem::path> open_files(const FileDialogRequest& request) = 0;
    virtual std::optional<std::filesystem::path> pick_folder(const FileDialogRequest& request) = 0;
};

// zenity's file selection; without zenity every dialog answers as cancelled, after logging why.
std::shared_ptr<Dialogs> system_dialogs();

// The zenity arguments for a request ("save", "open" or "folder").
std::vector<std::string> zenity_arguments(const FileDialogRequest& request, std::string_view kind);

// Answers from a queue (an empty answer is a cancel) and records each request.
class ScriptedDialogs final : public Dialogs {
public:
    std::optional<std::filesystem::path> save_file(const FileDialogRequest& request) override;
    std::vector<std::filesystem::path> open_files(const FileDialogRequest& request) override;
    std::optional<std::filesystem::path> pick_folder(const FileDialogRequest& request) override;

    void answer(std::vector<std::filesystem::path> paths);
    std::vector<FileDialogRequest> requests() const;

private:
    std::vector<std::filesystem::path> next(const FileDialogRequest& request);
    mutable std::mutex lock_;
    std::deque<std::vector<std::filesystem::path>> answers_;
    std::vector<FileDialogRequest> requests_;
};

}  // namespace tavrik
