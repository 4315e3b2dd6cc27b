#pragma once
// A vault's own tabs and their layout, in `.tavrik/workspace` inside the vault, so the vault
// comes back as it was left on any computer; beside it a `.tavrik/.gitignore` that keeps the
// file out of git. Tab paths are stored relative to the vault; tabs outside it are left out
// when written and dropped when read. Each note tab's scroll position and caret ride along on
// lines of their own, which builds that don't know them pass over.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/fs.h"
#include "ui/pages/settings/session_file.h"

namespace tavrik {

// A note's caret, or its selection: both ends in characters, the caret at `head`.
struct NoteCaret {
    std::uint64_t anchor = 0;
    std::uint64_t head = 0;
    friend bool operator==(const NoteCaret&, const NoteCaret&) = default;
};

// Where a note's view was scrolled to: the line at the top of the view and how far, in points,
// the view's top lies below that line's top; and where its caret was.
struct NoteScroll {
    std::filesystem::path path;
    std::uint64_t line = 0;
    float offset = 0.0f;
    NoteCaret caret;
    friend bool operator==(const NoteScroll&, const NoteScroll&) = default;
};

struct Workspace {
    std::vector<session::TabGroup> groups;
    std::optional<std::string> layout;
    std::optional<std::size_t> focus;
    std::vector<NoteScroll> scrolls;
    friend bool operator==(const Workspace&, const Workspace&) = default;
};

// A scroll offset read from a file is cut to this many points.
inline constexpr float kLargestScrollOffset = 1.0e7f;

inline constexpr std::string_view kWorkspacePath = ".tavrik/workspace";
inline constexpr std::string_view kWorkspaceIgnorePath = ".tavrik/.gitignore";
inline constexpr std::string_view kWorkspaceFirstLine =
    "# tavrik's state for this vault: the tabs it had open, and how they were laid out.";
inline constexpr std::string_view kWorkspaceIgnoreText =
    "# The tabs tavrik had open: they change as you work, so git leaves them be.\nworkspace\n";

// Whether a stored tab path is plain and relative: no root, drive, "." or "..", no control
// character.
bool is_plain_relative_path(const std::filesystem::path& path);

// The group's tabs as the file keeps them: file tabs under the root relative to it, tabs
// outside the vault left out (the current tab's place follows), other tabs as they are.
session::TabGroup workspace_tab_entries(const session::TabGroup& group, const std::filesystem::path& root);
std::string workspace_text(const Workspace& workspace, const std::filesystem::path& root);
// Tabs that are not plain relative paths are dropped; the rest joined to the root.
Workspace parse_workspace(std::string_view text, const std::filesystem::path& root);

// None when the file cannot be read or is not text. Waits for queued state writes first.
std::optional<Workspace> read_workspace_file(Fs& fs);
// Queued on the state-file writer as a workspace_write_job (ui/pages/settings/workspace_write.h):
// nothing is written when the file holds the same text; the ignore file is written when
// missing; failures are logged once each.
void write_workspace_file(std::shared_ptr<Fs> fs, const Workspace& workspace);

}  // namespace tavrik
