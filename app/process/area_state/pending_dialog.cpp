#include "app/process/area_state/pending_dialog.h"

#include <sodium.h>

namespace tavrik {
namespace {

// Room for any passphrase typed by hand, so the field's edits stay in one buffer.
constexpr std::size_t kSecretRoom = 1024;

}  // namespace

SecretText::SecretText(std::string_view text) {
    text_.reserve(std::max(kSecretRoom, text.size()));
    text_.assign(text);
}

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        wipe();
        text_ = std::move(other.text_);
        other.wipe();
    }
    return *this;
}

SecretText::~SecretText() { wipe(); }

std::string& SecretText::edit() {
    if (text_.capacity() < kSecretRoom) {
        std::string roomy;
        roomy.reserve(kSecretRoom);
        roomy.assign(text_);
        wipe();
        text_ = std::move(roomy);
    }
    return text_;
}

void SecretText::wipe() {
    // The whole buffer, not only the current length: shorter edits leave bytes past the end.
    if (text_.capacity() > 0) sodium_memzero(text_.data(), text_.capacity());
    text_.clear();
}

}  // namespace tavrik

namespace tavrik {

namespace {
void wipe_string(std::string& text) {
    if (text.capacity() > 0) sodium_memzero(text.data(), text.capacity());
    text.clear();
}
}  // namespace

ConnectForm::~ConnectForm() { wipe_secrets(); }

void ConnectForm::wipe_secrets() {
    wipe_string(password);
    wipe_string(code);
}

}  // namespace tavrik
