#pragma once
// The rows of the pickers that choose one item in the palette. Each builder keeps its items'
// order; rows made from a plain list are keyed by their position ("0", "1", …).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/vault/trash.h"
#include "ui/pages/settings/settings.h"
#include "ui/shell/palette/palette_state.h"

namespace tavrik {

// Files no note links to: the file's name, its folder inside the vault.
std::vector<PickerItem> unused_attachment_rows(const std::vector<std::filesystem::path>& files,
                                               const std::optional<std::filesystem::path>& vault);
// Notes to merge into: the note's name without its extension, its folder inside the vault.
std::vector<PickerItem> merge_rows(const std::vector<std::filesystem::path>& notes,
                                   const std::optional<std::filesystem::path>& vault);

// A template's text, none when it can't be read.
using TemplateText = std::function<std::optional<std::string>(const std::filesystem::path&)>;
// Keyed by the template's path: its name without extension, then the folders between the
// template folder and it (" › " between), " · ", and "for {folder}" when its "template-for:"
// line names one.
std::vector<PickerItem> template_rows(const std::vector<std::filesystem::path>& templates,
                                      const std::filesystem::path& folder_of_templates, const TemplateText& read);

// Recently deleted, keyed by the entry's name in the trash: the name it had, then its folder
// ("The vault" at the top), " · " and how long ago it was deleted.
std::vector<PickerItem> deleted_rows(const std::vector<TrashItem>& trash, std::uint64_t now);

// Icon packs, keyed by id: "tavrik's own" for "builtin", "icons/{id}" for a pack of the icons
// folder, "From a plugin" for an id holding a "/"; the pack in use marked.
std::vector<PickerItem> icon_pack_rows(const std::vector<IconPackOption>& packs, std::string_view current);

}  // namespace tavrik
