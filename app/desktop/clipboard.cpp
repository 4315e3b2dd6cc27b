#include "app/desktop/clipboard.h"

#include <imgui.h>

#include "app/desktop/program_output.h"

namespace tavrik {
namespace {

class WindowClipboard final : public Clipboard {
public:
    void set_text(std::string text) override {
        if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(text.c_str());
    }
    std::optional<std::string> text() override {
        if (!ImGui::GetCurrentContext()) return std::nullopt;
        const char* got = ImGui::GetClipboardText();
        if (!got) return std::nullopt;
        return std::string(got);
    }
    // The toolkit's clipboard is the UI thread's alone; xclip asks the X server itself.
    Result<std::optional<std::string>> read() override {
        const std::optional<ProgramOutput> targets = program_output({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"});
        if (!targets) return make_error("xclip couldn't be started");
        // No program holds the clipboard: nothing in it.
        if (targets->status != 0) return std::optional<std::string>{};
        const char* target = has_target(targets->out, "UTF8_STRING") ? "UTF8_STRING"
                             : has_target(targets->out, "STRING")    ? "STRING"
                                                                     : nullptr;
        if (!target) return std::optional<std::string>{};
        const std::optional<ProgramOutput> got = program_output({"xclip", "-selection", "clipboard", "-t", target, "-o"});
        if (!got) return make_error("xclip couldn't be started");
        if (got->status != 0) return make_error("the program holding it didn't give its text");
        if (got->out.empty()) return std::optional<std::string>{};
        return std::optional<std::string>(got->out);
    }

private:
    static bool has_target(const std::string& targets, std::string_view name) {
        for (std::size_t at = 0; at < targets.size();) {
            std::size_t end = targets.find('\n', at);
            if (end == std::string::npos) end = targets.size();
            if (std::string_view(targets).substr(at, end - at) == name) return true;
            at = end + 1;
        }
        return false;
    }
};

}  // namespace

std::shared_ptr<Clipboard> window_clipboard() { return std::make_shared<WindowClipboard>(); }

}  // namespace tavrik
