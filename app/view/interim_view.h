#pragma once
// The window's content until the title bar, sidebar and tab strips land: the theme's background,
// the vault's notes as list rows on the left (a click opens one), the chosen note in the note
// editor on the right (saved by the frame's autosave), and the status line at the bottom.

#include <filesystem>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

struct App;

inline constexpr float kStatusBarHeight = 26.0f;

// Opens a note (a disk path inside the open vault) in the editor.
void show_note(App& app, const std::filesystem::path& note, double now = 0.0);
// The first note of the tree, if the vault has one.
std::optional<std::filesystem::path> first_note(const App& app);

void draw_background(App& app, const ImRect& screen);
void draw_note_list(App& app, const ImRect& area);
void draw_note_view(App& app, const ImRect& area);
void draw_status_bar(App& app, const ImRect& area, double now);

}  // namespace tavrik
