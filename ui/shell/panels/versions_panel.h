#pragma once
// The history side panel's list of a note's kept versions, newest on top, each with what it
// added and removed; a click selects a version for the compare window.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/history/history_object.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

struct HistoryRow {
    std::vector<DiffLine> changes;  // added and removed against the version before, blank lines left out
    std::uint64_t id = 0;
    std::uint64_t time = 0;  // Unix seconds
    std::optional<std::string> author;
    Color32 author_colour = {};
    bool first = false;     // the oldest version
    bool outside = false;   // another program's text, kept before a save wrote over it
    bool same_as_now = false;  // the newest version, and its text is what the note says now
    bool readable = true;
    bool needs_text = false;  // a server version whose text is still on its way
};

// Where the versions come from; a file outside the vault has none.
enum class VersionSource : std::uint8_t { ServerFetched = 0, ServerFetching = 1, LocalHistory = 2, OutsideVault = 3 };

namespace versions_action {
struct Select {
    std::uint64_t id = 0;
    friend bool operator==(const Select&, const Select&) = default;
};
struct ShowOlder {
    friend bool operator==(const ShowOlder&, const ShowOlder&) = default;
};
}  // namespace versions_action
using VersionsAction = std::variant<versions_action::Select, versions_action::ShowOlder>;

// Today's and yesterday's dates as "%Y-%m-%d" in local time, made once a frame.
struct DayLabels {
    std::string today;
    std::string yesterday;
};
DayLabels day_labels(std::uint64_t now);

// "Today, 09:30", "Yesterday, 23:59", else "Mar 5, 09:07".
std::string version_time_label(std::uint64_t time, const DayLabels& days);

// The second line of a version's row.
std::string version_detail(const HistoryRow& row, std::uint64_t now);
// "Changed by another program, " and how long ago: a version of another program's text.
std::string outside_version_label(std::uint64_t time, std::uint64_t now);

// One version; true when clicked.
bool version_row(const KitContext& kit, const HistoryRow& row, bool selected, std::uint64_t now,
                 const DayLabels& days);

// The whole list: `rows` are the shown versions, oldest first, of `total`.
void versions_panel(const KitContext& kit, std::size_t total, const std::vector<HistoryRow>& rows,
                    VersionSource source, std::uint64_t now, std::optional<std::uint64_t> selected,
                    std::vector<VersionsAction>& actions);

}  // namespace tavrik
