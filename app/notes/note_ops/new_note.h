#pragma once
// New notes: "Untitled" under the first free name in a folder, started from the template that
// serves the folder (its `template-for` property) or from the automatic properties; and the
// writing of that property.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/properties.h"
#include "shared/result.h"

namespace tavrik {

struct App;
struct Settings;

// The templates folder setting trimmed of white space and "/" at both ends; "Templates" when
// nothing is left.
std::string templates_folder_setting(const Settings& settings);

// The templates folder in the open vault; none without a vault.
std::optional<std::filesystem::path> templates_folder_path(const App& app);

// The notes of the vault tree inside the templates folder (component by component), in tree
// order; empty without a vault.
std::vector<std::filesystem::path> template_notes(const App& app);

// The first template whose `template-for` equals the folder's vault path; unreadable ones skip.
std::optional<std::filesystem::path> find_folder_template(const std::vector<std::filesystem::path>& templates,
                                                          const App& app, std::string_view folder);

// Makes "Untitled" in the folder (the vault's top without one) and opens it, from the folder's
// template when one serves it.
void new_note_in(App& app, const std::optional<std::filesystem::path>& folder, double now);

// Makes a note from the template: in the given folder, else the template's own acceptable
// `template-for` folder, else the current note's folder, else the vault's top.
void new_note_from_template(App& app, const std::filesystem::path& template_path,
                            const std::optional<std::filesystem::path>& folder, double now);

// The front-matter text with `template-for` set to the value, or without it; empty when no
// property is left.
std::string with_template_for(const std::optional<std::string>& value, const FrontMatter& front);

// Writes the template's `template-for`: into an open tab's document as one edit (saved later),
// else into the file. Errors: the read or write error's text, "its front matter never closes".
Result<void> set_template_for(App& app, const std::filesystem::path& template_path,
                              const std::optional<std::string>& value);

// The "template-for" picker's answer: with a folder, other templates naming it let go of it
// first, so a folder has one template; without one, the template stops serving any. Reported
// on the status line.
void template_for_folder_picked(App& app, const std::filesystem::path& template_path,
                                const std::optional<std::string>& folder, double now);

// Opens "Start new notes with “{}” in" over the vault's folders outside the templates folder.
void pick_template_folder(App& app, const std::filesystem::path& template_path, double now);

}  // namespace tavrik
