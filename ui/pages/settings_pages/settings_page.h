#pragma once
// The settings window's pages behind one interface, what a page is handed each frame, the
// registry that knows the open page and opens pages by a page path ("plugins/some.plugin"),
// and the per-frame entry that shows the window.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/shell/commands/command_registry.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"
#include "ui/views/property_types/property_type.h"
#include "ui/pages/settings/settings.h"
#include "ui/pages/settings_pages/settings_action.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// One command as the Keybindings page lists it.
using CommandEntry = commands::ExtraCommand;

struct FontOffer {
    std::string name;
    bool monospaced = false;
};

struct SpellLanguage {
    std::string code;
    std::string label;
};

struct BackdropTexture {
    ImTextureID texture = nullptr;
    int width = 0;
    int height = 0;
};

struct VaultFlags {
    bool encrypted = false;
    bool plugins_allowed = false;
    bool opens_without_asking = false;
};

struct OpenWithViewer {
    std::string id;
    std::string label;
};
struct OpenWithKind {
    std::string key;   // the open_with map's key
    std::string name;  // shown as "Open " + the name in lower case
    std::vector<OpenWithViewer> viewers;
};

struct UpdateChannel {
    std::string name;
    std::optional<std::string> line_one;
    std::optional<std::string> line_two;
};
// The update card's button; none while a look runs or without an update source.
enum class UpdateCardAction : std::uint8_t { CheckNow, RestartToUpdate, Download };

// What the General page's update card shows of the self-updater; `controls` shows the "Check
// for updates" switch and the channel choice.
struct UpdateCardInfo {
    std::string status_line;
    std::string host;
    std::string source_channel;  // the build's own channel; "stable" without an update source
    std::vector<UpdateChannel> channels;
    bool controls = false;
    std::optional<UpdateCardAction> action;
};

struct ThemeOffer {
    std::string name;
    std::string display_name;
    Color32 background, sidebar, text, accent;
    bool dark = true;
};

struct PropertyTypeOffer {
    std::string name;
    std::string label;
    Icon icon;
    std::string group;
    bool automatic = false;              // fills itself in (created, updated)
    std::optional<std::string> plugin;   // none for a built-in type
};
// (type word, shown name) of every type of the registry, in its order, for the type choosers.
std::vector<std::pair<std::string, std::string>> property_type_choices(const PropertyTypes& types);
// The fourteen built-in property types in their order.
std::vector<PropertyTypeOffer> builtin_property_type_offers();

struct PluginFacts;

struct PluginSpec {
    std::string plugin_id;
    PropertySpec spec;
};
struct PluginLabel {
    std::string id;
    std::string name;
};

// What a page's ui is handed each frame. A page edits only `settings`, pushes onto `actions`
// and may ask for another page through `open_path`; everything else it only reads.
struct PageContext {
    Settings& settings;
    std::vector<SettingsAction>& actions;
    const Theme& theme;
    const FontFace& face;
    SurfaceOpacity theme_surfaces;
    std::vector<FontOffer> font_families;
    std::vector<SpellLanguage> spell_languages;
    std::string spelling_note;
    std::optional<BackdropTexture> backdrop_texture;
    std::optional<std::filesystem::path> vault_folder;
    VaultFlags vault;
    bool dev_run = false;
    std::string version;  // the program's own
    std::optional<std::filesystem::path> settings_file;
    std::vector<OpenWithKind> open_with_kinds;
    UpdateCardInfo updater;
    std::vector<ThemeOffer> themes;
    std::string themes_note;
    std::vector<IconPackOption> icon_packs;
    std::string icon_packs_note;
    bool theme_unsaved = false;
    std::vector<PropertyTypeOffer> property_types = builtin_property_type_offers();
    std::vector<PluginSpec> plugin_specs;
    std::vector<PluginLabel> plugins;
    // The plugin pages' view of the installed plugins; null reads as none installed.
    const PluginFacts* plugin_facts = nullptr;
    const commands::CommandRegistry* commands = nullptr;
    std::optional<std::string> open_path;

    KitContext kit() const { return KitContext{theme, face}; }
    void push(SettingsAction action) { actions.push_back(std::move(action)); }
};

class SettingsPage {
public:
    virtual ~SettingsPage() = default;
    virtual std::string id() const = 0;
    virtual std::string title() const = 0;
    virtual Icon icon() const = 0;
    // In the navigation's second group.
    virtual bool pinned() const { return false; }
    // Draws the page body for one frame in the current ImGui window.
    virtual void ui(PageContext& context) = 0;
    // While true, Escape belongs to the page rather than closing the window.
    virtual bool capturing_keys() const { return false; }
    // Offered the frame's keys before anything else sees them, while the window is open.
    virtual std::optional<SettingsAction> take_key(GuiContext&) { return std::nullopt; }
    virtual void leave() {}
    virtual void open_sub(std::string_view) {}
    // The page's current sub-path (an id) and its heading (a name), when it shows a sub-view.
    virtual std::optional<std::string> subpath() const { return std::nullopt; }
    virtual std::optional<std::string> sub_title() const { return std::nullopt; }
    virtual void back() {}
};

inline constexpr std::size_t kBuiltinPageCount = 11;

struct SettingsPages {
    std::vector<std::unique_ptr<SettingsPage>> pages;
    std::size_t current = 0;
    std::size_t builtin_count = kBuiltinPageCount;
    std::size_t plugin_count = 0;

    SettingsPage& open_page() { return *pages[current]; }
};

// The studio, plugins and logs pages belong to other parts of the program; each maker gives
// that page, and a missing maker gives a stand-in that says it is not in this build.
struct PageMakers {
    std::function<std::unique_ptr<SettingsPage>()> studio;
    std::function<std::unique_ptr<SettingsPage>()> plugins;
    std::function<std::unique_ptr<SettingsPage>(bool developer)> logs;
};

// The eleven built-in pages then the contributed ones; opens on "general".
SettingsPages build_settings_pages(std::vector<std::unique_ptr<SettingsPage>> contributed,
                                   const PageMakers& makers = {}, bool developer = false);
// Replaces the plugin pages; the open page stays open when it is still there, else "plugins",
// else the first page.
void update_settings_pages(SettingsPages& registry, std::vector<std::unique_ptr<SettingsPage>> contributed);
// "id" or "id/sub-path". False for an id no page has (nothing changes).
bool split_page_path(SettingsPages& registry, std::string_view page_path);

struct SettingsWindowSize {
    ImVec2 size;
    ImVec2 smallest;
    ImVec2 largest;
    bool fills_screen = false;
};
SettingsWindowSize settings_window_size(ImVec2 available, std::optional<SettingsSize> wanted);

// Draws the window's inside: navigation, buttons and the open page's body. True when its close
// button was pressed.
using SettingsFrame = std::function<bool(SettingsPages&, PageContext&, const SettingsWindowSize&)>;

// One frame of the open settings window; the answers gathered in it, in order.
std::vector<SettingsAction> show_settings(SettingsPages& registry, PageContext& context, GuiContext& gui,
                                          ImVec2 available, const SettingsFrame& frame = {});

}  // namespace tavrik
