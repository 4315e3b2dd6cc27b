// The General page: the vault and its lock, files coming in, how plugin-viewable files open,
// the greeting, the screen reader, the welcome tour, the settings file, updates and the
// developer switches.

#include "shared/text_case.h"
#include "shared/utf8.h"
#include "ui/kit/gui/access_tree.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/page_helpers.h"
#include "ui/pages/settings_pages/page_place.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {
namespace {

// A switch row on a value the page does not own: true when it was flipped.
bool flag_row(const KitContext& kit, Icon icon, std::string_view title, std::string_view description, bool value) {
    bool shown = value;
    return switch_row(kit, icon, title, description, shown);
}

std::optional<std::string> field_row(const KitContext& kit, Icon icon, std::string_view title,
                                     std::string_view description, std::string_view id, std::string_view value,
                                     std::string_view placeholder) {
    const ImRect c = setting_row(kit, icon, title, description, 160.0f);
    const float cy = c.GetCenter().y;
    return text_field_at(kit, ImRect(c.Max.x - 150.0f, cy - 15.0f, c.Max.x, cy + 15.0f), make_id(id), value,
                         placeholder);
}

class GeneralPage final : public SettingsPage {
public:
    std::string id() const override { return "general"; }
    std::string title() const override { return "General"; }
    Icon icon() const override { return builtin_icon_or_none("general"); }

