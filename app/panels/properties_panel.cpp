#include "app/panels/properties_panel.h"

#include <algorithm>
#include <chrono>

#include "app/notes/note_ops/follow_link.h"
#include "app/process/record/note_targets.h"
#include "app/panels/notice_actions.h"
#include "app/process/record/app.h"
#include "ui/views/property_types/property_type.h"

namespace tavrik {
namespace {

bool changes_the_note(const InspectorAction& action) {
    return std::holds_alternative<inspector_action::Removed>(action) ||
           std::holds_alternative<inspector_action::ReplaceFrontMatter>(action);
}

void replace_bytes(OpenNote& note, ByteSpan range, std::string_view text) {
    const Rope& rope = note.editor.doc.rope();
    const std::size_t size = rope.len_bytes().value;
    if (range.start > range.end || range.end > size) return;
    const CharIdx from = rope.byte_to_char(ByteIdx(range.start));
    const CharIdx to = rope.byte_to_char(ByteIdx(range.end));
    (void)note.editor.doc.replace_range(from, to, text);
}

void remember_removal(App& app, const OpenNote& note, inspector_action::Removed removed, double now) {
    std::vector<RemovedProperty>& kept = app.vault_state.removed_properties;
    const std::uint64_t id = app.vault_state.next_removal_id++;
    if (kept.size() >= kRemovedPropertiesKept) kept.erase(kept.begin());
    const std::string key = removed.property.key;
    kept.push_back({std::move(removed.property), id, note.tab_id, removed.index});
    Notice notice = Notice::info("Removed \u201c" + key + "\u201d from this note");
    notice.actions.push_back({"Put it back", notice_action::UndoPropertyChange{id}});
    set_status(app, notice.text, now);
    post_notice(app.notices.sender, std::move(notice));
}

void remember_type(App& app, const std::string& name, const std::string& word) {
    std::vector<PropertySpec>& specs = app.settings.suggested_properties;
    auto found = std::find_if(specs.begin(), specs.end(), [&](const PropertySpec& s) { return same_spec_name(s.name, name); });
    if (found != specs.end()) {
        found->type = word;
    } else {
        specs.push_back(property_spec_of(name, word));
    }
    persist_settings(app);
}

}  // namespace

PropertySpec property_spec_of(std::string_view name, std::string_view type) {
    return PropertySpec{std::string(name), std::string(type), {}};
}

void apply_property_actions(App& app, std::size_t note_index, std::vector<InspectorAction> actions, double now) {
    if (note_index >= app.notes.size()) return;
    if (app.notes[note_index].read_only) {
        const std::size_t before = actions.size();
        std::erase_if(actions, changes_the_note);
        if (actions.size() != before) set_status(app, "This is only to read", now);
    }
    for (InspectorAction& action : actions) {
        if (note_index >= app.notes.size()) return;
        OpenNote& note = app.notes[note_index];
        if (auto* edit = std::get_if<inspector_action::ReplaceFrontMatter>(&action)) {
            replace_bytes(note, edit->range, edit->text);
        } else if (auto* removed = std::get_if<inspector_action::Removed>(&action)) {
            remember_removal(app, note, std::move(*removed), now);
        } else if (auto* type = std::get_if<inspector_action::SetType>(&action)) {
            remember_type(app, type->key, type->word);
        } else if (auto* link = std::get_if<inspector_action::OpenNote>(&action)) {
            follow_link(app, LinkTarget::Note(link->target), now);
        } else if (auto* address = std::get_if<inspector_action::OpenAddress>(&action)) {
            // Web and mail addresses open at once; any other scheme is asked about first.
            follow_link(app, LinkTarget::Url(address->address), now);
        }
    }
}

void properties_panel(App& app, std::size_t note_index, double now) {
    if (note_index >= app.notes.size()) return;
    PropertiesPanelCache& cache = app.vault_state.properties_panel;
    {
        const OpenNote& note = app.notes[note_index];
        if (!cache.front || cache.tab != note.tab_id || cache.edit_version != note.edit_version()) {
            cache.front = parse_properties(note.editor.doc.rope().to_string());
            cache.tab = note.tab_id;
            cache.edit_version = note.edit_version();
        }
    }
    if (!cache.specs_built || cache.suggested != app.settings.suggested_properties) {
        cache.suggested = app.settings.suggested_properties;
        cache.specs = offered_property_types({}, cache.suggested);  // the vault keeps no types of its own in this build
        cache.specs_built = true;
    }
    if (!cache.front) return;
    const KitContext kit{app.theme, app.face};
    std::vector<InspectorAction> actions =
        show_inspector(cache.inspector, kit, *cache.front, cache.specs, builtin_property_types());
    apply_property_actions(app, note_index, std::move(actions), now);
}

std::vector<PropertySpec> offered_property_types(const std::vector<PropertySpec>& own,
                                                 const std::vector<PropertySpec>& further) {
    std::vector<PropertySpec> out = own;
    for (const PropertySpec& spec : further) {
        const bool taken = std::any_of(own.begin(), own.end(), [&](const PropertySpec& o) { return same_spec_name(o.name, spec.name); });
        if (!taken) out.push_back(spec);
    }
    return out;
}

}  // namespace tavrik
