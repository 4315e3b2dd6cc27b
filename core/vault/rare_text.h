#pragma once
// An optional text that most records leave empty, kept out of line: one pointer while empty
// (a std::optional<std::string> is 40 bytes either way). Reads and writes as that optional:
// tested, dereferenced, assigned a text, an optional text or std::nullopt, compared, and
// converted to a std::optional<std::string>.

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavrik {

class RareText {
public:
    RareText() = default;
    RareText(std::nullopt_t) {}
    RareText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
    RareText(const char* text) : RareText(std::string(text)) {}
    RareText(std::optional<std::string> text) {
        if (text) text_ = std::make_unique<std::string>(std::move(*text));
    }
    RareText(const RareText& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
    RareText(RareText&&) noexcept = default;
    RareText& operator=(const RareText& other) {
        if (this != &other) text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
        return *this;
    }
    RareText& operator=(RareText&&) noexcept = default;

    bool has_value() const noexcept { return text_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    const std::string& operator*() const& { return *text_; }
    std::string& operator*() & { return *text_; }
    std::string&& operator*() && { return std::move(*text_); }
    const std::string* operator->() const { return text_.get(); }
    std::string* operator->() { return text_.get(); }
    const std::string& value() const& {
        if (!text_) throw std::bad_optional_access();
        return *text_;
    }
    template <typename U>
    std::string value_or(U&& fallback) const {
        return text_ ? *text_ : std::string(std::forward<U>(fallback));
    }
    void reset() noexcept { text_.reset(); }
    template <typename... Args>
    std::string& emplace(Args&&... args) {
        text_ = std::make_unique<std::string>(std::forward<Args>(args)...);
        return *text_;
    }

    operator std::optional<std::string>() const& {
        return text_ ? std::optional<std::string>(*text_) : std::nullopt;
    }
    operator std::optional<std::string>() && {
        return text_ ? std::optional<std::string>(std::move(*text_)) : std::nullopt;
    }

    friend bool operator==(const RareText& a, const RareText& b) {
        return a.has_value() == b.has_value() && (!a.text_ || *a.text_ == *b.text_);
    }
    // Spelled out: std::optional's own comparison with a value would take a RareText for a
    // text and call two empty ones unequal.
    friend bool operator==(const RareText& a, const std::optional<std::string>& b) {
        return a.has_value() == b.has_value() && (!a.text_ || *a.text_ == *b);
    }
    friend bool operator==(const std::optional<std::string>& a, const RareText& b) { return b == a; }
    friend bool operator!=(const RareText& a, const std::optional<std::string>& b) { return !(a == b); }
    friend bool operator!=(const std::optional<std::string>& a, const RareText& b) { return !(b == a); }
    template <typename S>
        requires std::convertible_to<const S&, std::string_view>
    friend bool operator==(const RareText& a, const S& b) {
        return a.text_ && std::string_view(*a.text_) == std::string_view(b);
    }

private:
    std::unique_ptr<std::string> text_;
};

}  // namespace tavrik
