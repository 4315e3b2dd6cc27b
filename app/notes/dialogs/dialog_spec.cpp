#include "app/notes/dialogs/dialog_spec.h"

#include <fmt/format.h>

#include <system_error>

#include "core/vault/note_path.h"
#include "shared/utf8.h"
#include "ui/kit/widgets/buttons.h"

namespace tavrik {
namespace {

constexpr int kTrashDays = 30;

constexpr const char* kCouldntSaveBody = "{}\n\nYour changes are still here. Going ahead without saving loses them.";

std::string joined(const std::vector<std::string>& texts, std::string_view between) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += between;
        out += texts[i];
    }
    return out;
}

DialogButton button(std::string label, ButtonStyle style) { return {std::move(label), style}; }

DialogSpec base(IconKind icon, std::string title, std::string body, std::vector<DialogButton> buttons,
                bool enter = true) {
    DialogSpec spec;
    spec.icon = icon;
    spec.title = std::move(title);
    spec.body = std::move(body);
    spec.buttons = std::move(buttons);
    spec.enter_answers = enter;
    return spec;
}

std::string file_name(const std::filesystem::path& path) {
    if (!path.has_filename()) return {};
    return lossy_utf8(path.filename().string());
}

// A note's name drops its extension; any other item keeps it.
std::string item_name(const std::filesystem::path& path) {
    const std::string text = lossy_utf8(path.string());
    if (is_note_path(text)) return std::string(note_path_stem(text).value_or(""));
    return file_name(path);
}

inline constexpr std::size_t kPastedFilesNamed = 8;

struct SpecOf {
    const FolderProbe& is_folder;