    void ui(PageContext& context) override {
        const KitContext kit = context.kit();
        Settings& s = context.settings;
        const bool encrypted = context.vault_folder && context.vault.encrypted;

        const std::string folder = context.vault_folder ? context.vault_folder->string() : "No folder open";
        if (button_row(kit, builtin_icon_or_none("vault"), "Vault folder", folder, "Change\u2026")) {
            context.push(settings_action::ChangeVault{});
        }
        if (encrypted) {
            if (button_row(kit, builtin_icon_or_none("lock"), "Passphrase",
                           "The only way into this vault. Changing it moves no note.", "Change\u2026")) {
                context.push(settings_action::ChangePassphrase{});
            }
            const bool remembered = context.vault.opens_without_asking;
            if (flag_row(kit, builtin_icon_or_none("lock"), "Open without asking on this computer",
                         remembered ? "This computer opens the vault without asking. Anyone who can use your account "
                                      "on it can open the vault."
                                    : "The passphrase is asked for every time this vault is opened here.",
                         remembered)) {
                context.push(settings_action::RememberVault{!remembered});
            }
            const bool allowed = context.vault.plugins_allowed;
            if (flag_row(kit, builtin_icon_or_none("plugin"), "Plugins may have this vault",
                         allowed ? "Plugins you have allowed can read and write the notes and files in this vault."
                                 : "Plugins can draw and run commands, but are refused this vault's notes \u2014 the "
                                   "one open included \u2014 and its files, keystrokes and clipboard.",
                         allowed)) {
                context.push(settings_action::AllowPlugins{!allowed});
            }
        }
        if (button_row(kit, builtin_icon_or_none("lock"), "Encrypted vault",
                       "Everything in it kept in one encrypted file, opened by a passphrase.", "New\u2026")) {
            context.push(settings_action::NewVault{});
        }

        bool changed = false;
        changed |= switch_row(kit, builtin_icon_or_none("link"), "Link dropped files",
                              "Symlink files from outside the vault instead of copying them.", s.link_attachments);
        for (const OpenWithKind& kind : context.open_with_kinds) changed |= open_with_row(context, kind);
        if (std::optional<std::string> typed = field_row(
                kit, builtin_icon_or_none("folder"), "Attachment folder",
                "Where pasted and dropped files go: a folder in the vault (attachments), the note's own folder (./), "
                "or a folder next to the note (./attachments).",
                "attachment-folder", s.attachment_folder, "attachments")) {
            s.attachment_folder = std::move(*typed);
            changed = true;
        }
        changed |= switch_row(kit, builtin_icon_or_none("image"), "Save pictures as WebP",
                              "Every picture that comes into the vault, pasted, dropped or copied in, is saved as "
                              "WebP: every pixel kept, in less room. One WebP wouldn't make smaller (a photo) or that "
                              "moves (a GIF) stays as it is.",
                              s.webp_images);
        if (std::optional<std::string> typed =
                field_row(kit, builtin_icon_or_none("rename"), "Greeting",
                          "What the empty editor writes after hello: your name, say. Empty says tavrik.",
                          "greeting-name", s.greeting, "tavrik")) {
            s.greeting = std::move(*typed);
            changed = true;
        }
        std::string reader;
#ifdef __linux__
        // This build has no bridge to the desktop's accessibility bus: nothing can listen.
        reader = s.screen_reader
                     ? "On, though no screen reader can hear tavrik here: this Linux build has no bridge to Orca or "
                       "any other, so it only costs every frame some time."
                     : "Off. This Linux build has no bridge to Orca or any other screen reader, so none can hear tavrik.";
#else
        if (!s.screen_reader) {
            reader = "Off: tavrik tells screen readers nothing, even one that asks. For a program that asks without "
                     "reading anything out, which costs every frame some time.";
        } else if (gui().access_tree().active()) {
            reader = "tavrik tells a screen reader what's on the screen: what each thing is called, what it does, "
                     "and what's on. One is listening now.";
        } else {
            reader = "tavrik tells a screen reader, such as NVDA, VoiceOver or Orca, what's on the screen once one "
                     "asks. None has asked.";
        }
#endif
        changed |= switch_row(kit, builtin_icon_or_none("eye"), "Screen reader", reader, s.screen_reader);
        if (changed) context.push(settings_action::Changed{});

        if (button_row(kit, builtin_icon_or_none("help"), "Welcome tour", "A minute on what tavrik does, as a new install first shows it.",
                       "Show")) {
            context.push(settings_action::Run{commands::Command::AppWelcome});
        }
        if (context.settings_file) {
            if (button_row(kit, builtin_icon_or_none("file"), "Settings file", lossy_utf8(context.settings_file->string()),
                           "Show"))
                context.push(settings_action::OpenSettingsFolder{});
        }

        updates(context);
        developer(context);
    }

private:
    static bool open_with_row(PageContext& context, const OpenWithKind& kind) {
        const KitContext kit = context.kit();
        std::size_t shown = kind.viewers.empty() ? 0 : 1;
        if (auto it = context.settings.open_with.find(kind.key); it != context.settings.open_with.end()) {
            if (it->second == "app") {
                shown = 0;
            } else {
                for (std::size_t i = 0; i < kind.viewers.size(); ++i) {
                    if (kind.viewers[i].id == it->second) {
                        shown = i + 1;
                        break;
                    }
                }
            }
        }
        const std::string description =
            shown >= 1 ? kind.name + " open in a tab here, in what a plugin has for them; this computer's app is in "
                                     "their menu still."
                       : kind.name + " open in this computer's app for them.";
        const ImRect c = setting_row(kit, builtin_icon_or_none("file-code"), "Open " + lower_text(kind.name), description, 190.0f);
        const float cy = c.GetCenter().y;
        std::vector<std::string> labels = {"This computer's app"};
        for (const OpenWithViewer& v : kind.viewers) labels.push_back(v.label);
        std::optional<std::size_t> chosen =
            dropdown(kit, ImRect(c.Min.x, cy - 15.0f, c.Max.x, cy + 15.0f), id_with(make_id("open-with"), kind.key),
                     labels, shown);
        if (!chosen) return false;
        context.settings.open_with[kind.key] = *chosen == 0 ? std::string("app") : kind.viewers[*chosen - 1].id;
        return true;
    }

