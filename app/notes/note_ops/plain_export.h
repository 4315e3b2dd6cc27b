#pragma once
// A note as plain Markdown: links to vault files become paths relative to the note's folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/markdown/plain.h"

namespace tavrik {

struct App;

// Resolves a wiki-link target from the note's folder (the vault's top when the note has no
// parent) and answers the found file's path relative to that folder; none when unresolved.
std::unique_ptr<PlainLinkResolver> plain_export_resolver(const App& app, const std::filesystem::path& note);

// The note's text with its own syntax turned into common Markdown, the front matter kept as
// the setting says.
std::string plain_markdown_text(const App& app, const std::filesystem::path& note, std::string_view text);

// Asks where, then writes the note's current text (unsaved edits included) as plain Markdown
// there; never over the note itself. A notice with "Open" and "Show in folder" on success.
void export_plain_markdown(App& app, const std::filesystem::path& note, double now);

// Asks where, then writes the note's stored file byte for byte there.
void save_copy(App& app, const std::filesystem::path& note, double now);

// Where the save dialogs start: the vault's folder (the folder holding a one-file vault).
std::optional<std::filesystem::path> export_start_folder(const App& app);

}  // namespace tavrik
