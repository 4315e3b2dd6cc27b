#pragma once
// The one pending modal dialog and the fields its body binds. Setting it replaces whatever was
// pending. Passphrase texts are wiped from memory when the dialog is answered or dropped.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/tabs/tab_groups.h"
#include "core/templates/template_fill.h"

namespace tavrik {

// A text that holds a secret: its bytes are overwritten when it changes size, is cleared or
// goes away, so no copy of a passphrase lingers in freed memory.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text);
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    ~SecretText();

    std::string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }
    // The editable string; text fields write into it. Its capacity is reserved up front so
    // typing does not reallocate and leave old copies behind.
    std::string& edit();
    void wipe();

private:
    std::string text_;
};

namespace dialog_kind {

struct CouldntSaveNote {
    std::string error;
    TabId tab = 0;
};

struct Unlock {
    std::filesystem::path vault;
    SecretText passphrase;
    bool wrong = false;  // the last passphrase did not open it
    bool keep = false;
};

struct Unlocking {
    std::filesystem::path vault;
};

struct NewEncryptedVault {
    std::filesystem::path vault;
    std::optional<std::string> error;
    SecretText passphrase;
    SecretText again;
    bool keep = false;
};

struct ChangePassphrase {
    std::optional<std::string> error;
    SecretText passphrase;
    SecretText again;
};

// Asks before another program opens an address, or before a program file runs.
struct OpenOutside {
    std::string text;
    bool program = false;
};

// Asks before an item goes to Recently deleted.
struct MoveToTrash {
    std::filesystem::path path;
};

// Asks before several items go to Recently deleted.
struct MoveManyToTrash {
    std::vector<std::filesystem::path> paths;
};

// Attachments nothing links to, with the sum of their sizes.
struct UnlinkedAttachments {
    std::vector<std::filesystem::path> files;
    std::uint64_t total_bytes = 0;
};

// Asks before files are deleted for good.
struct DeletePermanently {
    std::vector<std::filesystem::path> paths;
};

// Asks before entries of Recently deleted go for good (their trash names).
struct DeleteManyPermanently {
    std::vector<std::string> names;
};

// The "Connect to a server" form.
struct Connect {
    std::string server;
    std::string vault;
    std::string name;
    std::string user;
    SecretText password;
};

// The questions of a template, asked before it is filled in; `serial` names its job.
struct TemplateAsk {
    std::string template_name;
    std::vector<TemplateQuestion> questions;
    std::uint64_t serial = 0;
    std::vector<std::string> answers;  // one per question, as edited
};

}  // namespace dialog_kind

using PendingDialog = std::variant<dialog_kind::CouldntSaveNote, dialog_kind::Unlock, dialog_kind::Unlocking, dialog_kind::NewEncryptedVault,
                                   dialog_kind::ChangePassphrase, dialog_kind::OpenOutside, dialog_kind::MoveToTrash, dialog_kind::MoveManyToTrash,
                                   dialog_kind::DeletePermanently, dialog_kind::DeleteManyPermanently, dialog_kind::Connect, dialog_kind::UnlinkedAttachments,
                                   dialog_kind::TemplateAsk>;

}  // namespace tavrik