    DialogSpec operator()(const dialog_kind::CouldntSaveNote& d) const {
        return base(IconKind::Info, "Couldn't save this note", fmt::format(kCouldntSaveBody, d.error),
                    {button("Try again", ButtonStyle::Primary), button("Close anyway", ButtonStyle::Danger),
                     button("Keep open", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::CouldntSaveBeforeQuit& d) const {
        if (d.folder_gone)
            return base(IconKind::Info, "Couldn't save before quitting",
                        fmt::format(kCouldntSaveBody, joined(d.errors, "\n")),
                        {button("Find the folder", ButtonStyle::Primary), button("Quit anyway", ButtonStyle::Danger),
                         button("Save them elsewhere", ButtonStyle::Plain), button("Cancel", ButtonStyle::Plain)});
        if (d.notes_unwritten)
            return base(IconKind::Info, "Couldn't save before quitting",
                        fmt::format(kCouldntSaveBody, joined(d.errors, "\n")),
                        {button("Try again", ButtonStyle::Primary), button("Quit anyway", ButtonStyle::Danger),
                         button("Save them elsewhere", ButtonStyle::Plain), button("Cancel", ButtonStyle::Plain)});
        return base(IconKind::Info, "Couldn't save before quitting", fmt::format(kCouldntSaveBody, joined(d.errors, "\n")),
                    {button("Try again", ButtonStyle::Primary), button("Quit anyway", ButtonStyle::Danger),
                     button("Cancel", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::CouldntSaveBeforeSwitch& d) const {
        return base(IconKind::Info, "Couldn't save before switching folders",
                    fmt::format(kCouldntSaveBody, joined(d.errors, "\n")),
                    {button("Try again", ButtonStyle::Primary), button("Switch anyway", ButtonStyle::Danger),
                     button("Cancel", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::MoveToTrash& d) const {
        const char* what = is_folder(d.path)                         ? "This folder and everything in it"
                           : is_note_path(lossy_utf8(d.path.string())) ? "This note"
                                                                       : "This file";
        return base(IconKind::Trash, fmt::format("Move “{}” to Trash?", item_name(d.path)),
                    fmt::format("{} can be put back from Recently deleted for {} days.", what, kTrashDays),
                    {button("Move to Trash", ButtonStyle::Danger), button("Cancel", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::MoveManyToTrash& d) const {
        bool any_folder = false;
        for (const auto& p : d.paths) any_folder = any_folder || is_folder(p);
        const std::string body =
            any_folder ? fmt::format("They can be put back from Recently deleted for {} days, what's in the folders with them.",
                                     kTrashDays)
                       : fmt::format("They can be put back from Recently deleted for {} days.", kTrashDays);
        return base(IconKind::Trash, fmt::format("Move {} items to Trash?", d.paths.size()), body,
                    {button("Move to Trash", ButtonStyle::Danger), button("Cancel", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::DeletePermanently& d) const {
        std::string title = d.paths.size() == 1 ? fmt::format("Delete “{}” permanently?", file_name(d.paths[0]))
                                                : fmt::format("Delete {} items permanently?", d.paths.size());
        return base(IconKind::Trash, std::move(title),
                    "Not to Recently deleted: it can't be put back, and its history goes with it.",
                    {button("Delete permanently", ButtonStyle::Danger), button("Cancel", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::DeleteManyPermanently& d) const {
        std::string title = d.names.size() == 1 ? std::string("Delete it permanently?")
                                                  : fmt::format("Delete {} items permanently?", d.names.size());
        return base(IconKind::Trash, std::move(title),
                    "They leave Recently deleted for good: they can't be put back, and their history goes with them.",
                    {button("Delete permanently", ButtonStyle::Danger), button("Cancel", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::UnlinkedAttachments& d) const {
        std::string title = d.files.size() == 1
                                ? std::string("1 attachment isn't linked from anywhere")
                                : fmt::format("{} attachments aren't linked from anywhere", d.files.size());
        return base(IconKind::Image, std::move(title),
                    fmt::format("No note links to them and no board shows them: {} in all. Moved to Recently deleted, "
                                "they can be put back for {} days.",
                                dialog_size_text(d.total_bytes), kTrashDays),
                    {button("Move to Recently deleted", ButtonStyle::Danger), button("Show them", ButtonStyle::Plain),
                     button("Cancel", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::PluginAsks& d) const {
        DialogSpec spec = base(IconKind::Plugin, d.title, d.body,
                               {button("Allow", ButtonStyle::Primary), button("Not now", ButtonStyle::Plain)}, false);
        const std::vector<std::vector<SiteEntry>> sites = ask_site_rows(d.asks);
        for (std::size_t i = 0; i < d.asks.size(); ++i) {
            const auto& ask = d.asks[i];
            spec.rows.push_back({ask.icon, ask.label, {}, ask.flag});
            for (const SiteEntry& site : sites[i]) {
                std::vector<std::string> where;
                if (site.description) where.push_back(*site.description);
                spec.rows.push_back({IconKind::Link, site.site, std::move(where),
                                     static_cast<std::uint8_t>(site.local ? Tone::Danger : Tone::Plain)});
            }
        }
        spec.rows_heading = d.heading;
        spec.line = d.extra;
        spec.note = "It can't do anything else. You can turn it off any time on its page in Settings, Plugins.";
        return spec;
    }
    DialogSpec operator()(const dialog_kind::InstallPlugin& d) const {
        DialogSpec spec = base(IconKind::Plugin, d.title, d.body,
                               {button("Install", ButtonStyle::Primary), button("Cancel", ButtonStyle::Plain)});
        spec.note = d.note;
        return spec;
    }
    DialogSpec operator()(const dialog_kind::RemovePlugin& d) const {
        return base(IconKind::Trash, d.title, d.body,
                    {button("Remove", ButtonStyle::Danger), button("Remove it and its data", ButtonStyle::Plain),
                     button("Cancel", ButtonStyle::Plain)},
                    false);
    }
    DialogSpec operator()(const dialog_kind::OpenOutside& d) const {
        DialogSpec spec =
            d.program
                ? base(IconKind::Link, "Run this file?",
                       "It's a program, script or installer: opened, it runs as you, with everything you can reach. "
                       "Open it only if you trust where it came from.",
                       {}, false)
                : base(IconKind::Link, "Open this link in another app?",
                       "It isn't a web or mail link: whatever app handles its kind of link gets it, and may act on it.",
                       {}, false);
        spec.buttons = {button("Open", ButtonStyle::Danger), button("Cancel", ButtonStyle::Plain)};
        spec.note = d.text;
        return spec;
    }
    DialogSpec operator()(const dialog_kind::TemplateAsk& d) const {
        return base(IconKind::File, fmt::format("Fill in “{}”", d.template_name), "What it asks, before it's put in.",
                    {button("Fill in", ButtonStyle::Primary), button("Cancel", ButtonStyle::Plain)});
    }
    DialogSpec operator()(const dialog_kind::Unlock& d) const {
        DialogSpec spec = base(IconKind::Lock, fmt::format("Open “{}”", display_name(d.vault)),
                               "This vault is one encrypted file. Nothing in it can be read without its passphrase.",
                               {button("Open", ButtonStyle::Primary), button("Cancel", ButtonStyle::Plain)});
        if (d.wrong) spec.line = "That passphrase didn't open it.";
        return spec;
    }
    DialogSpec operator()(const dialog_kind::Unlocking& d) const {
        return base(IconKind::Lock, fmt::format("Opening “{}”", display_name(d.vault)),
                    "Turning the passphrase into a key. It is slow on purpose: that slowness is most of what keeps the "
                    "vault shut.",
                    {button("Cancel", ButtonStyle::Plain)}, false);
    }
    DialogSpec operator()(const dialog_kind::NewEncryptedVault& d) const {
        DialogSpec spec = base(IconKind::Lock, fmt::format("New vault “{}”", display_name(d.vault)),
                               "The passphrase is the only way in, and it cannot be reset.",
                               {button("Make it", ButtonStyle::Primary), button("Cancel", ButtonStyle::Plain)});
        spec.line = d.error;
        return spec;
    }
    DialogSpec operator()(const dialog_kind::ChangePassphrase& d) const {
        DialogSpec spec = base(IconKind::Lock, "Change the passphrase",
                               "The new passphrase takes the place of the old one at once. No note is moved, and none "
                               "is written again.",
                               {button("Change it", ButtonStyle::Primary), button("Cancel", ButtonStyle::Plain)});
        spec.line = d.error;
        return spec;
    }
    DialogSpec operator()(const dialog_kind::AddPastedFiles& d) const {
        std::string title = d.files.size() == 1 ? std::string("Copy this file into the vault?")
                                                : fmt::format("Copy these {} files into the vault?", d.files.size());
        DialogSpec spec = base(IconKind::Attachment, std::move(title),
                               "The pasted text names files on this computer. Copied in, they are linked from the note "
                               "in front.",
                               {button("Copy in", ButtonStyle::Primary), button("Cancel", ButtonStyle::Plain)}, false);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < d.files.size() && i < kPastedFilesNamed; ++i) names.push_back(lossy_utf8(d.files[i].string()));
        if (d.files.size() > kPastedFilesNamed) names.push_back(fmt::format("and {} more", d.files.size() - kPastedFilesNamed));
        spec.note = joined(names, "\n");
        return spec;
    }
};

}  // namespace

bool is_folder_on_disk(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    return !ec && std::filesystem::is_directory(status);
}

std::string dialog_size_text(std::uint64_t bytes) {
    const double value = static_cast<double>(bytes);
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1048576) return fmt::format("{:.0f} KB", value / 1024.0);
    return fmt::format("{:.1f} MB", value / 1048576.0);
}

std::string display_name(const std::filesystem::path& path) {
    if (path.has_filename()) return lossy_utf8(path.filename().string());
    return lossy_utf8(path.string());
}

std::optional<DialogSpec> dialog_spec(const PendingDialog& dialog, const FolderProbe& is_folder) {
    if (std::holds_alternative<dialog_kind::Connect>(dialog)) return std::nullopt;
    const SpecOf of{is_folder};
    return std::visit(
        [&](const auto& d) -> std::optional<DialogSpec> {
            if constexpr (std::is_same_v<std::decay_t<decltype(d)>, dialog_kind::Connect>) {
                return std::nullopt;
            } else {
                return of(d);
            }
        },
        dialog);
}

std::vector<std::vector<SiteEntry>> ask_site_rows(const std::vector<dialog_kind::PluginAsk>& asks) {
    std::vector<std::vector<SiteEntry>> rows;
    rows.reserve(asks.size());
    for (const dialog_kind::PluginAsk& ask : asks) rows.push_back(site_descriptions(ask.details));
    return rows;
}

DialogView dialog_view_of(const DialogSpec& spec, std::vector<DialogItem>& items) {
    items.clear();
    for (const auto& row : spec.rows) {
        DialogItem item;
        item.label = row.label;
        item.icon = row.icon;
        for (std::size_t i = 0; i < row.details.size(); ++i) {
            if (i > 0) item.tag += ", ";
            item.tag += row.details[i];
        }
        item.tag_style = row.flag;
        items.push_back(std::move(item));
    }
    DialogView view;
    view.icon = spec.icon;
    view.title = spec.title;
    view.message = spec.body;
    view.buttons = spec.buttons;
    view.items = items;
    if (spec.rows_heading) view.items_heading = *spec.rows_heading;
    if (spec.line) view.error = *spec.line;
    if (spec.note) view.footnote = *spec.note;
    view.extra = spec.body_callback;
    view.enter_confirms = spec.enter_answers;
    return view;
}

}  // namespace tavrik
