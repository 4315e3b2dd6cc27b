#pragma once
// The one pending modal dialog and the fields its body binds. Setting it replaces whatever was
// pending. Passphrase texts are wiped from memory when the dialog is answered or dropped.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/process/area_state/connect_form.h"
#include "app/process/tabs/tab_groups.h"
#include "core/templates/template_fill.h"
#include "ui/kit/paint/icon_kind.h"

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

struct CouldntSaveBeforeQuit {
    std::vector<std::string> errors;
    // The open vault's folder is gone: the choices are "Find the folder" (0), "Quit anyway" (1),
    // "Save them elsewhere" (2) and "Cancel" (3) instead of "Try again", "Quit anyway", "Cancel".
    bool folder_gone = false;
    // Else some open note couldn't be written: "Try again" (0), "Quit anyway" (1), "Save them
    // elsewhere" (2), "Cancel" (3).
    bool notes_unwritten = false;
};

struct CouldntSaveBeforeSwitch {
    std::filesystem::path target;  // the vault location to switch to
    std::vector<std::string> errors;
};

// Paths are disk paths inside the open vault.
struct MoveToTrash {
    std::filesystem::path path;
};

struct MoveManyToTrash {
    std::vector<std::filesystem::path> paths;
};

struct DeletePermanently {
    std::vector<std::filesystem::path> paths;
};

// Entries of Recently deleted, by their names in the vault's trash.
struct DeleteManyPermanently {
    std::vector<std::string> names;
};

struct UnlinkedAttachments {
    std::vector<std::filesystem::path> files;
    std::uint64_t total_bytes = 0;
};

struct PluginAsk {
    Icon icon;
    std::string label;
    std::vector<std::string> details;
    std::uint8_t flag = 0;
    friend bool operator==(const PluginAsk&, const PluginAsk&) = default;
};

// The permissions a plugin asks for. Allowing grants exactly these asks, as shown.
struct PluginAsks {
    std::string plugin;
    std::string title;
    std::string body;
    std::string heading;
    std::vector<PluginAsk> asks;
    std::optional<std::string> extra;
};

// A plugin package under review; what it holds is the plugin host's.
struct PluginPreview;

struct InstallPlugin {
    std::string title;
    std::string body;
    std::optional<std::string> note;
    std::shared_ptr<PluginPreview> package;
};

struct RemovePlugin {
    std::string plugin;
    std::string title;
    std::string body;
};

// Asks before another program opens an address, or before a program file runs.
struct OpenOutside {
    std::string text;
    bool program = false;
};

// The questions of a template, asked before it is filled in; `serial` names its job.
struct TemplateAsk {
    std::string template_name;
    std::vector<TemplateQuestion> questions;
    std::uint64_t serial = 0;
    std::vector<std::string> answers;  // one per question, as edited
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

struct Connect {
    std::unique_ptr<ConnectForm> form = std::make_unique<ConnectForm>();
};

// Asks before the files a pasted list of paths names are copied into the vault.
struct AddPastedFiles {
    std::vector<std::filesystem::path> files;
};

}  // namespace dialog_kind

// The kinds in their fixed order: the order is the kind's number.
using PendingDialog =
    std::variant<dialog_kind::CouldntSaveNote, dialog_kind::CouldntSaveBeforeQuit, dialog_kind::CouldntSaveBeforeSwitch,
                 dialog_kind::MoveToTrash, dialog_kind::MoveManyToTrash, dialog_kind::DeletePermanently,
                 dialog_kind::DeleteManyPermanently, dialog_kind::UnlinkedAttachments, dialog_kind::PluginAsks,
                 dialog_kind::InstallPlugin, dialog_kind::RemovePlugin, dialog_kind::OpenOutside, dialog_kind::TemplateAsk,
                 dialog_kind::Unlock, dialog_kind::Unlocking, dialog_kind::NewEncryptedVault,
                 dialog_kind::ChangePassphrase, dialog_kind::Connect, dialog_kind::AddPastedFiles>;

}  // namespace tavrik
