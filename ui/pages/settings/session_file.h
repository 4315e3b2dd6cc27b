#pragma once
// The application-wide session file ("session" in the configuration home) and the group lines
// it shares with each vault's workspace file: which vault was open, the recent vaults, the
// window's size and place, the sidebar and panel widths, the side panel shown and the tabs. Written on the
// state-file writer thread; read after that writer is idle.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fs/fs.h"

namespace tavrik {

// A group of tabs as the session and workspace files keep it (the editor area has its own).
namespace session {

struct ViewEntry {
    std::string id;
    std::string state;
    friend bool operator==(const ViewEntry&, const ViewEntry&) = default;
};

// A tab: the file it shows, or a view with its state.
using TabEntry = std::variant<std::filesystem::path, ViewEntry>;

struct TabGroup {
    std::optional<std::size_t> current;  // may point past the entries, as read
    std::vector<TabEntry> entries;
    friend bool operator==(const TabGroup&, const TabGroup&) = default;
};

// The current tab when it names one of the entries; an index past the end counts as none.
std::optional<std::size_t> chosen_tab(const TabGroup& group);

// The value of a group line (after "group" and its TAB), and back.
std::string write_group_lines(const TabGroup& group);
TabGroup parse_group_line(std::string_view value);

}  // namespace session

struct SessionWindow {
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    bool maximised = false;
    bool position_read = false;  // x and y were both in the file
    friend bool operator==(const SessionWindow&, const SessionWindow&) = default;
};

// A tab of a file from outside the vault. Kept in this computer's session, not in the vault's
// workspace file, which travels with the vault and so names nothing outside it.
struct OutsideTab {
    std::filesystem::path path;  // absolute
    std::size_t group = 0;       // the workspace group it stood in
    std::size_t position = 0;    // its place among that group's tabs
    bool current = false;        // its group's current tab
    std::uint64_t line = 0;      // the view's top line and offset below it
    float offset = 0.0f;
    std::uint64_t anchor = 0;  // the caret
    std::uint64_t head = 0;
    friend bool operator==(const OutsideTab&, const OutsideTab&) = default;
};

struct AppSession {
    std::optional<std::filesystem::path> vault;
    std::vector<std::filesystem::path> tabs;
    std::vector<session::TabGroup> groups;
    std::optional<std::string> layout;
    std::optional<std::size_t> focus;
    std::optional<std::size_t> active;
    std::optional<float> sidebar_width;
    std::optional<bool> sidebar_visible;
    std::optional<float> panel_width;
    // The id of the panel the side panel showed; none when it was closed.
    std::optional<std::string> shown_panel;
    std::vector<std::string> sidebar_collapsed;
    std::optional<SessionWindow> window;
    std::vector<std::filesystem::path> recent_vaults;
    std::vector<OutsideTab> outside_tabs;  // of `vault`'s workspace
    friend bool operator==(const AppSession&, const AppSession&) = default;
};

inline constexpr std::string_view kSessionFileName = "session";

AppSession parse_session(std::string_view text);
std::string session_text(const AppSession& session);

struct SessionRead {
    AppSession session;
    std::optional<std::string> notice;  // the file was damaged or unreadable
};

// Empty without a configuration home, or when the file is missing, unreadable or not text
// (a file that is not text is moved aside first; see config_file.h).
AppSession read_session_file();
SessionRead read_session_with_notice();
// Queued on the state-file writer; nothing without a configuration home. A failure is logged
// with the path and kept in the writer's failure list for the application to report.
void write_session_file(const AppSession& session);
// The same over a given configuration home.
SessionRead read_session_from(Fs& home, std::chrono::system_clock::time_point now);
void write_session_to(std::shared_ptr<Fs> home, const AppSession& session);
// Set for the rest of the run once a session file could not be read or moved aside.
std::atomic<bool>& session_write_refused();

}  // namespace tavrik
