#include "ui/shell/panels/versions_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/dates/dates.h"
#include "ui/shell/panels/panel_column.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/note_link_card.h"

namespace tavrik {

namespace {

std::string day_of(std::uint64_t time) { return format_unix_time(static_cast<std::int64_t>(time), "%Y-%m-%d"); }

void empty_versions(const KitContext& kit, VersionSource source) {
    EmptyState state{.icon = Icon(IconKind::Clock), .kit = kit};
    switch (source) {
    case VersionSource::ServerFetched:
        state.title = "No versions yet";
        state.description = "The server keeps one for each person's run of writing in the note.";
        break;
    case VersionSource::ServerFetching:
        state.title = "Fetching its history";
        state.description = "From the server, with who wrote each version.";
        break;
    case VersionSource::LocalHistory:
        state.title = "No versions yet";
        state.description = "tavrik keeps one each time you leave the note, and every few minutes while you write.";
        break;
    case VersionSource::OutsideVault:
        state.title = "No history for this file";
        state.description = "It is outside the vault: tavrik keeps versions only of the vault's own notes.";
        break;
    }
    empty_state(state);
}

}  // namespace

DayLabels day_labels(std::uint64_t now) {
    return {day_of(now), day_of(now >= 86400 ? now - 86400 : 0)};
}

std::string version_time_label(std::uint64_t time, const DayLabels& days) {
    const std::string d = day_of(time);
    const auto at = static_cast<std::int64_t>(time);
    if (d == days.today) return "Today, " + format_unix_time(at, "%H:%M");
    if (d == days.yesterday) return "Yesterday, " + format_unix_time(at, "%H:%M");
    return format_unix_time(at, "%b %-d, %H:%M");
}

std::string outside_version_label(std::uint64_t time, std::uint64_t now) {
    return "Changed by another program, " + relative_time_text(time, now);
}

std::string version_detail(const HistoryRow& row, std::uint64_t now) {
    std::string detail;
    if (row.needs_text) {
        detail = "Fetching it from the server\u2026";
    } else if (!row.readable) {
        detail = "This version couldn't be read";
    } else if (row.outside) {
        detail = outside_version_label(row.time, now);
    } else if (row.first) {
        detail = "The note as it was first kept";
    } else {
        detail = relative_time_text(row.time, now);
        if (row.changes.empty()) detail += " \u00b7 only blank lines changed";
    }
    if (row.author) detail = fmt::format("{} \u00b7 {}", *row.author, detail);
    return detail;
}

bool version_row(const KitContext& kit, const HistoryRow& row, bool selected, std::uint64_t now,
                 const DayLabels& days) {
    const Theme& t = kit.theme;
    NoteCard card{.kit = kit};
    card.id = id_with(make_id("history-version"), row.id);
    card.icon = Icon(IconKind::Clock);
    card.title = version_time_label(row.time, days);
    card.tooltip = "See it in full, and bring it back";
    card.current = selected;
    card.subtitle = version_detail(row, now);
    card.subtitle_color = row.same_as_now ? t.accent : row.author ? row.author_colour : t.text_muted;
    if (!row.first) {
        const auto count = [&](DiffLineKind kind) {
            return std::count_if(row.changes.begin(), row.changes.end(),
                                 [kind](const DiffLine& l) { return l.kind == kind; });
        };
        if (const auto added = count(DiffLineKind::Added); added > 0)
            card.chips.push_back({fmt::format("+{}", added), t.added});
        if (const auto removed = count(DiffLineKind::Removed); removed > 0)
            card.chips.push_back({fmt::format("\u2212{}", removed), t.removed});
    }
    if (row.same_as_now) card.chips.push_back({"Now", t.accent});
    return note_link_row(std::move(card)).clicked;
}

void versions_panel(const KitContext& kit, std::size_t total, const std::vector<HistoryRow>& rows,
                    VersionSource source, std::uint64_t now, std::optional<std::uint64_t> selected,
                    std::vector<VersionsAction>& actions) {
    in_panel_column([&] {
        section_title(kit, fmt::format("VERSIONS  \u00b7  {}", total), 0.0f);
        if (rows.empty()) empty_versions(kit, source);
        const DayLabels days = day_labels(now);
        for (std::size_t i = rows.size(); i-- > 0;) {
            const HistoryRow& row = rows[i];
            if (version_row(kit, row, selected && *selected == row.id, now, days))
                actions.push_back(versions_action::Select{row.id});
        }
        const std::size_t older = total > rows.size() ? total - rows.size() : 0;
        if (older > 0) {
            ListRow more{.kit = kit};
            more.label = "Show older versions";
            more.leading = Leading::of_icon(Icon(IconKind::ChevronDown));
            more.detail = RowText{fmt::format("{} more", older), kit.theme.text_faint};
            if (menu_row(more).first.clicked) actions.push_back(versions_action::ShowOlder{});
        }
        panel_space(16.0f);
    });
}

}  // namespace tavrik
