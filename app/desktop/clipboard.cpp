#include "app/desktop/clipboard.h"

#include <imgui.h>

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
    Result<std::optional<std::string>> read() override {
        if (!ImGui::GetCurrentContext()) return make_error("there's no window to read it from");
        return Clipboard::read();
    }
};

}  // namespace

std::shared_ptr<Clipboard> window_clipboard() { return std::make_shared<WindowClipboard>(); }

}  // namespace tavrik