    static void updates(PageContext& context) {
        const KitContext kit = context.kit();
        Settings& s = context.settings;
        const UpdateCardInfo& u = context.updater;
        section_title(kit, "UPDATES", 0.0f);
        const std::string product = "tavrik " + context.version;
        if (u.action) {
            const std::string_view label = *u.action == UpdateCardAction::CheckNow          ? "Check now"
                                           : *u.action == UpdateCardAction::RestartToUpdate ? "Restart to update"
                                                                                            : "Download";
            if (button_row(kit, builtin_icon_or_none("info"), product, u.status_line, label)) {
                if (*u.action == UpdateCardAction::CheckNow) {
                    context.push(settings_action::CheckForUpdates{});
                } else {
                    context.push(settings_action::RestartToUpdate{});
                }
            }
        } else {
            setting_row(kit, builtin_icon_or_none("info"), product, u.status_line, 0.0f);
        }
        if (!u.controls) return;
        bool changed = switch_row(kit, builtin_icon_or_none("clock"), "Check for updates",
                                  "A little after tavrik starts, and every few hours, it asks " + u.host +
                                      " for the newest build. Nothing about you or your notes goes with it.",
                                  s.check_updates);
        std::vector<UpdateChannel> channels = u.channels;
        const std::string current = s.update_channel.empty() ? u.source_channel : s.update_channel;
        std::size_t shown = channels.size();
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (channels[i].name == current) shown = std::min(shown, i);
        }
        if (shown == channels.size()) channels.push_back(UpdateChannel{current, std::nullopt, std::nullopt});
        if (channels.size() >= 2) {
            const ImRect c = setting_row(kit, builtin_icon_or_none("list"), "Channel",
                                         "Switching takes that channel's newest, older or not.", 160.0f);
            const float cy = c.GetCenter().y;
            std::vector<DropdownOption> options;
            for (const UpdateChannel& ch : channels) {
                DropdownOption o{.label = capitalize_first(ch.name)};
                o.hint = ch.line_one.value_or("") + (ch.line_two ? "\n" + *ch.line_two : std::string());
                options.push_back(std::move(o));
            }
            const std::size_t index = shown < channels.size() ? shown : 0;
            if (std::optional<std::size_t> chosen = dropdown_popup(
                    kit, ImRect(c.Max.x - 150.0f, cy - 15.0f, c.Max.x, cy + 15.0f), make_id("update-channel"), options,
                    index)) {
                s.update_channel = channels[*chosen].name;
                context.push(settings_action::CheckForUpdates{});
                changed = true;
            }
        }
        if (changed) context.push(settings_action::Changed{});
    }

    static void developer(PageContext& context) {
        const KitContext kit = context.kit();
        Settings& s = context.settings;
        section_title(kit, "DEVELOPER", 0.0f);
        const std::string text =
            context.dev_run && !s.developer
                ? "Where the time goes: a Performance view in Logs, plugins' script time, frame timings, slow frames "
                  "in the log. It's on for this run: tavrik was started with --dev."
                : "Where the time goes: a Performance view in Logs, plugins' script time, frame timings in the "
                  "palette, slow frames in the log.";
        if (switch_row(kit, builtin_icon_or_none("clock"), "Developer mode", text, s.developer)) {
            context.push(settings_action::Changed{});
        }
        if (context.dev_run || s.developer) {
            if (number_setting_row(kit, builtin_icon_or_none("image"), "Picture decoding threads",
                                   "Pictures are decoded away from the drawing, so a note of "
                                   "photographs opens while they "
                                   "load. More threads finish a set of them sooner, until they "
                                   "only take cores from the rest "
                                   "of tavrik. Takes at the next start.",
                                   s, &Settings::decode_threads)) {
                context.push(settings_action::Changed{});
            }
        }
    }
};

}  // namespace

std::unique_ptr<SettingsPage> make_general_page() { return std::make_unique<GeneralPage>(); }

}  // namespace tavrik
