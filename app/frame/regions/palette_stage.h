#pragma once
// The palette and the full-text corpus it searches: the corpus is read on a worker the first
// time text search opens (and again after a rescan asks for it); the palette is drawn while
// open and its one result a frame is carried out here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "ui/shell/palette/palette_state.h"

namespace tavrik {

struct App;

void open_palette(App& app);
bool palette_open(App& app);
// Opens the note of a text-search hit with the caret at the start of the hit's line.
void open_mention(App& app, const std::filesystem::path& note, std::uint32_t line, double now);
void refresh_corpus_stage(App& app, double now);
void run_palette_stage(App& app, double now);
// Why the text search can't read the notes, or nothing when it can: the corpus's read failed,
// or the vault's folder is gone.
std::string_view palette_search_failure(App& app);
// Carries out what the palette reported (the palette is closed first where that applies).
void run_palette_outcome(App& app, const PaletteResult& outcome, double now);

// Where "create note" puts a note named `name`: the vault's top, the name made a file name
// with ".md" (a trailing ".md" typed is not doubled); none without a vault or when the name
// leaves nothing, or a path that would not lie inside the vault.
std::optional<std::filesystem::path> palette_note_path(const App& app, std::string_view name);

}  // namespace tavrik
