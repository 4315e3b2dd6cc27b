// The Daily notes page: where today's note goes and how it is named, its template, the weekly
// and monthly notes, and the templates folder.

#include <filesystem>

#include "core/daily/daily_note.h"
#include "core/dates/civil_date.h"
#include "core/markdown/unicode_text.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/page_helpers.h"
#include "ui/pages/settings_pages/page_place.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {
namespace {

std::string trimmed_slashes(std::string_view text) {
    text = mdtext::trim_white(text);
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return std::string(mdtext::trim_white(text));
}

}  // namespace

std::optional<std::filesystem::path> daily_template_path(const std::filesystem::path& vault, std::string_view setting) {
    const std::string trimmed(mdtext::trim_white(setting));
    if (trimmed.empty()) return std::nullopt;
    const std::filesystem::path relative(trimmed);
    // Joined unchecked, an absolute path or ".." would name a file outside the vault.
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
    for (const auto& part : relative) {
        if (part == "..") return std::nullopt;
    }
    return note_path_in(vault, trimmed);
}

namespace {

class DailyNotesPage final : public SettingsPage {
public:
    std::string id() const override { return "daily-notes"; }
    std::string title() const override { return "Daily notes"; }
    Icon icon() const override { return builtin_icon_or_none("calendar"); }

