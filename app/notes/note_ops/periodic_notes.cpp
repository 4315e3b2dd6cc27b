#include "app/notes/note_ops/periodic_notes.h"

#include <string>

#include "app/notes/documents/auto_properties.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/new_files.h"
#include "app/notes/note_ops/path_lists.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/process/record/app.h"
#include "core/daily/daily_note.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "shared/ascii_trim.h"

namespace tavrik {
namespace {

bool note_exists(const App& app, const std::filesystem::path& path) {
    const auto inside = vault_path_of(app.fs->root(), path);
    return inside && app.fs->exists(*inside);
}

}  // namespace

CivilDate monday_of(const CivilDate& date) {
    const std::int64_t days = days_from_civil(date);
    const unsigned weekday = weekday_of(days);  // 0 Sunday
    return civil_from_days(days - static_cast<std::int64_t>((weekday + 6) % 7));
}

CivilDate first_of_month(const CivilDate& date) { return CivilDate{date.year, date.month, 1}; }

void open_periodic_note(App& app, std::string_view kind, std::string_view folder, std::string_view pattern,
                        std::string_view template_setting, const CivilDate& date, double now) {
    if (!app.vault_path || !app.fs) {
        set_status(app, "No vault is open: open a folder or an encrypted vault for the " + std::string(kind) + " note", now);
        return;
    }
    const std::optional<std::string> name = daily_note_name(folder, pattern, date);
    if (!name) {
        set_status(app, "The " + std::string(kind) + " note format doesn't make a file name; see Settings → Daily notes", now);
        return;
    }
    const std::filesystem::path path = disk_path_of(*app.vault_path, *name);
    if (note_exists(app, path)) {
        open_document(app, path, true, {}, now);
        return;
    }
    const std::string_view wanted = trim_ascii_space(template_setting);
    if (!wanted.empty()) {
        const std::filesystem::path template_path = note_path_in(*app.vault_path, wanted);
        const auto inside = vault_path_of(app.fs->root(), template_path);
        FsResult<FsMeta> meta = inside ? app.fs->metadata(*inside) : FsResult<FsMeta>(fs_other("outside"));
        if (meta && !meta->is_dir) {
            start_template(app, template_path, template_target::NewNote{path, false, std::string(kind)}, date, now);
            return;
        }
        set_status(app, "Couldn't read the " + std::string(kind) + " note template: it isn't in the vault", now);
    }
    (void)make_periodic_note(app, kind, path, auto_properties_block(app), now);
}

std::optional<std::filesystem::path> make_periodic_note(App& app, std::string_view kind,
                                                        const std::filesystem::path& path, std::string_view text,
                                                        double now) {
    const std::optional<FixedNote> made = create_or_open_fixed(app, path, text, now);
    if (made == FixedNote::found)
        set_status(app, "The " + std::string(kind) + " note was made meanwhile: it's opened as it is", now);
    if (made != FixedNote::made) return std::nullopt;
    return path;
}

void open_daily_note(App& app, const CivilDate& date, double now) {
    const Settings& s = app.settings;
    open_periodic_note(app, "daily", s.daily_folder, s.daily_format, s.daily_template, date, now);
}

void open_week_or_month_note(App& app, bool weekly, double now) {
    const CivilDate today = local_today();
    const Settings& s = app.settings;
    if (weekly)
        open_periodic_note(app, "weekly", s.weekly_folder, s.weekly_format, s.weekly_template, monday_of(today), now);
    else
        open_periodic_note(app, "monthly", s.monthly_folder, s.monthly_format, s.monthly_template,
                           first_of_month(today), now);
}

void step_daily_note(App& app, bool earlier, double now) {
    if (!app.vault_path) return;
    const Settings& s = app.settings;
    CivilDate reference = local_today();
    if (app.current_note && *app.current_note < app.notes.size()) {
        if (auto inside = vault_path_of(*app.vault_path, app.notes[*app.current_note].path))
            if (auto date = daily_note_date(*inside, s.daily_folder, s.daily_format)) reference = *date;
    }
    std::vector<const VaultTreeNode*> notes;
    collect_note_nodes(app.tree.nodes, notes);
    std::vector<VaultFileEntry> entries;
    for (const VaultTreeNode* node : notes) {
        if (auto inside = vault_path_of(*app.vault_path, node->path)) entries.push_back({*inside, 0});
    }
    std::optional<std::pair<CivilDate, std::filesystem::path>> found;
    for (const DailyEntry& entry : daily_note_entries(entries, s.daily_folder, s.daily_format)) {
        const CivilDate& date = entry.date;
        if (earlier) {
            // The latest before; the last in tree order among equals.
            if (date < reference && (!found || date >= found->first)) found = {{date, *app.vault_path / entry.path}};
        } else {
            // The earliest after; the first in tree order among equals.
            if (date > reference && (!found || date < found->first)) found = {{date, *app.vault_path / entry.path}};
        }
    }
    if (!found) {
        set_status_str(app, earlier ? "No earlier daily note" : "No later daily note", now);
        return;
    }
    open_document(app, found->second, true, {}, now);
}

}  // namespace tavrik
