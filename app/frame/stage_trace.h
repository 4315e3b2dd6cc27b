#pragma once
// Which of the frame's numbered stages ran, in order. Each stage of `update` says it ran; a
// trace, while one lives on the thread, keeps the numbers, so a test can hold a frame to the
// stage list. With no trace, saying so costs a branch.

#include <array>
#include <string_view>
#include <vector>

namespace tavrik {

inline constexpr int kFrameStageCount = 41;

// The stages in the order a frame runs them; a stage's number is its place here plus one.
inline constexpr std::array<std::string_view, kFrameStageCount> kFrameStages = {
    "frame start", "second starts", "asked-to-open paths", "developer command", "accessibility switch",
    "spelling service", "fonts", "sound", "media player", "update checks", "grants", "plugin pump",
    "frame recording", "check disk", "math renderers", "workers", "settings key capture", "keys for plugins",
    "command chords", "dropped files", "close request", "window placement", "window size", "focus",
    "folder watcher", "look", "see-through and backdrop", "layout and background", "title bar", "sidebar",
    "tab strips", "tools", "editors", "side panel", "status line", "search corpus", "palette", "settings window",
    "overlays", "autosave", "end of frame",
};

// Says that stage `number` (1 to 41) ran.
void stage_ran(int number);

// Keeps the stage numbers said on this thread while it lives.
class StageTrace {
public:
    StageTrace();
    ~StageTrace();
    StageTrace(const StageTrace&) = delete;
    StageTrace& operator=(const StageTrace&) = delete;
    const std::vector<int>& ran() const { return ran_; }

private:
    friend void stage_ran(int number);
    std::vector<int> ran_;
    StageTrace* outer_ = nullptr;
};

}  // namespace tavrik
