#pragma once
// The system clipboard's text. In the window it goes through the toolkit (SDL); tests use
// the in-memory one.

#include <memory>
#include <mutex>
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
    // text is none), or why it couldn't be read. Called on a worker, never the UI thread: the
    // program holding the clipboard may take its time to answer.
    virtual Result<std::optional<std::string>> read() {
        std::optional<std::string> got = text();
        if (got && got->empty()) got.reset();
        return got;
    }
};

// The toolkit's clipboard; does nothing outside a frame. Its read asks the X server through
// xclip, so it needs no frame and runs on any thread.
std::shared_ptr<Clipboard> window_clipboard();

// Safe from any thread.
class MemoryClipboard final : public Clipboard {
public:
    void set_text(std::string text) override {
        std::lock_guard hold(lock_);
        text_ = std::move(text);
    }
    std::optional<std::string> text() override {
        std::lock_guard hold(lock_);
        return text_;
    }
    Result<std::optional<std::string>> read() override {
        {
            std::lock_guard hold(lock_);
            if (failure_) return make_error(*failure_);
        }
        return Clipboard::read();
    }
    // Later reads fail with this text, as a clipboard another program holds badly does.
    void fail_reads(std::string why) {
        std::lock_guard hold(lock_);
        failure_ = std::move(why);
    }

private:
    std::mutex lock_;
    std::optional<std::string> text_;
    std::optional<std::string> failure_;
};

}  // namespace tavrik
