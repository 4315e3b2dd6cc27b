#pragma once
// The Keybindings page: every command with the chord it runs on, a filter, catching a new
// chord by pressing it, unbinding, and putting one or all commands back to their defaults.
// The logic is here as plain functions over the page's state, so it is testable without a frame.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/commands/command_registry.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

// A key as caught, with the five modifier flags the keyboard reported.
struct RawKey {
    Key key = Key::Count;
    Modifiers mods;
    friend bool operator==(const RawKey&, const RawKey&) = default;
};

struct RawKeyRead {
    std::optional<RawKey> key;
    bool super_held = false;
};

// The frame's first press of a key that is not a modifier (copy, cut and paste read as C, X
// and V while the command key is held), and whether a Super key is down; then takes every
// copy, cut, paste, text and key event out of the frame.
RawKeyRead read_raw_key(GuiContext& gui);

struct KeybindingsState {
    std::string filter;
    std::optional<std::string> capturing;
    std::optional<std::string> message;
    std::optional<RawKey> pending;
};

inline constexpr std::string_view kSuperRefusal =
    "The Super (Windows) key can't be part of a shortcut here: hold Ctrl or Alt with the key instead.";
inline constexpr std::string_view kResetAllMessage = "All shortcuts restored to defaults.";

// What take_key does with what read_raw_key found.
void take_caught_key(KeybindingsState& state, const RawKeyRead& read);
// A caught key, as the next frame's ui handles it; pushes Changed after a change of bindings.
void handle_caught_key(KeybindingsState& state, commands::KeyBindings& bindings,
                       const commands::CommandRegistry& registry, const RawKey& key,
                       std::vector<SettingsAction>& actions, bool apple = false);

struct KeyGroup {
    std::string section;
    std::vector<std::size_t> commands;  // positions in the registry
};
// The commands matching the filter (label, section or chord text, lower-cased), grouped by
// section in the order of each section's first command.
std::vector<KeyGroup> filter_key_commands(const commands::KeyBindings& bindings,
                                          const commands::CommandRegistry& registry, std::string_view filter);

// The note under a plugin command whose default chord another command holds.
std::optional<std::string> chord_taken_note(const commands::KeyBindings& bindings,
                                            const commands::CommandRegistry& registry,
                                            const commands::ExtraCommand& command);

class KeybindingsPage final : public SettingsPage {
public:
    std::string id() const override { return "keybindings"; }
    std::string title() const override { return "Keybindings"; }
    Icon icon() const override;
    void ui(PageContext& context) override;
    bool capturing_keys() const override { return state_.capturing.has_value(); }
    std::optional<SettingsAction> take_key(GuiContext& gui) override;
    void leave() override;

    KeybindingsState& state() { return state_; }

private:
    KeybindingsState state_;
};

}  // namespace tavrik
