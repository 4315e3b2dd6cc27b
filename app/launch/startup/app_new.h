#pragma once
// Building the application record once the window exists. Never fails: every problem is
// logged, reported, or answered with a default.

#include <filesystem>
#include <memory>
#include <optional>

#include "app/process/record/app.h"
#include "app/process/command_line/run_options.h"
#include "ui/pages/settings/session_file.h"
#include "ui/kit/gui/gui_context.h"
#include "update/update_install.h"

namespace tavrik {

inline constexpr float kSidebarMin = 180.0f, kSidebarMax = 480.0f, kSidebarDefault = 260.0f;
inline constexpr float kPanelMin = 240.0f, kPanelMax = 560.0f, kPanelDefault = 340.0f;

float sidebar_width_from(std::optional<float> session_width);
float panel_width_from(std::optional<float> session_width);

enum class VaultSource : std::uint8_t { CommandLine, Session, Default, None };

struct VaultChoice {
    std::optional<std::filesystem::path> vault;
    VaultSource source = VaultSource::None;
    // A note file named on the command line, opened by the first frame.
    std::optional<std::filesystem::path> file_to_open;
};

// The command-line vault when it is a vault target once made canonical; else the session's
// vault; else "Notes" in the home folder.
VaultChoice choose_vault(const RunOptions& options, const AppSession& session);

// `persists` false: another process holds the configuration home, so this App writes nothing
// there, not even while it opens its vault.
// `update`: what the start-up look at a pending update found, told in the start-up notices.
std::unique_ptr<App> make_app(GuiContext& gui, const RunOptions& options, bool persists = true,
                              UpdateOutcome update = update_outcome::Nothing{});

}  // namespace tavrik
