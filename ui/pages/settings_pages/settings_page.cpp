#include "ui/pages/settings_pages/settings_page.h"

#include <algorithm>

#include "ui/kit/paint/icon_names.h"
#include "ui/views/property_types/property_type.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/settings_frame.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/kit/widgets/labels.h"

namespace tavrik {
namespace {

class StandInPage final : public SettingsPage {
public:
    StandInPage(std::string id, std::string title, Icon icon, std::string what)
        : id_(std::move(id)), title_(std::move(title)), icon_(icon), what_(std::move(what)) {}
    std::string id() const override { return id_; }
    std::string title() const override { return title_; }
    Icon icon() const override { return icon_; }
    void ui(PageContext& context) override {
        hint_text(context.kit(), what_ + " isn't in this build.", context.theme.text_faint, Icon{});
    }

private:
    std::string id_, title_;
    Icon icon_;
    std::string what_;
};

std::optional<std::size_t> index_of(const SettingsPages& registry, std::string_view id) {
    for (std::size_t i = 0; i < registry.pages.size(); ++i) {
        if (registry.pages[i]->id() == id) return i;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> property_type_choices(const PropertyTypes& types) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& type : types) out.emplace_back(std::string(type->name()), std::string(type->label()));
    return out;
}

std::vector<PropertyTypeOffer> builtin_property_type_offers() {
    const PropertyTypes& types = builtin_property_types();
    const std::vector<std::pair<std::string, std::string>> choices = property_type_choices(types);
    std::vector<PropertyTypeOffer> out;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const PropertyType& type = *types[i];
        out.push_back(PropertyTypeOffer{choices[i].first, choices[i].second, type.icon(), std::string(type.group()),
                                        type.auto_kind() != AutoKind::None, std::nullopt});
    }
    return out;
}

std::unique_ptr<SettingsPage> make_stand_in_page(std::string id, std::string title, Icon icon, std::string what) {
    return std::make_unique<StandInPage>(std::move(id), std::move(title), icon, std::move(what));
}

SettingsPages build_settings_pages(std::vector<std::unique_ptr<SettingsPage>> contributed, const PageMakers& makers,
                                   bool developer) {
    SettingsPages registry;
    registry.pages.push_back(make_general_page());
    registry.pages.push_back(make_appearance_page());
    registry.pages.push_back(make_background_page());
    registry.pages.push_back(make_editor_page());
    registry.pages.push_back(make_properties_page());
    registry.pages.push_back(make_daily_notes_page());
    registry.pages.push_back(make_keybindings_page());
    registry.pages.push_back(makers.studio ? makers.studio()
                                           : make_stand_in_page("studio", "Theme studio", builtin_icon_or_none("rename"),
                                                                "The theme studio"));
    registry.pages.push_back(makers.plugins ? makers.plugins()
                                            : make_stand_in_page("plugins", "Plugins", builtin_icon_or_none("plugin"), "Plugins"));
    registry.pages.push_back(makers.logs ? makers.logs(developer)
                                         : make_stand_in_page("logs", developer ? "Logs & performance" : "Logs",
                                                              builtin_icon_or_none("list"), "The log view"));
    registry.pages.push_back(make_open_source_page());
    registry.builtin_count = registry.pages.size();
    registry.plugin_count = contributed.size();
    for (auto& page : contributed) registry.pages.push_back(std::move(page));
    registry.current = index_of(registry, "general").value_or(0);
    return registry;
}

void update_settings_pages(SettingsPages& registry, std::vector<std::unique_ptr<SettingsPage>> contributed) {
    std::string open = registry.pages.empty() ? std::string() : registry.open_page().id();
    registry.pages.resize(registry.builtin_count);
    registry.plugin_count = contributed.size();
    for (auto& page : contributed) registry.pages.push_back(std::move(page));
    std::optional<std::size_t> found = index_of(registry, open);
    if (!found) found = index_of(registry, "plugins");
    registry.current = found.value_or(0);
}

bool split_page_path(SettingsPages& registry, std::string_view page_path) {
    std::size_t slash = page_path.find('/');
    std::string_view id = page_path.substr(0, slash);
    std::optional<std::size_t> found = index_of(registry, id);
    if (!found) return false;
    if (*found == registry.current) {
        registry.open_page().back();
    } else {
        registry.open_page().leave();
        registry.current = *found;
    }
    if (slash != std::string_view::npos) registry.open_page().open_sub(page_path.substr(slash + 1));
    return true;
}

SettingsWindowSize settings_window_size(ImVec2 available, std::optional<SettingsSize> wanted) {
    SettingsWindowSize out;
    out.largest = ImVec2(std::max(available.x - 40.0f, 320.0f), std::max(available.y - 40.0f, 240.0f));
    out.smallest = ImVec2(std::min(640.0f, out.largest.x), std::min(420.0f, out.largest.y));
    ImVec2 want = wanted ? ImVec2(wanted->width, wanted->height) : ImVec2(800.0f, 580.0f);
    out.size = ImVec2(std::clamp(want.x, out.smallest.x, out.largest.x), std::clamp(want.y, out.smallest.y, out.largest.y));
    out.fills_screen = std::abs(out.size.x - out.largest.x) <= 1.0f && std::abs(out.size.y - out.largest.y) <= 1.0f;
    return out;
}

std::vector<SettingsAction> show_settings(SettingsPages& registry, PageContext& context, GuiContext& gui,
                                          ImVec2 available, const SettingsFrame& frame) {
    if (!registry.open_page().capturing_keys() && gui.consume_key(Key::Escape)) {
        context.push(settings_action::Close{});
    }
    SettingsWindowSize size = settings_window_size(available, context.settings.settings_size);
    bool closed = false;
    if (frame) {
        closed = frame(registry, context, size);
    } else {
        const SettingsFrameInputs inputs{size.size, size.fills_screen, size.largest, size.smallest};
        Frame bare;
        if (modal_window(context.kit(), "settings", bare, size.size,
                         [&] { settings_frame(registry, context, inputs); })) {
            context.push(settings_action::Close{});
        }
    }
    if (closed) context.push(settings_action::Close{});
    return std::exchange(context.actions, {});
}

}  // namespace tavrik