    void ui(PageContext& context) override {
        const KitContext kit = context.kit();
        const Theme& t = context.theme;
        Settings& s = context.settings;
        const CivilDate today = local_today();

        std::optional<std::string> today_path = daily_note_name(s.daily_folder, s.daily_format, today);
        if (button_row(kit, builtin_icon_or_none("calendar"), "Today's note",
                       today_path ? "Today's goes in " + *today_path : "The date format doesn't make a file name.",
                       "Open today") &&
            today_path) {
            context.push(settings_action::Run{commands::Command::OpenToday});
        }
        {
            const ImRect c = setting_row(kit, builtin_icon_or_none("folder"), "Folder",
                                         "Where daily notes go in the vault. Empty puts them at its top.", 160.0f);
            const float cy = c.GetCenter().y;
            if (std::optional<std::string> typed =
                    text_field_at(kit, ImRect(c.Max.x - 150.0f, cy - 15.0f, c.Max.x, cy + 15.0f), make_id("daily-folder"),
                                  s.daily_folder, "Vault top")) {
                if (daily_note_name(*typed, s.daily_format, today)) {
                    s.daily_folder = std::move(*typed);
                    context.push(settings_action::Changed{});
                }
            }
        }
        std::optional<std::string> written = format_daily_date(today, s.daily_format);
        PresetChoice format{builtin_icon_or_none("text"),
                            "Date format",
                            "Names each note" + (written ? ", like " + *written : std::string()) +
                                ". Slashes make folders.",
                            "YYYY year, MM month, MMMM its name, DD day, dddd weekday, [text] as is.",
                            {{"One folder", "YYYY-MM-DD"},
                             {"By month", "YYYY/MM/YYYY-MM-DD"},
                             {"By month, named", "YYYY/MM-MMMM/YYYY-MM-DD"}},
                            "YYYY/MM/YYYY-MM-DD",
                            "daily-format"};
        if (std::optional<std::string> typed = preset_or_custom_row(context, format, s.daily_format)) {
            if (daily_note_name(s.daily_folder, *typed, today) && *typed != s.daily_format) {
                s.daily_format = std::move(*typed);
                context.push(settings_action::Changed{});
            }
        }
        template_row(context);

        section_title(kit, "WEEKS AND MONTHS", 0.0f);
        const std::int64_t days = days_from_civil(today);
        const CivilDate monday = civil_from_days(days - static_cast<std::int64_t>((weekday_of(days) + 6) % 7));
        bool changed = period_section(context, PeriodSpec{"Weekly", "This week's", commands::Command::OpenThisWeek, monday},
                                      s.weekly_folder, s.weekly_format, s.weekly_template);
        changed |= period_section(context,
                                  PeriodSpec{"Monthly", "This month's", commands::Command::OpenThisMonth,
                                             CivilDate{today.year, today.month, 1}},
                                  s.monthly_folder, s.monthly_format, s.monthly_template);
        if (changed) context.push(settings_action::Changed{});

        const ImRect c = setting_row(kit, builtin_icon_or_none("folder"), "Templates folder",
                                     "Where Insert template and New note from template find them. Placeholders in a "
                                     "template, {{date}} and the like and <% tp.\u2026 %> scripts, are filled in.",
                                     160.0f);
        const float cy = c.GetCenter().y;
        if (std::optional<std::string> typed =
                text_field_at(kit, ImRect(c.Max.x - 150.0f, cy - 15.0f, c.Max.x, cy + 15.0f),
                              make_id("templates-folder"), s.templates_folder, "Templates")) {
            std::string folder = trimmed_slashes(*typed);
            if (folder != s.templates_folder) {
                s.templates_folder = std::move(folder);
                context.push(settings_action::Changed{});
            }
        }
        allocate_rect(available_width(), 12.0f);
        (void)t;
    }

private:
    static void template_row(PageContext& context) {
        const KitContext kit = context.kit();
        Settings& s = context.settings;
        std::optional<std::filesystem::path> path;
        if (context.vault_folder) path = daily_template_path(*context.vault_folder, s.daily_template);
        std::error_code ec;
        const bool exists = path && std::filesystem::is_regular_file(*path, ec);
        std::string description = "The note each new day starts from, these filled in in it: click one to copy it.";
        if (mdtext::trim_white(s.daily_template).empty()) {
            description += " Empty starts each day blank.";
        } else if (!exists) {
            description += " It isn't in the vault yet.";
        }
        const ImRect c = setting_row(kit, builtin_icon_or_none("file"), "Template", description, 250.0f);
        const float cy = c.GetCenter().y;
        if (std::optional<std::string> typed =
                text_field_at(kit, ImRect(c.Min.x, cy - 15.0f, c.Max.x - 80.0f, cy + 15.0f), make_id("daily-template"),
                              s.daily_template, "Templates/Daily.md")) {
            s.daily_template = std::move(*typed);
            context.push(settings_action::Changed{});
        }
        const ImRect button(c.Max.x - 72.0f, cy - 15.0f, c.Max.x, cy + 15.0f);
        if (exists) {
            Response r = kit_button(kit, button, make_id("daily-template-open"), Icon{}, "Open", Tone::Plain);
            show_tooltip(kit, r, "Edit the template");
            if (r.clicked) context.push(settings_action::OpenNote{*path});
        } else if (context.vault_folder && (mdtext::trim_white(s.daily_template).empty() || path)) {
            Response r = kit_button(kit, button, make_id("daily-template-create"), Icon{}, "Create", Tone::Plain);
            show_tooltip(kit, r, "Write a starter there: the date, links to the days around it, tasks and notes");
            if (r.clicked) {
                if (mdtext::trim_white(s.daily_template).empty()) {
                    s.daily_template = "Templates/Daily.md";
                    context.push(settings_action::Changed{});
                }
                context.push(settings_action::CreateDailyTemplate{});
            }
        }
        static const std::vector<Chip> kFills = {
            {.label = "{{date}}", .detail = "today"},      {.label = "{{date:dddd}}", .detail = "weekday"},
            {.label = "{{time}}", .detail = "now"},         {.label = "{{title}}", .detail = "its name"},
            {.label = "{{yesterday}}", .detail = "link"},   {.label = "{{tomorrow}}", .detail = "link"},
        };
        ChipsResponse chips = chips_field(kit, make_id("daily-template-fills"), kFills, 46.0f);
        if (chips.clicked && *chips.clicked < kFills.size()) gui().copy_text(kFills[*chips.clicked].label);
    }
};

}  // namespace

std::unique_ptr<SettingsPage> make_daily_notes_page() { return std::make_unique<DailyNotesPage>(); }

}  // namespace tavrik
