#include "ui/pages/settings_pages/keybindings_page.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "shared/quote.h"
#include "shared/text_case.h"
#include "ui/shell/commands/binding_edit.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/page_place.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/key_caps.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

using commands::CommandRegistry;
using commands::ExtraCommand;
using commands::KeyBindings;
using commands::KeyChord;

std::string label_of(const CommandRegistry& registry, std::string_view id) {
    if (const ExtraCommand* command = commands::find_command(registry, id)) return command->label;
    return std::string(id);
}

std::string chord_or_empty(const KeyBindings& bindings, const CommandRegistry& registry, std::string_view id) {
    std::optional<KeyChord> chord = commands::effective_chord(bindings, registry, id);
    return chord ? commands::shortcut_text(*chord) : std::string();
}

std::string held_text(const Modifiers& held) {
    if (!held.alt && !held.shift && !held.command && !held.ctrl) return "Press keys\u2026";
    std::string text;
    if (held.ctrl || held.command) text += "Ctrl+";
    if (held.alt) text += "Alt+";
    if (held.shift) text += "Shift+";
    return text + "\u2026";
}

}  // namespace

RawKeyRead read_raw_key(GuiContext& gui) {
    RawKeyRead out;
    for (const InputEvent& e : gui.events()) {
        if (e.kind == InputEvent::Kind::Key && e.pressed && !is_modifier_key(e.key)) {
            out.key = RawKey{e.key, e.modifiers};
            break;
        }
        const bool clipboard = e.kind == InputEvent::Kind::Copy || e.kind == InputEvent::Kind::Cut ||
                               e.kind == InputEvent::Kind::Paste;
        if (clipboard && gui.modifiers().command) {
            Key k = e.kind == InputEvent::Kind::Copy ? Key::C : e.kind == InputEvent::Kind::Cut ? Key::X : Key::V;
            out.key = RawKey{k, gui.modifiers()};
            break;
        }
    }
    if (ImGui::GetCurrentContext()) {
        out.super_held = ImGui::IsKeyDown(ImGuiKey_LeftSuper) || ImGui::IsKeyDown(ImGuiKey_RightSuper);
    }
    gui.remove_events_if([](const InputEvent& e) { return e.is_typing(); });
    return out;
}

void take_caught_key(KeybindingsState& state, const RawKeyRead& read) {
    if (!state.capturing || !read.key) return;
    if (read.super_held) {
        state.message = std::string(kSuperRefusal);
        return;
    }
    if (!state.pending) state.pending = read.key;
}

void handle_caught_key(KeybindingsState& state, KeyBindings& bindings, const CommandRegistry& registry,
                       const RawKey& caught, std::vector<SettingsAction>& actions, bool apple) {
    if (!state.capturing) return;
    const std::string id = std::move(*state.capturing);
    state.capturing.reset();
    const Modifiers& m = caught.mods;
    const bool bare = m.none();
    if (bare && (caught.key == Key::Backspace || caught.key == Key::Delete)) {
        commands::set_binding(bindings, registry, id, std::nullopt);
        actions.push_back(settings_action::Changed{});
        state.message = curly_quoted(label_of(registry, id)) + " is now unbound.";
        return;
    }
    if (bare && caught.key == Key::Escape) return;
    KeyChord chord;
    chord.key = caught.key;
    chord.alt = m.alt;
    chord.shift = m.shift;
    chord.command = m.command;
    const ExtraCommand* command = commands::find_command(registry, id);
    const bool board = command && command->scope == commands::CommandScope::Board;
    if (commands::chord_types_text(chord) && !board) {
        state.capturing = id;
        state.message = commands::shortcut_text(chord) + " types, or moves about, as it is: hold " +
                        (apple ? "\u2318, \u2303 or \u2325" : "Ctrl or Alt") + " with it.";
        return;
    }
    std::optional<std::string> lost = commands::bind_chord(bindings, registry, id, chord);
    actions.push_back(settings_action::Changed{});
    if (lost) {
        state.message = commands::shortcut_text(chord) + " was taken from " + curly_quoted(label_of(registry, *lost)) + ".";
    } else {
        state.message.reset();
    }
}

std::vector<KeyGroup> filter_key_commands(const KeyBindings& bindings, const CommandRegistry& registry,
                                          std::string_view filter) {
    std::vector<KeyGroup> groups;
    const std::string query = lower_text(mdtext::trim_white(filter));
    for (std::size_t i = 0; i < registry.commands.size(); ++i) {
        const ExtraCommand& c = registry.commands[i];
        if (!query.empty()) {
            bool hit = lower_text(c.label).find(query) != std::string::npos ||
                       lower_text(c.section).find(query) != std::string::npos;
            if (!hit) hit = lower_text(chord_or_empty(bindings, registry, c.id)).find(query) != std::string::npos;
            if (!hit) continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const KeyGroup& g) { return g.section == c.section; });
        if (group == groups.end()) {
            groups.push_back(KeyGroup{c.section, {}});
            group = groups.end() - 1;
        }
        group->commands.push_back(i);
    }
    return groups;
}

std::optional<std::string> chord_taken_note(const KeyBindings& bindings, const CommandRegistry& registry,
                                            const ExtraCommand& command) {
    if (bindings.contains(command.id) || !command.owner || !command.chord) return std::nullopt;
    std::optional<std::string> holder = commands::chord_owner(bindings, registry, command.id, *command.chord);
    if (!holder) return std::nullopt;
    return commands::shortcut_text(*command.chord) + " is taken by " + curly_quoted(label_of(registry, *holder));
}

Icon KeybindingsPage::icon() const { return builtin_icon_or_none("keyboard"); }

