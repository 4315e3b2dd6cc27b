#pragma once
// The system's file dialogs: saving one file, opening files, picking a folder. The window waits
// while one is open. Linux asks the desktop's file chooser over D-Bus, else zenity, else kdialog
// (argument lists, never a shell); when none of them can be shown the app draws its own picker
// (`choose_paths`). Tests script answers.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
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

enum class DialogKind : std::uint8_t { Save, Open, Folder };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Whether a dialog can be shown at all; when not, the app's own picker stands in.
    virtual bool can_show() { return true; }
    // False when the last ask showed nothing (every chooser failed), though one seemed there.
    virtual bool last_shown() const { return true; }
    // None when the user cancels or no dialog can be shown.
    virtual std::optional<std::filesystem::path> save_file(const FileDialogRequest& request) = 0;
    // Empty when the user cancels.
    virtual std::vector<std::filesystem::path> open_files(const FileDialogRequest& request) = 0;
    virtual std::optional<std::filesystem::path> pick_folder(const FileDialogRequest& request) = 0;
};

// The desktop's file chooser portal, zenity or kdialog, the first that answers; with none of
// them every dialog answers as cancelled and `can_show` is false.
std::shared_ptr<Dialogs> system_dialogs();

// The zenity and kdialog arguments for a request ("save", "open" or "folder").
std::vector<std::string> zenity_arguments(const FileDialogRequest& request, std::string_view kind);
std::vector<std::string> kdialog_arguments(const FileDialogRequest& request, std::string_view kind);

struct App;

// What follows a dialog: the chosen paths (empty when it was cancelled) and the time then.
using DialogThen = std::function<void(App&, std::vector<std::filesystem::path>, double now)>;

// The chosen paths of a dialog of the kind (empty when cancelled).
std::vector<std::filesystem::path> run_dialog(Dialogs& dialogs, DialogKind kind, const FileDialogRequest& request);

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
