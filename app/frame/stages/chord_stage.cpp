#include "app/frame/stages/chord_stage.h"

#include <algorithm>

#include "app/area/editors/editor_params.h"
#include "app/area/onboarding.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/window_regions.h"
#include "app/notes/documents/note_tabs.h"
#include "app/frame/regions/palette_stage.h"
#include "app/process/record/app_settings.h"
#include "app/process/record/app.h"
#include "editor/find/find_bar.h"
#include "editor/frame/editor_frame.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/shell/commands/command_table.h"

namespace tavrik {
namespace {

// The board of the focused group's current tab, with its editor.
const BoardEditor* board_in_front(const App& app) {
    if (app.groups.groups.empty()) return nullptr;
    const std::optional<TabId> current = focused_group(app.groups).current;
    if (!current) return nullptr;
    for (const OpenBoard& board : app.boards)
        if (board.tab_id == *current && board.editor) return board.editor.get();
    return nullptr;
}

bool drawing_in_front(const App& app) {
    if (app.groups.groups.empty()) return false;
    const std::optional<TabId> current = focused_group(app.groups).current;
    return current && std::any_of(app.drawings.begin(), app.drawings.end(),
                                  [&](const OpenDrawing& drawing) { return drawing.tab_id == *current; });
}

// The drawing editor's own chords: undo, redo, select all and duplicate act on the drawing.
bool drawing_chord(const InputEvent& event) {
    if (event.kind != InputEvent::Kind::Key || !event.pressed || !event.modifiers.command || event.modifiers.alt) return false;
    return event.key == Key::Z || event.key == Key::Y || event.key == Key::A || event.key == Key::D;
}

commands::KeyChord command_chord(const KeyChord& chord) {
    return commands::KeyChord{.alt = chord.mods.alt, .ctrl = chord.mods.ctrl, .shift = chord.mods.shift,
                              .mac_cmd = chord.mods.mac_cmd, .command = chord.mods.command, .key = chord.key};
}

// Anything but the window's regions holds the keys: those take their own.
bool keys_held_elsewhere(App& app) {
    return modal_open(app) || palette_open(app) || (app.regions && app.regions->sidebar.rename_target);
}

// A field of a note's find bar holds the keyboard: the note's own chords are the field's keys
// then (Ctrl+Enter replaces all, Ctrl+A selects the field's text), so they run nothing.
bool find_field_has_keys(const App& app, const GuiContext& gui) {
    return std::any_of(app.notes.begin(), app.notes.end(), [&](const OpenNote& note) {
        return note.editor.find && find_bar_has_keys(gui, editor_ids(note.editor.widget_id).find);
    });
}

bool editor_chord(const App& app, std::string_view id) {
    if (const commands::Command command = commands::command_by_id(id); command != commands::no_command)
        return commands::command_scope(command) == commands::CommandScope::Editor;
    return std::any_of(app.registry.commands.begin(), app.registry.commands.end(), [&](const ExtraCommand& extra) {
        return extra.id == id && extra.scope == static_cast<std::uint8_t>(commands::CommandScope::Editor);
    });
}

}  // namespace

std::optional<InputEvent> clipboard_key(const InputEvent& event) {
    const bool clipboard =
        event.kind == InputEvent::Kind::Copy || event.kind == InputEvent::Kind::Cut || event.kind == InputEvent::Kind::Paste;
    if (!clipboard || event.key == Key::Count) return std::nullopt;
    return InputEvent::key_event(event.key, true, event.modifiers);
}

std::vector<commands::ChordInForce> chords_in_force(const App& app) {
    std::vector<commands::ChordInForce> out;
    // The board's tools answer while the board itself holds the keyboard (not a card or label
    // being edited in it); the note editor's commands are then the board's own keys (undo,
    // select all, ...) or those of the card's editor.
    const BoardEditor* board = board_in_front(app);
    const bool board_keys = board && board->focused() && !board->editing_text_card();
    const bool board_text = board && board->text_focused();
    for (int i = 0; i < commands::command_count; ++i) {
        const auto command = static_cast<commands::Command>(i);
        const commands::CommandScope scope = commands::command_scope(command);
        if (scope == commands::CommandScope::Board && !board_keys) continue;
        if (scope == commands::CommandScope::Editor && (board_keys || board_text)) continue;
        const std::string_view id = commands::command_id(command);
        std::optional<commands::KeyChord> chord = commands::default_chord(command);
        std::optional<commands::KeyChord> second = commands::second_default_chord(command);
        if (auto bound = app.settings.bindings.find(id); bound != app.settings.bindings.end()) {
            chord = bound->second;
            second.reset();
        }
        if (chord) out.push_back({std::string(id), *chord});
        if (second) out.push_back({std::string(id), *second});
    }
    const KeyBindings bindings = app_key_bindings(app.settings.bindings);
    for (const ExtraCommand& extra : app.registry.commands) {
        if (commands::command_by_id(extra.id) != commands::no_command) continue;
        if (std::optional<KeyChord> chord = extra_command_chord(bindings, app.registry.commands, extra.id))
            out.push_back({extra.id, command_chord(*chord)});
    }
    return out;
}

std::optional<TabId> tab_at_digit(const EditorGroup& group, const InputEvent& event) {
    if (event.kind != InputEvent::Kind::Key || !event.pressed) return std::nullopt;
    const Modifiers& m = event.modifiers;
    if (!(m.ctrl || m.command) || m.alt || m.shift || m.mac_cmd) return std::nullopt;
    if (event.key < Key::Num1 || event.key > Key::Num9) return std::nullopt;
    if (group.tabs.empty()) return std::nullopt;
    if (event.key == Key::Num9) return group.tabs.back();
    const auto position = static_cast<std::size_t>(static_cast<int>(event.key) - static_cast<int>(Key::Num1));
    if (position >= group.tabs.size()) return std::nullopt;
    return group.tabs[position];
}

void run_chord_stage(App& app, GuiContext& gui, double now) {
    if (keys_held_elsewhere(app)) return;
    std::vector<commands::ChordInForce> chords = chords_in_force(app);
    if (find_field_has_keys(app, gui))
        std::erase_if(chords, [&](const commands::ChordInForce& chord) { return editor_chord(app, chord.id); });
    struct Hit {
        std::optional<std::string> command;
        std::optional<TabId> tab;
    };
    std::vector<Hit> hits;
    const auto hit_of = [&](const InputEvent& event) -> std::optional<Hit> {
        if (auto at = commands::match_chords(std::span<const InputEvent>(&event, 1), chords))
            return Hit{chords[*at].id, std::nullopt};
        if (std::optional<InputEvent> key = clipboard_key(event))
            if (auto at = commands::match_chords(std::span<const InputEvent>(&*key, 1), chords))
                return Hit{chords[*at].id, std::nullopt};
        if (!app.groups.groups.empty())
            if (std::optional<TabId> tab = tab_at_digit(focused_group(app.groups), event)) return Hit{std::nullopt, tab};
        return std::nullopt;
    };
    const bool drawing = drawing_in_front(app);
    gui.remove_events_if([&](const InputEvent& event) {
        if (drawing && drawing_chord(event)) return false;
        std::optional<Hit> hit = hit_of(event);
        if (hit) hits.push_back(std::move(*hit));
        return hit.has_value();
    });
    if (!hits.empty()) close_tour_for_command(app);
    for (const Hit& hit : hits) {
        if (hit.command)
            run_window_command(app, *hit.command, now);
        else if (hit.tab)
            place_tab(app, *hit.tab, now);
    }
}

}  // namespace tavrik
