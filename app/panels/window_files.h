#pragma once
// Once a frame, before anything is drawn: files dropped on the window, pasted lists of files
// (asked about first), pasted pictures (stored by a worker, linked when its answer comes) and
// files other parts queued for adding, all taken into the vault. Nothing is taken while a
// dialog, the palette, the settings or the lightbox is open, or a sidebar name is being edited.

#include <filesystem>
#include <optional>
#include <string>

#include "app/process/jobs/paste_job.h"

namespace tavrik {

struct App;
class GuiContext;

void take_dropped_files(App& app, GuiContext& gui, bool sidebar_renaming, double now);

// Starts the picture worker: it runs the app's picture routine (the system clipboard's picture
// when none is set) on the vault's file system, sends its one answer and wakes the window.
void spawn_attachment_job(App& app, const std::filesystem::path& folder, std::optional<std::filesystem::path> target,
                          std::optional<std::string> pasted_text);

// The system clipboard's picture stored in the folder, named by the current UTC time.
PastedPicture paste_clipboard_picture(Fs& fs, const std::filesystem::path& folder, bool webp);

}  // namespace tavrik
