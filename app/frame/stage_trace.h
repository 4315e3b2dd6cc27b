#pragma once
// Which of the frame's stages ran, in order. Each stage of `update` says it ran; a trace, while
// one lives on the thread, keeps them, so a test can hold a frame to the stage list. With no
// trace, saying so costs a branch.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrik {

// The stages in the order a frame runs them, numbered from 1.
enum class FrameStage : std::uint8_t {
    FrameStart = 1,
    SecondStarts,
    AskedToOpenPaths,
    DeveloperCommand,
    AccessibilitySwitch,
    SpellingService,
    Fonts,
    Sound,
    MediaPlayer,
    UpdateChecks,
    Grants,
    PluginPump,
    FrameRecording,
    CheckDisk,
    MathRenderers,
    Workers,
    SettingsKeyCapture,
    KeysForPlugins,
    CommandChords,
    DroppedFiles,
    CloseRequest,
    WindowPlacement,
    WindowSize,
    Focus,
    FolderWatcher,
    Look,
    SeeThroughAndBackdrop,
    LayoutAndBackground,
    TitleBar,
    Sidebar,
    TabStrips,
    Tools,
    Editors,
    SidePanel,
    StatusLine,
    SearchCorpus,
    Palette,
    SettingsWindow,
    Overlays,
    Autosave,
    EndOfFrame,
};

inline constexpr int kFrameStageCount = static_cast<int>(FrameStage::EndOfFrame);

// Each stage's name, in the stages' order.
inline constexpr std::array<std::string_view, kFrameStageCount> kFrameStages = {
    "frame start", "second starts", "asked-to-open paths", "developer command",
    "accessibility switch", "spelling service", "fonts", "sound", "media player", "update checks",
    "grants", "plugin pump", "frame recording", "check disk", "math renderers", "workers",
    "settings key capture", "keys for plugins", "command chords", "dropped files", "close request",
    "window placement", "window size", "focus", "folder watcher", "look",
    "see-through and backdrop", "layout and background", "title bar", "sidebar", "tab strips",
    "tools", "editors", "side panel", "status line", "search corpus", "palette", "settings window",
    "overlays", "autosave", "end of frame",
};

// Says that `stage` ran.
void stage_ran(FrameStage stage);

// Keeps the stages said on this thread while it lives.
class StageTrace {
public:
    StageTrace();
    ~StageTrace();
    StageTrace(const StageTrace&) = delete;
    StageTrace& operator=(const StageTrace&) = delete;
    const std::vector<FrameStage>& ran() const { return ran_; }

private:
    friend void stage_ran(FrameStage stage);
    std::vector<FrameStage> ran_;
    StageTrace* outer_ = nullptr;
};

}  // namespace tavrik
