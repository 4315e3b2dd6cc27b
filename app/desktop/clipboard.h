#pragma once
// The system clipboard's text. In the window it goes through the toolkit (SDL); tests use
// the in-memory one.

#include <memory>
#include <optional>
#include <string>

#include "shared/result.h"

namespace tavrik {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void set_text(std::string text) = 0;
    virtual std::optional<std::string> text() = 0;
    // What a plugin's paste reads: the text, nothing when the clipboard holds none (an empty
    // text is none), or why it couldn't be read.
    virtual Result<std::optional<std::string>> read() {
        std::optional<std::string> got = text();
        if (got && got->empty()) got.reset();
        return got;
    }
};

// The toolkit's clipboard; does nothing outside a frame.
std::shared_ptr<Clipboard> window_clipboard();

class MemoryClipboard final : public Clipboard {
public:
    void set_text(std::string text) override { text_ = std::move(text); }
    std::optional<std::string> text() override { return text_; }
    Result<std::optional<std::string>> read() override {
        if (failure_) return make_error(*failure_);
        return Clipboard::read();
    }
    // Later reads fail with this text, as a clipboard another program holds badly does.
    void fail_reads(std::string why) { failure_ = std::move(why); }

private:
    std::optional<std::string> text_;
    std::optional<std::string> failure_;
};

}  // namespace tavrik