std::optional<SettingsAction> KeybindingsPage::take_key(GuiContext& gui) {
    if (!state_.capturing) return std::nullopt;
    RawKeyRead read = read_raw_key(gui);
    take_caught_key(state_, read);
    if (read.key) gui.request_repaint();
    return std::nullopt;
}

void KeybindingsPage::leave() {
    state_.capturing.reset();
    state_.pending.reset();
    state_.message.reset();
}

void KeybindingsPage::ui(PageContext& context) {
    static const CommandRegistry kNoCommands;
    const CommandRegistry& registry = context.commands ? *context.commands : kNoCommands;
    KeyBindings& bindings = context.settings.bindings;
    const KitContext kit = context.kit();
    const Theme& t = context.theme;
    const bool apple = ImGui::GetIO().ConfigMacOSXBehaviors;

    if (std::optional<RawKey> caught = std::exchange(state_.pending, std::nullopt); caught && state_.capturing) {
        handle_caught_key(state_, bindings, registry, *caught, context.actions, apple);
    }

    // Header: the filter, then "Reset all" at the right.
    const float width = available_width();
    const ImRect header = allocate_rect(width, 30.0f);
    const float button_w = std::max(text_width(kit, "Reset all", 13.0f, 600.0f) + 28.0f, 92.0f);
    const ImRect button(header.Max.x - button_w, header.Min.y, header.Max.x, header.Max.y);
    in_rect(ImRect(header.Min.x, header.Min.y, button.Min.x - 8.0f, header.Max.y), [&] {
        text_input({.icon = {},
                    .kit = kit,
                    .id = make_id("keys-filter"),
                    .buffer = state_.filter,
                    .placeholder = "Filter by command or keys",
                    .height = 30.0f});
    });
    if (kit_button(kit, button, make_id("keys-reset-all"), Icon{}, "Reset all", Tone::Plain).clicked) {
        bindings.clear();
        state_.message = std::string(kResetAllMessage);
        context.push(settings_action::Changed{});
    }
    allocate_rect(width, 4.0f);
    hint_text(kit, "Click a shortcut, then press the new keys. Backspace clears it, Esc cancels.", t.text_faint, Icon{});
    if (state_.message) hint_text(kit, *state_.message, t.accent, builtin_icon_or_none("info"));

    const std::vector<KeyGroup> groups = filter_key_commands(bindings, registry, state_.filter);
    if (groups.empty()) {
        empty_state(EmptyState{.kit = kit, .title = "No shortcut matches that", .description = "Try a command's name, or its keys."});
    }
    const Modifiers held = gui().modifiers();
    for (const KeyGroup& group : groups) {
        allocate_rect(width, 10.0f);
        section_title(kit, upper_text(group.section), 10.0f);
        for (std::size_t index : group.commands) {
            const ExtraCommand& command = registry.commands[index];
            const bool captured = state_.capturing == command.id;
            if (!captured && skip_if_hidden(44.0f)) continue;
            const Id row_id = id_with(make_id("keys-row"), command.id);
            Response row = allocate(width, 44.0f, row_id, Sense::clicks());
            const ImRect& r = row.rect;
            ImDrawList* dl = region_painter();
            const bool lit = captured || row.hovered;
            if (lit) fill(dl, ImRect(r.Min.x, r.Min.y + 2.0f, r.Max.x, r.Max.y - 2.0f), 9.0f, t.hover);
            line(dl, {r.Min.x + 10.0f, r.Max.y - 0.5f}, {r.Max.x - 10.0f, r.Max.y - 0.5f}, 1.0f, t.border);
            const float cy = r.GetCenter().y;

            std::optional<KeyChord> chord = commands::effective_chord(bindings, registry, command.id);
            std::string caps = captured ? held_text(held) : chord ? commands::shortcut_text(*chord) : "Not set";
            Response keycaps = keycap_chord(kit, id_with(make_id("keycap"), command.id), caps, captured,
                                            !captured && !chord, r.Max.x - 10.0f, cy);
            bool reset_clicked = false;
            if (bindings.contains(command.id)) {
                const ImRect reset = centred({keycaps.rect.Min.x - 16.0f, cy}, 24.0f, 24.0f);
                Response button_response = tool_button(kit, reset, id_with(keycaps.id, "reset"), builtin_icon_or_none("reset"), false);
                show_tooltip(kit, button_response, "Reset to default");
                if (button_response.clicked) {
                    bindings.erase(bindings.find(command.id));
                    context.push(settings_action::Changed{});
                    reset_clicked = true;
                }
            }
            std::optional<std::string> note = chord_taken_note(bindings, registry, command);
            const Color32 label_color = lit ? t.heading : t.text;
            GalleyPtr label = face_text(kit, command.label, 14.0f, 450.0f, label_color, r.GetWidth() * 0.6f);
            const float label_cy = note ? cy - 8.0f : cy;
            draw_text(dl, label, {r.Min.x + 10.0f, label_cy - height_of(label) / 2}, label_color);
            if (note) {
                GalleyPtr line_two = face_text(kit, *note, 12.0f, 450.0f, t.text_faint, r.GetWidth() * 0.6f);
                draw_text(dl, line_two, {r.Min.x + 10.0f, cy + 9.0f - height_of(line_two) / 2}, t.text_faint);
            }
            if (row.clicked && !reset_clicked) {
                state_.capturing = captured ? std::nullopt : std::optional<std::string>(command.id);
                state_.message.reset();
            }
        }
    }
    allocate_rect(width, 16.0f);
}

std::unique_ptr<SettingsPage> make_keybindings_page() { return std::make_unique<KeybindingsPage>(); }

}  // namespace tavrik
