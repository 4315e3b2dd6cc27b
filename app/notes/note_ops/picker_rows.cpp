#include "app/notes/note_ops/picker_rows.h"

#include "app/notes/documents/document_files.h"
#include "core/dates/dates.h"
#include "core/templates/template_parse.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

// The folder a file lies in, inside the vault; empty at its top, without a vault or outside it.
std::string folder_inside(const std::filesystem::path& path, const std::optional<std::filesystem::path>& vault) {
    if (!vault || !path.has_parent_path()) return {};
    return vault_path_of(*vault, path.parent_path()).value_or("");
}

std::vector<PickerItem> file_rows(const std::vector<std::filesystem::path>& paths,
                                  const std::optional<std::filesystem::path>& vault, bool stem) {
    std::vector<PickerItem> rows;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        PickerItem row;
        row.key = std::to_string(i);
        row.title = stem ? file_stem_text(paths[i]) : vault::last_name_of(paths[i]).value_or("");
        row.subtitle = folder_inside(paths[i], vault);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += between;
        out += part;
    }
    return out;
}

}  // namespace

std::vector<PickerItem> unused_attachment_rows(const std::vector<std::filesystem::path>& files,
                                               const std::optional<std::filesystem::path>& vault) {
    return file_rows(files, vault, false);
}

std::vector<PickerItem> merge_rows(const std::vector<std::filesystem::path>& notes,
                                   const std::optional<std::filesystem::path>& vault) {
    return file_rows(notes, vault, true);
}

std::vector<PickerItem> template_rows(const std::vector<std::filesystem::path>& templates,
                                      const std::filesystem::path& folder_of_templates, const TemplateText& read) {
    std::vector<PickerItem> rows;
    for (const std::filesystem::path& path : templates) {
        PickerItem row;
        row.key = path.string();
        row.title = file_stem_text(path);
        std::vector<std::string> folders;
        if (std::optional<std::string> between = vault_path_of(folder_of_templates, path.parent_path())) {
            std::string_view rest = *between;
            for (std::size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1))
                folders.emplace_back(rest.substr(0, slash));
            folders.emplace_back(rest);
        }
        std::string named;
        if (std::optional<std::string> text = read(path))
            if (std::optional<std::string> folder = template_folders(*text)) named = "for " + *folder;
        row.subtitle = joined({joined(folders, " \u203a "), named}, " \u00b7 ");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<PickerItem> deleted_rows(const std::vector<TrashItem>& trash, std::uint64_t now) {
    std::vector<PickerItem> rows;
    for (const TrashItem& entry : trash) {
        PickerItem row;
        row.key = entry.name;
        const std::size_t slash = entry.origin.rfind('/');
        row.title = slash == std::string::npos ? entry.origin : entry.origin.substr(slash + 1);
        const std::string folder = slash == std::string::npos ? std::string("The vault") : entry.origin.substr(0, slash);
        row.subtitle = folder + " \u00b7 " + relative_time_text(entry.time, now);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<PickerItem> icon_pack_rows(const std::vector<IconPackOption>& packs, std::string_view current) {
    std::vector<PickerItem> rows;
    for (const IconPackOption& pack : packs) {
        PickerItem row;
        row.key = pack.name;
        row.title = pack.label.empty() ? pack.name : pack.label;
        if (pack.name == "builtin")
            row.subtitle = "tavrik's own";
        else if (pack.name.find('/') != std::string::npos)
            row.subtitle = "From a plugin";
        else
            row.subtitle = "icons/" + pack.name;
        row.in_use = pack.name == current;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tavrik
