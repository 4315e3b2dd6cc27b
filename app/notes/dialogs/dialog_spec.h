#pragma once
// What each kind of pending dialog shows: icon, texts, buttons and which keys answer. Built
// fresh every frame from the dialog and handed to the dialog host. The last button of every
// kind is its cancel choice, so Esc and the backdrop leave things as they are.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/process/area_state/pending_dialog.h"
#include "ui/kit/dialog/dialog_view.h"
#include "ui/pages/plugins/plugin_permissions_view.h"

namespace tavrik {

using ButtonStyle = DialogButtonStyle;

struct DialogRow {
    Icon icon;
    std::string label;
    std::vector<std::string> details;
    std::uint8_t flag = 0;
};

struct DialogSpec {
    Icon icon;
    std::string title;
    std::string body;
    std::vector<DialogButton> buttons;  // index 0 stands rightmost
    std::vector<DialogRow> rows;
    std::optional<std::string> rows_heading;
    std::optional<std::string> line;  // error texts, under the body
    std::optional<std::string> note;  // the foot line
    std::function<void()> body_callback;
    bool enter_answers = true;
};

// True for a directory that is not a symbolic link; a path that can't be read is no folder.
using FolderProbe = std::function<bool(const std::filesystem::path&)>;
bool is_folder_on_disk(const std::filesystem::path& path);

// "900 B", "2 KB", "3.0 MB".
std::string dialog_size_text(std::uint64_t bytes);
// The last component as text, or the whole path when it has none.
std::string display_name(const std::filesystem::path& path);

// The dialog's texts and buttons; none for Connect, which draws itself. Body callbacks are
// left empty: the overlay pass binds them to the live dialog.
std::optional<DialogSpec> dialog_spec(const PendingDialog& dialog, const FolderProbe& is_folder = is_folder_on_disk);

// For each ask of a plugin's ask for more, in order: the sites it lists, one row per site, each
// read by the site reading (where it reaches, and whether that is this computer or the local network).
std::vector<std::vector<SiteEntry>> ask_site_rows(const std::vector<dialog_kind::PluginAsk>& asks);

// The dialog host's view of the texts and buttons; they and `items` must outlive it. Rows become items: the
// label, with the details joined after it.
DialogView dialog_view_of(const DialogSpec& spec, std::vector<DialogItem>& items);

}  // namespace tavrik
