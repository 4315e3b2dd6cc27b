#include "app/panels/history_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/panels/keep_version.h"
#include "app/record/app.h"
#include "app/timing/timing_seam.h"
#include "core/dates/dates.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/list_rows.h"

namespace tavrik {
namespace {

inline constexpr std::size_t kChangedLinesShown = 3;
inline constexpr std::size_t kChangedLineBytes = 100;

// At most `limit` bytes, cut before a character's first byte, with an ellipsis when cut.
std::string cut_line(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "\u2026";
}

std::optional<std::size_t> shown_in_compare(const App& app, const HistoryViewState& state,
                                            const std::filesystem::path& note) {
    if (!app.version_compare || app.version_compare->note != note) return std::nullopt;
    const std::vector<VersionEntry>& versions = state.view.versions;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        if (versions[i].object == app.version_compare->object && versions[i].time == app.version_compare->time) return i;
    }
    return std::nullopt;
}

}  // namespace

std::string version_time_label(std::uint64_t time, std::uint64_t now) {
    const auto at = [](std::uint64_t t, std::string_view pattern) {
        return format_unix_time(static_cast<std::int64_t>(t), pattern);
    };
    if (at(time, "%Y-%m-%d") == at(now, "%Y-%m-%d")) return at(time, "%H:%M");
    return at(time, "%b %-d, %H:%M");
}

std::string version_change_text(std::size_t position, const std::vector<ChangedLine>& changes) {
    if (position == 0) return "The note as it was first kept";
    std::size_t added = 0;
    for (const ChangedLine& line : changes) added += line.added ? 1 : 0;
    const std::size_t removed = changes.size() - added;
    if (added == 0 && removed == 0) return "No lines changed";
    const auto count = [](std::size_t n, std::string_view what) {
        return std::to_string(n) + " " + std::string(what) + (n == 1 ? " line" : " lines");
    };
    if (removed == 0) return count(added, "added");
    if (added == 0) return count(removed, "removed");
    return count(added, "added") + ", " + count(removed, "removed");
}

VersionsAnswer versions_panel(const KitContext& kit, const HistoryViewState& state,
                              std::optional<std::size_t> selected, std::uint64_t now) {
    VersionsAnswer answer;
    const std::vector<std::size_t> listed = listed_versions(state);
    if (listed.empty()) {
        hint_text(kit, "No versions yet", kit.theme.text_faint, Icon(IconKind::Info));
        return answer;
    }
    for (std::size_t position : listed) {
        const VersionEntry& version = state.view.versions[position];
        ImGui::PushID(static_cast<int>(position));
        const std::string label = version_time_label(version.time, now);
        static const std::vector<ChangedLine> none;
        const auto found = state.changes.find(position);
        const std::vector<ChangedLine>& changes = found == state.changes.end() ? none : found->second;
        const std::string summary = version_change_text(position, changes);
        ListRow row{.kit = kit};
        row.label = label;
        row.subline = summary;
        row.selected = selected == position;
        row.leading = Leading::of_icon(Icon(IconKind::Clock));
        if (menu_row(row).first.clicked) answer = versions_answer::Pick{position};
        for (std::size_t k = 0; k < changes.size() && k < kChangedLinesShown; ++k) {
            const ChangedLine& line = changes[k];
            hint_text(kit, std::string(line.added ? "+ " : "\u2212 ") + cut_line(line.text, kChangedLineBytes),
                      line.added ? kit.theme.added : kit.theme.removed, Icon());
        }
        ImGui::PopID();
    }
    if (state.view.versions.size() > state.shown) {
        ImGui::PushID("older");
        ListRow more{.kit = kit};
        more.label = "Show older versions";
        more.muted = true;
        if (menu_row(more).first.clicked) answer = versions_answer::More{};
        ImGui::PopID();
    }
    return answer;
}

void history_panel(App& app, const ImRect& region, std::size_t note_index, std::uint64_t now) {
    SpanGuard span("history_panel");
    if (note_index >= app.notes.size() || !app.vault_path || !app.fs) return;
    const std::filesystem::path note = app.notes[note_index].path;
    const HistoryStore store = HistoryStore::open(app.fs, app.device_id);
    HistoryViewState* state = load_note_versions(app, history_views(app).notes, store, note);
    if (!state) return;
    compute_version_changes(*state, store, automatic_property_keys(app));
    const std::optional<std::size_t> selected = shown_in_compare(app, *state, note);

    const KitContext kit{app.theme, app.face};
    ImGui::SetCursorScreenPos(region.Min);
    ImGui::BeginChild("history-scroll", region.GetSize());
    const VersionsAnswer answer = versions_panel(kit, *state, selected, now);
    ImGui::EndChild();

    if (std::holds_alternative<versions_answer::More>(answer)) {
        show_more_versions(*state);
    } else if (const auto* pick = std::get_if<versions_answer::Pick>(&answer)) {
        const VersionEntry& version = state->view.versions[pick->position];
        VersionCompare request;
        request.note = note;
        request.time = version.time;
        request.object = version.object;
        request.mode = CompareMode::AgainstBefore;
        app.version_compare = std::move(request);
    }
}

}  // namespace tavrik
