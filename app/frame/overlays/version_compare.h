#pragma once
// The version compare overlay: one kept version of a note beside what changed, stepping to
// older and newer versions, copying one, or putting the note back to it. The line diff is
// worked out only when the version, the mode or the note's text changes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/area_state/version_compare_request.h"
#include "core/history/history_store.h"

namespace tavrik {

struct App;
struct KitContext;

// What the view is handed each frame.
struct CompareInputs {
    std::string date_label;
    std::string title;
    const std::vector<DiffLine>* diff = nullptr;
    std::string_view version_text;  // the version whole, shown when the mode shows it alone
    bool differs = false;
    bool older = false;
    bool newer = false;
};

// The view's answers.
enum class CompareAction : std::uint8_t { Close = 0, Restore = 1, Copy = 2, Older = 3, Nothing = 255, Newer = 4 };
CompareAction compare_action(std::uint8_t code);

// Draws the compare view and answers.
using CompareWindow = std::function<std::uint8_t(VersionCompare& request, const CompareInputs& inputs)>;
// The compare window of the side panels, drawn with the kit; it keeps the mode and the opened
// runs in the request.
CompareWindow compare_window_view(const KitContext& kit);

// The view's title for the version at `index` of `count`.
// Another program's text says so.
std::string compare_title(std::size_t index, std::size_t count, std::uint64_t time, std::uint64_t now,
                          bool outside = false);

// The status line of a restore, naming the version (of `versions`, oldest first) by the label
// the history list shows it with, and which of those sharing that label it is.
std::string restored_version_status(const std::vector<VersionEntry>& versions, std::size_t index, std::uint64_t now);

// One frame of the overlay with the request taken out of the record; the request to put back,
// or none when the overlay closes. `now` is Unix seconds.
std::optional<VersionCompare> version_compare_frame(App& app, VersionCompare request, const CompareWindow& window,
                                                    std::uint64_t now, double frame_time);

}  // namespace tavrik
