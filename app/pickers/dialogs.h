#pragma once
// The system's file and folder pickers: zenity on Linux (an argument list, never a shell
// string), and a scripted fake for tests. A missing zenity is told once as the error text.

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct PickerRequest {
    std::string title;
    std::optional<std::filesystem::path> start;  // the folder to start in
    bool folder = false;                         // pick a folder, else a file
    bool save = false;                           // a file to make
    std::string suggested_name;
    std::string filter_name;                     // e.g. "Encrypted vault"
    std::vector<std::string> filter_extensions;  // without the dot
    friend bool operator==(const PickerRequest&, const PickerRequest&) = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Blocks until the picker closes: the chosen path, none when cancelled.
    virtual Result<std::optional<std::filesystem::path>> pick(const PickerRequest& request) = 0;
};

std::shared_ptr<Dialogs> system_dialogs();

// zenity's arguments for the request.
std::vector<std::string> zenity_arguments(const PickerRequest& request);

// Answers with the scripted paths in order (none once they run out) and keeps the requests.
class ScriptedDialogs final : public Dialogs {
public:
    Result<std::optional<std::filesystem::path>> pick(const PickerRequest& request) override {
        std::lock_guard guard(lock_);
        requests.push_back(request);
        if (answers.empty()) return std::optional<std::filesystem::path>();
        std::optional<std::filesystem::path> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::filesystem::path>> answers;
    std::vector<PickerRequest> requests;

private:
    std::mutex lock_;
};

}  // namespace tavrik
