#include "app/panels/outgoing_links.h"

#include "app/process/record/app.h"
#include "core/vault/link_lookup.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "fs/vault_path.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {

std::vector<OutgoingLinkRow> outgoing_link_rows(const LinkLookup& lookup, const VaultIndex& index,
                                                const std::filesystem::path& note, const std::vector<NoteLink>& links) {
    std::vector<OutgoingLinkRow> rows;
    const std::filesystem::path folder = link_folder_of(lookup, note);
    for (const NoteLink& link : links) {
        OutgoingLinkRow row;
        row.link = link;
        if (const std::string* found = resolve_link(lookup, folder, link.target)) {
            row.target = *found;
            const std::filesystem::path file(*found);
            const std::string name = file.has_filename() ? path_component_text(file.filename()) : std::string();
            if (is_note_path(*found)) {
                row.label = note_title(index, *found).value_or(std::string(file_stem_of(name)));
                if (std::optional<std::string> colour = note_color(index, *found)) row.color = color_from_name_or_hex(*colour);
            } else {
                row.label = name.empty() ? link.target : name;
                row.is_file = true;
            }
        } else {
            row.label = percent_decode(link.target);
            // A missing embed is a missing file: offering to create a note of that name would make
            // "missing.png.md".
            row.is_file = link.embed || link.kind != LinkKind::Wiki;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<OutgoingLinkRow> outgoing_link_rows(const App& app, const std::filesystem::path& note,
                                                const std::vector<NoteLink>& links) {
    return outgoing_link_rows(app.links, app.index, note, links);
}

}  // namespace tavrik
