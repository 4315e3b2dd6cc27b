#pragma once
// The history side panel: the kept versions of the note in front, newest first, each with what
// it added and removed, "Show older versions" for more, and a click that opens the version
// compare overlay on that version.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/panels/history_view.h"
#include "ui/kit/kit_context.h"

struct ImRect;

namespace tavrik {

// The list's answer: more versions asked for, or the position of a picked version.
namespace versions_answer {
struct More {
    friend bool operator==(const More&, const More&) = default;
};
struct Pick {
    std::size_t position = 0;
    friend bool operator==(const Pick&, const Pick&) = default;
};
}  // namespace versions_answer
using VersionsAnswer = std::variant<std::monostate, versions_answer::More, versions_answer::Pick>;

// "14:05" for a version of the day of `now` (local time), else "Mar 5, 14:05".
std::string version_time_label(std::uint64_t time, std::uint64_t now);
// The line under a version's time: the first version is "The note as it was first kept";
// otherwise the counts of lines added and removed, or that the text stayed as it was.
std::string version_change_text(std::size_t position, const std::vector<ChangedLine>& changes);

// Draws the listed versions (newest first) with their changed lines in the current region.
VersionsAnswer versions_panel(const KitContext& kit, const HistoryViewState& state,
                              std::optional<std::size_t> selected, std::uint64_t now);

// The history panel of the open note at that index, drawn in `region`; a picked version opens
// the compare overlay from the next frame. Nothing is drawn without a vault folder.
void history_panel(App& app, const ImRect& region, std::size_t note_index, std::uint64_t now);

}  // namespace tavrik
