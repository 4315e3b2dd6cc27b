#pragma once
// The system clipboard's text. In the window it goes through the toolkit (SDL); tests use
// the in-memory one.

#include <memory>
#include <optional>
#include <string>

namespace tavrik {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void set_text(std::string text) = 0;
    virtual std::optional<std::string> text() = 0;
};

// The toolkit's clipboard; does nothing outside a frame.
std::shared_ptr<Clipboard> window_clipboard();

class MemoryClipboard final : public Clipboard {
public:
    void set_text(std::string text) override { text_ = std::move(text); }
    std::optional<std::string> text() override { return text_; }

private:
    std::optional<std::string> text_;
};

}  // namespace tavrik
