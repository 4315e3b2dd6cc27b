#pragma once
// Handing addresses and files to the desktop: the browser or mail program for an address, the
// default program for a file, the file manager for "show in folder". Nothing goes through a
// shell: programs get argument lists. Tests use the recording fake.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

class Shell {
public:
    virtual ~Shell() = default;
    // Only "http", "https" and "mailto" addresses; anything else is refused.
    virtual Result<void> open_url(std::string_view url) = 0;
    // An address of another scheme, once the user said yes to handing it to another program.
    // "file:" addresses are refused: files go through open_file and its program check.
    virtual Result<void> open_other_link(std::string_view url) = 0;
    // Opens the file or folder with its default program. A program file (see is_program_file
    // and the executable bit) is refused unless the user said yes to running it.
    virtual Result<void> open_file(const std::filesystem::path& path, bool program_approved) = 0;
    virtual Result<void> show_in_folder(const std::filesystem::path& path) = 0;
};

// xdg-open for addresses, GIO's default application for files, the file manager over D-Bus.
std::shared_ptr<Shell> system_shell();

// The scheme of an address in lower case: the text before the first ":"; empty without one.
std::string url_scheme(std::string_view text);
// "http", "https" or "mailto".
bool is_web_or_mail(std::string_view text);
// A scheme of at least two characters starting with a letter, then ":" and more text.
bool has_url_scheme(std::string_view text);
// The extension is one a program, script or installer has (ASCII case-insensitive).
bool is_program_file(const std::filesystem::path& path);
// A file the system would run rather than open: a program extension, the executable bit on a
// file, or a content type the desktop calls executable.
bool runs_as_program(const std::filesystem::path& path);

// Records every call; `fail` makes every call fail with that text.
class RecordingShell final : public Shell {
public:
    struct Call {
        std::string what;  // "url", "link", "file", "show"
        std::string target;
        bool program_approved = false;
        friend bool operator==(const Call&, const Call&) = default;
    };
    Result<void> open_url(std::string_view url) override { return record({"url", std::string(url), false}); }
    Result<void> open_other_link(std::string_view url) override { return record({"link", std::string(url), false}); }
    Result<void> open_file(const std::filesystem::path& path, bool program_approved) override {
        return record({"file", path.string(), program_approved});
    }
    Result<void> show_in_folder(const std::filesystem::path& path) override {
        return record({"show", path.string(), false});
    }
    std::vector<Call> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    std::string fail;

private:
    Result<void> record(Call call) {
        std::lock_guard guard(lock_);
        calls_.push_back(std::move(call));
        if (!fail.empty()) return make_error(fail);
        return {};
    }
    mutable std::mutex lock_;
    std::vector<Call> calls_;
};

}  // namespace tavrik
